#include "CTL/FileListBox.h"

#include "base/ErrorItem.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

// What a file entry carries besides its display text.
class FileListBox_cl::FileEntry : public ListBoxControl::Value {
public:
    FileEntry(String_cl fullPath, EntryOrigin origin)
        : fullPath_(std::move(fullPath)), origin_(origin) {}

    const String_cl& FullPath() const { return fullPath_; }
    EntryOrigin Origin() const { return origin_; }

private:
    String_cl fullPath_;
    EntryOrigin origin_;
};

void FileListBox_cl::AddItem(const String_cl& display, const String_cl& fullPath,
                             EntryOrigin origin) {
    std::unique_ptr<FileEntry> entry;
    try {
        entry = std::make_unique<FileEntry>(fullPath, origin);
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
    const int index = AddString(display.Std());
    if (index < 0)
        throw MakeError(1, __LINE__);
    if (!SetItemData(index, std::move(entry))) {
        DeleteItem(index);
        throw MakeError(2, __LINE__);
    }
}

void FileListBox_cl::AddItems(std::vector<NewItem> items) {
    std::vector<LentEntry> entries;
    try {
        entries.reserve(items.size());
        for (NewItem& item : items) {
            auto entry = std::make_unique<FileEntry>(std::move(item.fullPath), item.origin);
            // The entry is on the heap and its path never changes: the view
            // stays valid as long as the entry lives.
            std::u16string_view display = entry->FullPath().View();
            const auto from = static_cast<std::size_t>(std::max(item.displayFrom, 0));
            display.remove_prefix(std::min(display.size(), from));
            entries.push_back({display, std::move(entry)});
        }
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
    // The paths have moved into the entries; what is left of the items goes
    // before the list grows.
    items = std::vector<NewItem>();
    if (!AddLentEntries(std::move(entries)))
        throw MakeError(1, __LINE__);
}

void FileListBox_cl::Clear() {
    ResetContent();
}

const String_cl& FileListBox_cl::GetFullPath(int index) const {
    static const String_cl none;
    const FileEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->FullPath() : none;
}

EntryOrigin FileListBox_cl::GetOrigin(int index) const {
    const FileEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->Origin() : EntryOrigin::Drop;
}

void FileListBox_cl::ForEachEntry(
    const std::function<void(std::u16string_view display, EntryOrigin origin)>& visit) const {
    ForEachEntryView([&visit](std::u16string_view display, const Value* value) {
        const auto* entry = dynamic_cast<const FileEntry*>(value);
        visit(display, entry != nullptr ? entry->Origin() : EntryOrigin::Drop);
    });
}

void FileListBox_cl::ForEachItem(const std::function<void(const EntryView& entry)>& visit) const {
    ForEachEntryView([&visit](std::u16string_view display, const Value* value) {
        const auto* entry = dynamic_cast<const FileEntry*>(value);
        const std::u16string_view path = entry != nullptr ? entry->FullPath().View() : display;
        // A display text lent by the entry lies within its path.
        const char16_t* start = path.data();
        const bool within = display.data() >= start && display.data() <= start + path.size() &&
                            display.data() + display.size() == start + path.size();
        const int from = within ? static_cast<int>(display.data() - start) : -1;
        visit({path, from, display, entry != nullptr ? entry->Origin() : EntryOrigin::Drop});
    });
}

const FileListBox_cl::FileEntry* FileListBox_cl::EntryAt(int index) const {
    // Only AddItem attaches values here; a checked cast keeps a subclass that
    // attached something else from being misread.
    return dynamic_cast<const FileEntry*>(GetItemData(index));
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
