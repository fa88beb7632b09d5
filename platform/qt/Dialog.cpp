/*
 * Builds and runs a dialog window from a template. The constructor sets up only the window itself;
 * Create, which DoModal calls first, makes and places the controls, runs OnInitDialog and sets the
 * focus. Controls with an id are looked up through GetControl, while those with id -1 are kept
 * beside their template entries, so both kinds can be placed again when a resizable window changes
 * size. Button clicks, keys, the close box and dropped files end in the On... handlers, and
 * closeEnabled_ holds back the keys and the close box while the dialog must stay open.
 */
#include "platform/qt/Dialog.h"

#include "platform/qt/QtText.h"

#include "platform/qt/ComboBoxControl.h"
#include "platform/qt/ListBoxControl.h"
#include "platform/qt/ShellDrop.h"
#include "platform/text/Translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <tuple>

namespace Platform_ns {

namespace {

// A window with a caption, a system menu, a minimise box and a close box; a
// resizable one has a maximise box too (its sizing border comes from not being
// of fixed size).
Qt::WindowFlags DialogWindowFlags(bool resizable) {
    // With CustomizeWindowHint Qt shows just the title bar parts listed here instead of adding its
    // defaults.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint;
    if (resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Moves one edge pair (left/right or top/bottom) of a control by how much the
// window grew: stretched when anchored to both, moved when only to the far one.
void FollowAnchors(int& start, int& length, int growth, bool nearAnchor, bool farAnchor) {
    // With a growth of 30, a length of 100 anchored on both sides becomes 130; anchored only to
    // the far side, a start of 10 becomes 40. With the near anchor alone, or none, nothing
    // changes.
    if (nearAnchor && farAnchor)
        length += growth;
    else if (farAnchor)
        start += growth;
}

bool IsEnterKey(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // The Enter of the number pad carries KeypadModifier and must count too; Ctrl, Shift or Alt
    // with Enter does not.
    Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier;
}

bool IsHelpKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F1 && event.modifiers() == Qt::NoModifier;
}

QPushButton* MakePushButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // No button is ever the default one: Enter clicks only the focused button.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Set whatever the style prefers: CreateControls reads the Tab bit to build the tab order, and
    // keyPressEvent clicks the button that has the focus.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps Qt from guessing at rich text, so that a text with angle brackets shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

QFont Dialog::DialogFont(int pointSize) {
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}

// units_ measures with the same font the window gets below, so that the pixel sizes worked out
// from the template suit the text drawn in the controls.
Dialog::Dialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), template_(dialogTemplate), units_(DialogFont(dialogTemplate.fontPointSize)) {
    setWindowFlags(DialogWindowFlags(template_.resizable));
    setFont(DialogFont(template_.fontPointSize));
    setWindowTitle(TemplateText(template_.caption));
    if (template_.resizable) {
        // The template's size is also the smallest, so the growth PlaceControl works out does not
        // go below zero.
        setMinimumSize(TemplateSize());
        resize(TemplateSize());
    } else {
        setFixedSize(TemplateSize());
    }
    setAcceptDrops(true);
}

Dialog::~Dialog() = default;

// Any end other than Accepted, closing the window included, counts as Cancel.
int Dialog::DoModal() {
    Create();
    return exec() == QDialog::Accepted ? kOkCommand : kCancelCommand;
}

// A second call does nothing, so a dialog may be created ahead of DoModal. The order matters:
// OnInitDialog needs the controls to exist, and the focus comes last so that a control disabled
// there is passed over.
void Dialog::Create() {
    if (created_)
        return;
    created_ = true;
    CreateControls();
    OnInitDialog();
    FocusFirstTabStop();
}

void Dialog::CreateControls() {
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate* control : ControlsInOrder()) {
        QWidget* widget = MakeControl(*control);
        PlaceControl(widget, *control);
        // Ids must be unique, as a later control with the same id would take over the entry. Those
        // with -1 share it and so go into a list, with the template entry that PlaceControls and
        // TieLabels need.
        if (control->id != -1)
            controls_[control->id] = widget;
        else
            unnamedControls_.emplace_back(widget, control);
        // Each tab stop is chained to the one before it, so the tab order is the order of
        // ControlsInOrder; labels, which take no focus, are skipped.
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previousTabStop != nullptr)
                setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
    }
    // Only now, as a label may come before the control it names.
    TieLabels();
    // The dialog as a whole is the drop target: no control (such as the edit
    // field of a combo box, which takes dropped text) may take a drop for itself.
    const QList<QWidget*> descendants = findChildren<QWidget*>();
    // The search covers every level below the dialog, but only widgets that exist by now; one
    // added later keeps its own setting.
    for (QWidget* descendant : descendants)
        descendant->setAcceptDrops(false);
}

