#include "CTL/FileListBox.h"

#include "base/ErrorItem.h"
#include "platform/SizeText.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/qt/EntryChecker.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

// What a file entry carries besides its display text.
// An entry's path, origin and state, shared with the checking thread, which
// reads the path and fills in the state, also after the entry is gone.
class FileListBox_cl::Record : public Platform_ns::EntryState {
public:
    Record(String_cl path, EntryOrigin cameFrom) : fullPath(std::move(path)), origin(cameFrom) {}

    const String_cl fullPath;
    const EntryOrigin origin;
};

class FileListBox_cl::FileEntry : public ListBoxControl::Value {
public:
    FileEntry(String_cl fullPath, EntryOrigin origin)
        : record_(std::make_shared<Record>(std::move(fullPath), origin)) {}

    const String_cl& FullPath() const { return record_->fullPath; }
    EntryOrigin Origin() const { return record_->origin; }
    const Platform_ns::EntryState& State() const { return *record_; }
    const std::shared_ptr<Record>& Shared() const { return record_; }

private:
    std::shared_ptr<Record> record_;
};

namespace {

using Platform_ns::EntryKind;

// "2026-12-16 17:05:09" in local time.
std::u16string LocalTimeText(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return {};
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::u16string(text, text + length);
}

} // namespace

FileListBox_cl::FileListBox_cl(QWidget* parent)
    : ListBox_cl(parent), checker_(std::make_unique<Platform_ns::EntryChecker>([this] {
          RefreshEntries();
          if (reported_)
              reported_();
      })) {}

FileListBox_cl::~FileListBox_cl() = default;

void FileListBox_cl::CheckStates(const std::vector<const FileEntry*>& entries, bool replacing) {
    Platform_ns::EntryChecker::Work work;
    work.states.reserve(entries.size());
    for (const FileEntry* entry : entries)
        work.states.push_back(entry->Shared());
    PathResolver resolver = resolverMaker_ ? resolverMaker_() : PathResolver();
    work.pathOf = [resolver](const Platform_ns::EntryState& state) {
        const auto& record = static_cast<const Record&>(state);
        if (resolver)
            return resolver(record.fullPath.View(), record.origin);
        if (record.origin != EntryOrigin::Drop)
            return std::string();
        return Platform_ns::Utf16ToUtf8(record.fullPath.View());
    };
    if (replacing)
        checker_->Replace(std::move(work));
    else
        checker_->Add(std::move(work));
}

void FileListBox_cl::RecheckAll() {
    std::vector<const FileEntry*> entries;
    entries.reserve(static_cast<std::size_t>(GetCount()));
    ForEachEntryView([&entries](std::u16string_view, const Value* value) {
        if (const auto* entry = dynamic_cast<const FileEntry*>(value))
            entries.push_back(entry);
    });
    CheckStates(entries, true);
}

bool FileListBox_cl::Checking() const {
    return checker_->Busy();
}

FileListBox_cl::Summary FileListBox_cl::Summarize() const {
    Summary summary;
    std::int64_t bytes = 0;
    ForEachEntryView([&](std::u16string_view, const Value* value) {
        ++summary.count;
        const auto* entry = dynamic_cast<const FileEntry*>(value);
        if (entry == nullptr)
            return;
        const Platform_ns::EntryState& state = entry->State();
        if (state.Kind() == EntryKind::Missing)
            ++summary.missing;
        else if (state.Bytes() > 0)
            bytes += state.Bytes();
    });
    summary.bytes = Checking() ? -1 : bytes;
    return summary;
}

Platform_ns::EntryKind FileListBox_cl::KindOf(int index) const {
    const FileEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->State().Kind() : EntryKind::Unknown;
}

std::u16string FileListBox_cl::EntryDescription(int index) const {
    switch (KindOf(index)) {
    case EntryKind::File:
        return Platform_ns::Tr("FileListBox", "文件");
    case EntryKind::Folder:
        return Platform_ns::Tr("FileListBox", "文件夹");
    case EntryKind::Link:
        return Platform_ns::Tr("FileListBox", "链接");
    case EntryKind::Missing:
        return Platform_ns::Tr("FileListBox", "不存在");
    case EntryKind::Unknown:
        break;
    }
    return {};
}

std::u16string FileListBox_cl::EntryToolTip(int index) const {
    const FileEntry* entry = EntryAt(index);
    if (entry == nullptr)
        return {};
    std::u16string tip = entry->FullPath().Std();
    const Platform_ns::EntryState& state = entry->State();
    if (state.Kind() == EntryKind::Missing)
        return tip + u'\n' + Platform_ns::Tr("FileListBox", "不存在");
    if (state.Bytes() >= 0)
        tip += u'\n' + Platform_ns::FillIn(Platform_ns::Tr("FileListBox", "大小：%1"),
                                           {Platform_ns::SizeText(state.Bytes())});
    if (state.Modified() > 0)
        tip += u'\n' + Platform_ns::FillIn(Platform_ns::Tr("FileListBox", "修改时间：%1"),
                                           {LocalTimeText(state.Modified())});
    return tip;
}

void FileListBox_cl::AddItem(const String_cl& display, const String_cl& fullPath,
                             EntryOrigin origin) {
    std::unique_ptr<FileEntry> entry;
    try {
        entry = std::make_unique<FileEntry>(fullPath, origin);
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
    const FileEntry* added = entry.get();
    const int index = AddString(display.Std());
    if (index < 0)
        throw MakeError(1, __LINE__);
    if (!SetItemData(index, std::move(entry))) {
        DeleteItem(index);
        throw MakeError(2, __LINE__);
    }
    CheckStates({added}, false);
}

void FileListBox_cl::AddItems(std::vector<NewItem> items) {
    std::vector<LentEntry> entries;
    std::vector<const FileEntry*> added;
    try {
        entries.reserve(items.size());
        added.reserve(items.size());
        for (NewItem& item : items) {
            auto entry = std::make_unique<FileEntry>(std::move(item.fullPath), item.origin);
            // The entry is on the heap and its path never changes: the view
            // stays valid as long as the entry lives.
            std::u16string_view display = entry->FullPath().View();
            const auto from = static_cast<std::size_t>(std::max(item.displayFrom, 0));
            display.remove_prefix(std::min(display.size(), from));
            added.push_back(entry.get());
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
    CheckStates(added, false);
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
