#pragma once
// A modal dialog built from a DialogTemplate. Controls are found and enabled by
// id. Keys: Escape ends the dialog; Enter ends it unless a push button has the
// focus, which is then clicked; F1 reaches OnHelp. The Close command of the
// window can be made unavailable, and then close requests do nothing. The whole
// window accepts file drops while AcceptsDrops() says so.
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

namespace Platform_ns {

class ShellDrop;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    // Creates the controls (once), calls OnInitDialog, shows the dialog and runs
    // it until it ends. Returns 1 when ended by Enter (OK), 2 otherwise.
    int DoModal();
    // Creates the controls and calls OnInitDialog without running: for tests
    // and for callers that show the dialog themselves.
    void Create();

    QWidget* GetControl(int id) const;
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    std::u16string GetControlText(int id) const;
    void SetControlText(int id, const std::u16string& text);

    void SetCloseCommandEnabled(bool enable);
    bool IsCloseCommandEnabled() const { return closeEnabled_; }

    WindowHandle Handle() { return static_cast<WindowHandle>(static_cast<QWidget*>(this)); }
    static Dialog* FromHandle(WindowHandle handle);

    // Runs work later from the event queue; returns at once.
    void Post(std::function<void()> work);

    // The control geometry of the template in pixels, with this dialog's font.
    QRect ControlRect(int id) const;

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
    // A push button was clicked.
    virtual void OnCommand(int id) { (void)id; }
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
    bool event(QEvent* event) override;

private:
    void CreateControls();

    DialogTemplate template_;
    std::map<int, QWidget*> controls_;
    bool created_ = false;
    bool closeEnabled_ = true;
};

} // namespace Platform_ns