// The pointers lead into template_.controls, and unnamedControls_ keeps some of them, so that list
// must not change while the dialog lives.
std::vector<const ControlTemplate*> Dialog::ControlsInOrder() const {
    std::vector<const ControlTemplate*> controls;
    for (const ControlTemplate& control : template_.controls)
        controls.push_back(&control);
    if (template_.order == ControlOrder::Reading) {
        // By y, then x: controls at (10, 20), (5, 20) and (90, 7) come out as (90, 7), (5, 20),
        // (10, 20). The y values are compared exactly, so a control one unit lower follows the
        // whole row.
        std::stable_sort(controls.begin(), controls.end(),
                         [](const ControlTemplate* left, const ControlTemplate* right) {
                             return std::tie(left->y, left->x) < std::tie(right->y, right->x);
                         });
    }
    return controls;
}

void Dialog::TieLabels() {
    for (const auto& [widget, control] : unnamedControls_) {
        auto* label = qobject_cast<QLabel*>(widget);
        QWidget* named = GetControl(control->labelFor);
        if (label == nullptr || named == nullptr)
            continue;
        // The buddy gets the focus when the label's mnemonic key is pressed.
        label->setBuddy(named);
        // Qt's item views take their accessible name from accessibleName
        // alone, never from a buddy: theirs is the label's text.
        if (qobject_cast<QAbstractItemView*>(named) != nullptr)
            named->setAccessibleName(label->text());
    }
}

// BindControl may supply a widget for the entry; where it returns null, one is made by kind. The
// steps after that apply to both.
QWidget* Dialog::MakeControl(const ControlTemplate& control) {
    QWidget* widget = BindControl(control);
    const QString text = TemplateText(control.text);
    if (widget != nullptr) {
        // A child like the others, so that its position counts from the dialog and CreateControls
        // finds it when it turns drops off.
        widget->setParent(this);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
    } else {
        switch (control.kind) {
        case ControlKind::PushButton:
            widget = MakePushButton(text, this);
            break;
        case ControlKind::ListBox:
            widget = new ListBoxControl(this);
            break;
        case ControlKind::ComboBox:
            widget = new ComboBoxControl(this);
            break;
        case ControlKind::StaticText:
        case ControlKind::StatusLine:
            widget = MakeLabel(text, this);
            break;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Copied, since the lambda outlives this call and the reference to the entry.
        const int id = control.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnButtonClicked(id); });
    }
    if (auto* combo = qobject_cast<ComboBoxControl*>(widget))
        combo->SetControlId(control.id);
    if (!control.accessibleName.empty())
        widget->setAccessibleName(TemplateText(control.accessibleName));
    if (!control.accessibleDescription.empty())
        widget->setAccessibleDescription(TemplateText(control.accessibleDescription));
    return widget;
}

QString Dialog::TemplateText(const std::u16string& text) const {
    if (template_.translationContext == nullptr || text.empty())
        return ToQString(text);
    return ToQString(Tr(template_.translationContext, text));
}

QSize Dialog::TemplateSize() const {
    return {units_.ToPixelsX(template_.width), units_.ToPixelsY(template_.height)};
}

