/*
 * Puts a range check in front of the platform list box, so that a bad index raises code 3 before
 * the control is asked. Lookup and both removals go through CheckIndex, which takes the caller's
 * line for the error. GetText passes its index straight on.
 */
#include "CTL/ListBox.h"

#include "base/ErrorItem.h"

#include <algorithm>
#include <iterator>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

const ListBox_cl::Value* ListBox_cl::GetItemData(int index) const {
    CheckIndex(index, __LINE__);
    return ItemValue(index);
}

void ListBox_cl::DeleteItem(int index) {
    CheckIndex(index, __LINE__);
    DeleteString(index);
}

void ListBox_cl::DeleteItems(std::vector<int> indexes) {
    for (int index : indexes)
        CheckIndex(index, __LINE__);
    // std::unique drops only neighbouring repeats, hence the sort first: 5, 2, 5 becomes 2, 5.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    DeleteStrings(std::move(indexes));
}

String_cl ListBox_cl::GetText(int index) const {
    return String_cl(ListBoxControl::GetText(index));
}

void ListBox_cl::CheckIndex(int index, int line) const {
    // The count is asked afresh: entries may have come or gone since.
    if (index < 0 || index >= GetCount())
        throw MakeError(3, line);
}

SysError_cl ListBox_cl::MakeError(int code, int line) const {
    static const ErrorItem_cl table[] = {
        {1, String_cl(u"为列表控件新增项失败。")}, {2, String_cl(u"设置列表控件的项的数据失败。")},
        {3, String_cl(u"项索引不正确。")},         {4, String_cl(u"排序失败。")},
        {5, String_cl(u"没有项被选中。")},
    };
    // The qualified ClassName call bypasses the virtual one, so a subclass object still reports
    // ListBox_cl.
    return SysError_cl(line, String_cl(u"" __FILE__), ListBox_cl::ClassName(), code, table,
                       static_cast<int>(std::size(table)), String_cl());
}

} // namespace CTL_ns
