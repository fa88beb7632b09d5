/*
 * Keeps a combo box in most-recently-used order on top of the platform control. InsertTop first
 * lets MoveToTop look for the text through FindExact and inserts a new entry only when that finds
 * none. Both end in SelectFirst, which also posts the selection change. Refusals by the control
 * surface as exceptions built by MakeError.
 */
#include "CTL/ComboBox.h"

#include "base/ErrorItem.h"

#include <iterator>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

void ComboBox_cl::AddItem(const String_cl& text) {
    if (AddString(text.Std()) < 0)
        throw MakeError(1, __LINE__);
}

void ComboBox_cl::AddItems(const Container_ns::List_tl<String_cl>* list) {
    if (list == nullptr)
        return;
    // An entry refused midway leaves the earlier ones in the box, with no selection made.
    for (auto id = list->Begin(); !id.IsEmpty(); id.Next())
        AddItem(id.Value());
    SelectFirst();
}

void ComboBox_cl::SelectFirst() {
    if (GetCount() <= 0)
        throw MakeError(3, __LINE__);
    if (!SetCurSel(0))
        throw MakeError(3, __LINE__);
    PostSelectionChange();
}

String_cl ComboBox_cl::GetText() const {
    const int selected = GetCurSel();
    if (selected < 0)
        return String_cl(GetWindowText());
    return String_cl(GetLBText(selected));
}

int ComboBox_cl::FindExact(const String_cl& text) const {
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        if (GetLBText(index) == text.Std())
            return index;
    }
    return -1;
}

bool ComboBox_cl::MoveToTop(const String_cl& text) {
    if (GetCount() < 1)
        return false;
    const int found = FindExact(text);
    if (found < 0)
        return false;
    // Already first: reselect, and so notify, only when the box shows something else.
    if (found == 0) {
        if (GetWindowText() != text.Std())
            SelectFirst();
        return true;
    }
    // The value must be read before the delete, which shifts the indexes and drops the entry. With
    // A, B, C and text C, found is 2 and the result is C, A, B.
    const std::uintptr_t value = GetItemData(found);
    if (!DeleteString(found))
        throw MakeError(4, __LINE__);
    if (InsertString(0, text.Std()) < 0)
        throw MakeError(1, __LINE__);
    if (!SetItemData(0, value))
        throw MakeError(2, __LINE__);
    SelectFirst();
    return true;
}

void ComboBox_cl::InsertTop(const String_cl& text) {
    if (MoveToTop(text))
        return;
    if (InsertString(0, text.Std()) < 0)
        throw MakeError(1, __LINE__);
    SelectFirst();
}

SysError_cl ComboBox_cl::MakeError(int code, int line) const {
    static const ErrorItem_cl table[] = {
        {1, String_cl(u"为组合框控件新增项失败。")},
        {2, String_cl(u"设置组合框控件的项的数据失败。")},
        {3, String_cl(u"项索引不正确。")},
        {4, String_cl(u"删除数据失败。")},
        {5, String_cl(u"没有项被选中。")},
    };
    return SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, table,
                       static_cast<int>(std::size(table)), String_cl());
}

} // namespace CTL_ns
