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

// An entry's path, origin and state, shared with the checking thread, which
// reads the path and fills in the state, and with a save of the list, also
// after the entry is gone. Its display text is the end of its path from unit
// displayFrom on, or, where displayFrom is -1, an OwnTextRecord's own.
class FileListBox_cl::Record : public Platform_ns::EntryState {
public:
    Record(String_cl path, int from, EntryOrigin cameFrom)
        : fullPath(std::move(path)),
          displayFrom(std::min(std::max(from, -1), fullPath.GetLength())), origin(cameFrom) {}

    std::u16string_view Display() const;

    const String_cl fullPath;
    const int displayFrom;
    const EntryOrigin origin;
};

class FileListBox_cl::OwnTextRecord : public Record {
public:
    OwnTextRecord(String_cl path, std::u16string text, EntryOrigin cameFrom)
        : Record(std::move(path), -1, cameFrom), display(std::move(text)) {}

    const std::u16string display;
};

std::u16string_view FileListBox_cl::Record::Display() const {
    if (displayFrom < 0)
        return static_cast<const OwnTextRecord&>(*this).display;
    return fullPath.View().substr(static_cast<std::size_t>(displayFrom));
}

// The value of an entry in the list: its record.
class FileListBox_cl::FileEntry : public ListBoxControl::Value {
public:
    explicit FileEntry(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    const Record& Data() const { return *record_; }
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
    std::vector<std::shared_ptr<Platform_ns::EntryState>> states;
    states.reserve(entries.size());
    for (const FileEntry* entry : entries)
        states.push_back(entry->Shared());
    CheckStates(std::move(states), replacing);
}

void FileListBox_cl::CheckStates(std::vector<std::shared_ptr<Platform_ns::EntryState>> states,
                                 bool replacing) {
    Platform_ns::EntryChecker::Work work;
    work.states = std::move(states);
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

void FileListBox_cl::NewEntries::Reserve(std::size_t count) {
    try {
        entries_.reserve(count);
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::NewEntries::Add(String_cl fullPath, int displayFrom, EntryOrigin origin) {
    try {
        Add(std::make_shared<Record>(std::move(fullPath), std::max(displayFrom, 0), origin));
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::NewEntries::Add(String_cl fullPath, std::u16string display,
                                     EntryOrigin origin) {
    try {
        Add(std::make_shared<OwnTextRecord>(std::move(fullPath), std::move(display), origin));
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::NewEntries::Add(std::shared_ptr<Record> record) {
    // The record is on the heap and its texts never change: the view of the
    // display text stays valid as long as the entry lives.
    const std::u16string_view display = record->Display();
    entries_.push_back({display, std::make_unique<FileEntry>(std::move(record))});
}

void FileListBox_cl::AddEntries(NewEntries entries) {
    std::vector<std::shared_ptr<Platform_ns::EntryState>> states;
    try {
        states.reserve(entries.entries_.size());
        for (const LentEntry& entry : entries.entries_)
            states.push_back(static_cast<const FileEntry&>(*entry.value).Shared());
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
    if (!AddLentEntries(std::move(entries.entries_)))
        throw MakeError(1, __LINE__);
    CheckStates(std::move(states), false);
}

void FileListBox_cl::AddItems(std::vector<NewItem> items) {
    NewEntries entries;
    entries.Reserve(items.size());
    for (NewItem& item : items)
        entries.Add(std::move(item.fullPath), item.displayFrom, item.origin);
    // The paths have moved into the entries; what is left of the items goes
    // before the list grows.
    items = std::vector<NewItem>();
    AddEntries(std::move(entries));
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
        if (entry == nullptr) {
            visit({display, -1, display, EntryOrigin::Drop});
            return;
        }
        const Record& record = entry->Data();
        visit({record.fullPath.View(), record.displayFrom, display, record.origin});
    });
}

FileListBox_cl::SharedEntries FileListBox_cl::ShareEntries() const {
    SharedEntries shared;
    shared.records_.reserve(static_cast<std::size_t>(GetCount()));
    ForEachEntryView([&shared](std::u16string_view, const Value* value) {
        if (const auto* entry = dynamic_cast<const FileEntry*>(value))
            shared.records_.push_back(entry->Shared());
    });
    return shared;
}

void FileListBox_cl::SharedEntries::ForEach(
    const std::function<void(const EntryView& entry)>& visit) const {
    for (const std::shared_ptr<const Record>& record : records_)
        visit({record->fullPath.View(), record->displayFrom, record->Display(), record->origin});
}

const FileListBox_cl::FileEntry* FileListBox_cl::EntryAt(int index) const {
    // Only the entries added here carry a FileEntry; a checked cast keeps a
    // subclass that added something else from being misread.
    return dynamic_cast<const FileEntry*>(GetItemData(index));
}

SysError_cl FileListBox_cl::MakeError(int code, int line) {
    static const ErrorItem_cl table[] = {
        {1, String_cl(u"为列表控件新增项失败。")},
        {3, String_cl(u"项索引不正确。")},
        {4, String_cl(u"内存不足。")},
    };
    return SysError_cl(line, String_cl(u"" __FILE__), String_cl(u"FileListBox_cl"), code, table,
                       static_cast<int>(std::size(table)), String_cl());
}

} // namespace CTL_ns