// Works from the template each time, never from where the widget is now, so repeated resizing adds
// up no errors.
void Dialog::PlaceControl(QWidget* widget, const ControlTemplate& control) {
    QRect rect = units_.ToPixels(control.x, control.y, control.width, control.height);
    if (template_.resizable) {
        const QSize growth = size() - TemplateSize();
        int x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
        FollowAnchors(x, width, growth.width(), control.anchors & kAnchorLeft,
                      control.anchors & kAnchorRight);
        FollowAnchors(y, height, growth.height(), control.anchors & kAnchorTop,
                      control.anchors & kAnchorBottom);
        rect = QRect(x, y, width, height);
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The template's height includes the dropped-down list; the box itself
        // is as high as its edit field, and the list shows what fits below.
        const int fieldHeight = combo->sizeHint().height();
        const int rowHeight = std::max(1, combo->fontMetrics().height());
        // With a template height of 120, a field of 24 and rows of 16, the list shows 96 / 16 = 6
        // rows. At least one row remains where the height leaves no room.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - fieldHeight) / rowHeight));
        // Cut down only after the rows are counted: a box anchored to top and bottom gains list
        // rows, not height.
        rect.setHeight(fieldHeight);
    }
    widget->setGeometry(rect);
}

void Dialog::PlaceControls() {
    for (const ControlTemplate& control : template_.controls) {
        if (QWidget* widget = control.id != -1 ? GetControl(control.id) : nullptr)
            PlaceControl(widget, control);
    }
    for (const auto& [label, control] : unnamedControls_)
        PlaceControl(label, *control);
}

void Dialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before Create there is nothing to place, and a fixed window keeps the places given by
    // CreateControls.
    if (created_ && template_.resizable)
        PlaceControls();
}

void Dialog::RestoreSize(const QSize& remembered) {
    if (!template_.resizable || !remembered.isValid())
        return;
    QSize largest = maximumSize();
    QScreen* screen = this->screen();
    if (screen != nullptr) {
        // The frame the window manager adds is left out of the available room.
        largest = largest.boundedTo(screen->availableGeometry().size() -
                                    (frameGeometry().size() - geometry().size()));
    }
    // With room for 1364 x 698, a remembered 1500 x 650 becomes 1364 x 650. The minimum is applied
    // last and so wins even over a smaller screen.
    resize(remembered.boundedTo(largest).expandedTo(minimumSize()));
}

// A maximised window reports the size it will return to, which is the one worth handing to
// RestoreSize.
QSize Dialog::NormalSize() const {
    return isMaximized() || isFullScreen() ? normalGeometry().size() : size();
}

