#include "CTL/FileListBox.h"

#include "base/ErrorItem.h"

#include <iterator>
#include <memory>
#include <new>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

namespace {

String_cl* PathAt(std::uintptr_t value) {
    return reinterpret_cast<String_cl*>(value);
}

} // namespace

FileListBox_cl::~FileListBox_cl() {
    // The control is going away: no full path may outlive it.
    Clear();
}

void FileListBox_cl::AddItem(const String_cl& display, const String_cl& fullPath,
                             EntryOrigin origin) {
    std::unique_ptr<String_cl> path;
    try {
        path = std::make_unique<String_cl>(fullPath);
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
    const int index = AddString(display.Std());
    if (index < 0)
        throw MakeError(1, __LINE__);
    if (!SetItemData(index, reinterpret_cast<std::uintptr_t>(path.get()))) {
        path.reset();
        DeleteItem(index);
        throw MakeError(2, __LINE__);
    }
    if (origin == EntryOrigin::PathList)
        RememberLoaded(index, path);
    path.release();
}

void FileListBox_cl::RememberLoaded(int index, std::unique_ptr<String_cl>& path) {
    try {
        loadedPaths_.insert(path.get());
    } catch (const std::bad_alloc&) {
        path.reset();
        DeleteItem(index);
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::Clear() {
    const int count = GetCount();
    for (int index = 0; index < count; ++index)
        delete PathAt(ListBoxControl::GetItemData(index));
    loadedPaths_.clear();
    ResetContent();
}

const String_cl& FileListBox_cl::GetFullPath(int index) const {
    static const String_cl none;
    const String_cl* path = PathAt(GetItemData(index));
    return path != nullptr ? *path : none;
}

EntryOrigin FileListBox_cl::GetOrigin(int index) const {
    const String_cl* path = PathAt(GetItemData(index));
    return loadedPaths_.count(path) != 0 ? EntryOrigin::PathList : EntryOrigin::Drop;
}

SysError_cl FileListBox_cl::MakeError(int code, int line) const {
    static const ErrorItem_cl table[] = {
        {1, String_cl(u"为列表控件新增项失败。")},
        {2, String_cl(u"设置列表控件的项的数据失败。")},
        {3, String_cl(u"项索引不正确。")},
        {4, String_cl(u"内存不足。")},
    };
    return SysError_cl(line, String_cl(u"" __FILE__), FileListBox_cl::ClassName(), code, table,
                       static_cast<int>(std::size(table)), String_cl());
}

} // namespace CTL_ns
