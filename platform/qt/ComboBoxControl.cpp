#include "platform/qt/ComboBoxControl.h"

#include "platform/qt/QtText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>

#include <new>

namespace Platform_ns {

// QComboBox moves its own current entry when entries come and go, and puts that
// entry's text into the edit field; here only a selection made on purpose may
// change the field. While one lives, changes to the entries leave the field as
// it was, and afterwards QComboBox's current entry is the box's selection.
class ComboBoxControl::EditTextKeeper {
public:
    explicit EditTextKeeper(ComboBoxControl& box) : box_(box), text_(box.lineEdit()->text()) {}
    ~EditTextKeeper() {
        if (box_.currentIndex() != box_.selected_)
            box_.setCurrentIndex(box_.selected_);
        if (box_.lineEdit()->text() != text_)
            box_.lineEdit()->setText(text_);
    }
    EditTextKeeper(const EditTextKeeper&) = delete;
    EditTextKeeper& operator=(const EditTextKeeper&) = delete;

private:
    ComboBoxControl& box_;
    QString text_;
};

ComboBoxControl::ComboBoxControl(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { selected_ = -1; });
    connect(this, &QComboBox::activated, this, [this](int index) { selected_ = index; });
}

int ComboBoxControl::AddString(const std::u16string& text) {
    return InsertString(GetCount(), text);
}

int ComboBoxControl::InsertString(int index, const std::u16string& text) {
    const int count = GetCount();
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return -1;
    try {
        EditTextKeeper keeper(*this);
        insertItem(index, ToQString(text));
        if (GetCount() != count + 1)
            return -1;
        if (selected_ >= index)
            ++selected_;
        return index;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool ComboBoxControl::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    EditTextKeeper keeper(*this);
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    removeItem(index);
    return true;
}

int ComboBoxControl::GetCount() const {
    return count();
}

std::u16string ComboBoxControl::GetLBText(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return ToU16(itemText(index));
}

bool ComboBoxControl::SetItemData(int index, std::uintptr_t value) {
    if (index < 0 || index >= GetCount())
        return false;
    setItemData(index, QVariant::fromValue<quintptr>(value), Qt::UserRole);
    return true;
}

std::uintptr_t ComboBoxControl::GetItemData(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return itemData(index, Qt::UserRole).value<quintptr>();
}

int ComboBoxControl::GetCurSel() const {
    return selected_;
}

bool ComboBoxControl::SetCurSel(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    selected_ = index;
    setCurrentIndex(index);
    // QComboBox leaves the field alone when the entry was already its current
    // one but the user has typed since.
    lineEdit()->setText(itemText(index));
    return true;
}

std::u16string ComboBoxControl::GetWindowText() const {
    return ToU16(lineEdit()->text());
}

void ComboBoxControl::SetWindowText(const std::u16string& text) {
    selected_ = -1;
    lineEdit()->setText(ToQString(text));
}

void ComboBoxControl::PostSelectionChange() {
    QMetaObject::invokeMethod(
        this, [this] { emit SelectionChanged(controlId_); }, Qt::QueuedConnection);
}

void ComboBoxControl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
        event->ignore();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

} // namespace Platform_ns
