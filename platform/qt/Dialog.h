#pragma once
// A modal dialog built from a DialogTemplate. Controls are found and enabled by
// id. Keys: Escape ends the dialog; Enter ends it unless a push button has the
// focus, which is then clicked; F1 reaches OnHelp. The Close command of the
// window can be made unavailable, and then close requests do nothing. The whole
// window accepts file drops while AcceptsDrops() says so. A resizable template
// makes a resizable window whose controls follow their anchors. A screen
// reader reads the controls in the order Tab visits them, each by its caption,
// by the label the template ties to it, or by the name the template gives it.
// The focus starts on the first control of the template that takes it,
// whatever the order of Tab.
#include "platform/desktop/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/DialogUnits.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Platform_ns {

class ShellDrop;

class Dialog : public QDialog {
    Q_OBJECT
public:
    // The command of a push button with id 1 (Enter outside a push button ends
    // the dialog through it) and of one with id 2 (Escape and the window's
    // Close command end the dialog through it).
    static constexpr int kOkCommand = 1;
    static constexpr int kCancelCommand = 2;

    explicit Dialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    // Creates the controls (once), calls OnInitDialog, shows the dialog and runs
    // it until it ends. Returns 1 when ended by Enter (OK), 2 otherwise.
    int DoModal();
    // Creates the controls and calls OnInitDialog without running: for tests
    // and for callers that show the dialog themselves. Does nothing the second
    // time.
    void Create();

    // Null for an id the template does not have.
    QWidget* GetControl(int id) const;
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    // The caption of a button or label, the edit field of a combo box.
    std::u16string GetControlText(int id) const;
    void SetControlText(int id, const std::u16string& text);

    void SetCloseCommandEnabled(bool enable);
    bool IsCloseCommandEnabled() const { return closeEnabled_; }

    WindowHandle Handle() { return static_cast<WindowHandle>(static_cast<QWidget*>(this)); }

    // Shows the window in front of the others, restored if minimised, and asks
    // the window manager for the focus.
    void BringToFront();

    // Runs work later from the event queue; returns at once.
    void Post(std::function<void()> work);

    // The control geometry of the template in pixels, with this dialog's font.
    // A combo box is placed at this rectangle with the height of its edit
    // field; the rest of the height is the size of its dropped-down list.
    QRect ControlRect(int id) const;
    // The desktop's UI font at the given size: the font of every dialog.
    static QFont DialogFont(int pointSize);

    // The size of the template in pixels: the first size of the window, and
    // the smallest a resizable one can be made.
    QSize TemplateSize() const;
    // Gives a resizable window a size kept from an earlier run, made to fit
    // the screen's available room and no smaller than the template's.
    void RestoreSize(const QSize& remembered);
    // The window's size when neither maximised nor full screen: what is worth
    // keeping for the next run.
    QSize NormalSize() const;

protected:
    // Lets a subclass supply its own widget for a control of the template (the
    // way fields are bound to controls); null makes the standard control for its
    // kind. The dialog owns the widget either way.
    virtual QWidget* BindControl(const ControlTemplate& control) {
        (void)control;
        return nullptr;
    }
    // Called after the controls exist, before the dialog is shown.
    virtual void OnInitDialog() {}
    // A push button was clicked (other than those of ids 1 and 2).
    virtual void OnCommand(int id) { (void)id; }
    // The OK command: Enter outside a push button, or button 1. Ends the dialog
    // with 1.
    virtual void OnOK() { accept(); }
    // The Cancel command: Escape, the window's Close command, or button 2. Ends
    // the dialog with 2.
    virtual void OnCancel() { reject(); }
    // F1 was pressed anywhere in the dialog.
    virtual void OnHelp() {}
    // Files were dropped on the dialog; only called while AcceptsDrops().
    virtual void OnDrop(ShellDrop& drop) { (void)drop; }
    virtual bool AcceptsDrops() const { return true; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    // The template's controls in the order they are made and visited by Tab.
    std::vector<const ControlTemplate*> ControlsInOrder() const;
    // Makes each label of the template the label of the control it names.
    void TieLabels();
    // A text of the template as the user reads it.
    QString TemplateText(const std::u16string& text) const;
    // Places every control for the window's present size.
    void PlaceControls();
    QWidget* MakeControl(const ControlTemplate& control);
    void PlaceControl(QWidget* widget, const ControlTemplate& control);
    void OnButtonClicked(int id);
    void FocusFirstTabStop();
    // The action under which a drop is taken, or Qt::IgnoreAction to refuse it.
    Qt::DropAction DropActionFor(const QDropEvent& event) const;
    // Accepts a drag that carries files while drops are accepted, else refuses it.
    void AnswerDrag(QDragMoveEvent& event) const;
    const ControlTemplate* FindTemplate(int id) const;

    DialogTemplate template_;
    DialogUnits units_;
    std::map<int, QWidget*> controls_;
    // The controls without an id (labels) and their templates, for placing.
    std::vector<std::pair<QWidget*, const ControlTemplate*>> unnamedControls_;
    bool created_ = false;
    bool closeEnabled_ = true;
    bool dragCarriesFiles_ = false; // of the drag under way
};

} // namespace Platform_ns