// Goes through the template's own order, even where the tab order is by reading. Entries with id
// -1 are never found and so never get the focus.
void Dialog::FocusFirstTabStop() {
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = GetControl(control.id);
        if (widget != nullptr && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Dialog::OnButtonClicked(int id) {
    if (id == kOkCommand)
        OnOK();
    else if (id == kCancelCommand)
        OnCancel();
    else
        OnCommand(id);
}

// Id -1 finds nothing, since several entries may share it.
const ControlTemplate* Dialog::FindTemplate(int id) const {
    for (const ControlTemplate& control : template_.controls) {
        if (control.id == id && id != -1)
            return &control;
    }
    return nullptr;
}

QWidget* Dialog::GetControl(int id) const {
    auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

void Dialog::EnableControl(int id, bool enable) {
    if (QWidget* widget = GetControl(id))
        widget->setEnabled(enable);
}

// An unknown id counts as disabled.
bool Dialog::IsControlEnabled(int id) const {
    QWidget* widget = GetControl(id);
    return widget != nullptr && widget->isEnabled();
}

std::u16string Dialog::GetControlText(int id) const {
    QWidget* widget = GetControl(id);
    // qobject_cast gives null for a null widget, so an unknown id falls through to the empty text,
    // as does a control with no text of its own, such as a list box.
    if (auto* combo = qobject_cast<ComboBoxControl*>(widget))
        return combo->GetWindowText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return ToU16(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return ToU16(label->text());
    return {};
}

void Dialog::SetControlText(int id, const std::u16string& text) {
    QWidget* widget = GetControl(id);
    if (auto* combo = qobject_cast<ComboBoxControl*>(widget))
        combo->SetWindowText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(ToQString(text));
}

// The place in the template, not the present one: it leaves out window growth and keeps a combo
// box's full height, list included.
QRect Dialog::ControlRect(int id) const {
    const ControlTemplate* control = FindTemplate(id);
    if (control == nullptr)
        return {};
    return units_.ToPixels(control->x, control->y, control->width, control->height);
}

void Dialog::SetCloseCommandEnabled(bool enable) {
    // Set before the early return below, because keyPressEvent and closeEvent go by this and not
    // by the window flags.
    closeEnabled_ = enable;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowCloseButtonHint, enable);
    if (flags == windowFlags())
        return;
    // setWindowFlags would hide the window, which ends a running modal loop;
    // the new flags go to the widget and to its native window directly.
    overrideWindowFlags(flags);
    // Null until the native window exists; one made later takes the widget's flags.
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

void Dialog::BringToFront() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Runs work later in the dialog's own thread, from its event queue, and drops it if the dialog is
// destroyed first. Whatever work refers to must last until then.
void Dialog::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Gets the keys the focused control left alone, which is why ComboBoxControl ignores Enter, Escape
// and F1. QDialog's handler is not called, so its own treatment of Escape and default buttons
// never applies.
void Dialog::keyPressEvent(QKeyEvent* event) {
    if (IsHelpKey(*event)) {
        OnHelp();
    } else if (event->matches(QKeySequence::Cancel)) {
        // While the Close command is unavailable the dialog cannot be ended.
        if (closeEnabled_)
            OnCancel();
    } else if (IsEnterKey(*event)) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button != nullptr && button->isEnabled() && isAncestorOf(button))
            button->click();
        else if (closeEnabled_) // like Escape, Enter cannot end a busy dialog
            OnOK();
    } else {
        event->ignore();
    }
}

void Dialog::closeEvent(QCloseEvent* event) {
    if (!closeEnabled_) {
        event->ignore();
        return;
    }
    OnCancel();
    // Still visible means OnCancel chose not to end the dialog, so the close request is turned
    // down.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

Qt::DropAction Dialog::DropActionFor(const QDropEvent& event) const {
    // AcceptsDrops is asked on every event, so the answer can change in the middle of a drag.
    if (!AcceptsDrops() || event.mimeData() == nullptr || !dragCarriesFiles_)
        return Qt::IgnoreAction;
    // Only the paths are taken; a move would let the dragging program delete
    // the files once the drop is done.
    if (event.possibleActions() & Qt::CopyAction)
        return Qt::CopyAction;
    if (event.possibleActions() & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

void Dialog::dragEnterEvent(QDragEnterEvent* event) {
    // Looked at once per drag: a drag of many files is not read again on
    // every move of the pointer.
    dragCarriesFiles_ = event->mimeData() != nullptr && ShellDrop::CarriesFiles(*event->mimeData());
    AnswerDrag(*event);
}

void Dialog::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(*event);
}

void Dialog::AnswerDrag(QDragMoveEvent& event) const {
    Qt::DropAction action = DropActionFor(event);
    if (action == Qt::IgnoreAction) {
        event.ignore();
        return;
    }
    // The action is set explicitly, as the proposed one may be a move.
    event.setDropAction(action);
    event.accept();
}

void Dialog::dropEvent(QDropEvent* event) {
    Qt::DropAction action = DropActionFor(*event);
    // Cleared only after DropActionFor has read it; the next drag sets it again on entering.
    dragCarriesFiles_ = false;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    ShellDrop drop(*event->mimeData());
    // drop ends with this call, so OnDrop must take the paths it needs before it returns.
    OnDrop(drop);
}

} // namespace Platform_ns
