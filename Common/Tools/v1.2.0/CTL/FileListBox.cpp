#include "CTL/FileListBox.h"

#include "base/ErrorItem.h"
#include "platform/qt/EntryChecker.h"
#include "platform/text/SizeText.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace CTL_ns {

using Base_ns::ErrorItem_cl;

// An entry's path, origin and state: the value of its row, shared with the
// checking thread, which reads the path and fills in the state, and with a
// save of the list, also after the entry is gone; counted by its holders (the
// row is one). One allocation per entry, a million of them in a long list:
// the texts follow the record in its block, first the full path, then, where
// displayFrom is -1, a display text of its own; otherwise the display text is
// the end of the path from unit displayFrom on.
class FileListBox_cl::Record final : public ListBoxControl::Value, public Platform_ns::EntryState {
public:
    // ownText counts where from is negative only.
    static std::unique_ptr<Record> Make(std::u16string_view path, int from,
                                        std::u16string_view ownText, EntryOrigin cameFrom);
    // The block Make took, texts and all.
    static void operator delete(void* block) { ::operator delete(block); }

    // The row lets go of its hold; a check or a save may still hold the entry.
    void Release() override { LetGo(); }

    std::u16string_view FullPath() const { return {Texts(), static_cast<std::size_t>(pathUnits_)}; }
    std::u16string_view Display() const;

    const int displayFrom;
    const EntryOrigin origin;

private:
    Record(std::u16string_view path, int from, std::u16string_view ownText, EntryOrigin cameFrom);
    // Where the texts start: right after the record, in the same block.
    const char16_t* Texts() const { return reinterpret_cast<const char16_t*>(this + 1); }
    char16_t* Texts() { return reinterpret_cast<char16_t*>(this + 1); }

    const int pathUnits_;
    const int ownTextUnits_;
};

std::unique_ptr<FileListBox_cl::Record> FileListBox_cl::Record::Make(std::u16string_view path,
                                                                     int from,
                                                                     std::u16string_view ownText,
                                                                     EntryOrigin cameFrom) {
    const std::size_t units = path.size() + (from < 0 ? ownText.size() : 0);
    void* block = ::operator new(sizeof(Record) + units * sizeof(char16_t));
    return std::unique_ptr<Record>(new (block) Record(path, from, ownText, cameFrom));
}

FileListBox_cl::Record::Record(std::u16string_view path, int from, std::u16string_view ownText,
                               EntryOrigin cameFrom)
    : displayFrom(std::min(std::max(from, -1), static_cast<int>(path.size()))), origin(cameFrom),
      pathUnits_(static_cast<int>(path.size())),
      ownTextUnits_(from < 0 ? static_cast<int>(ownText.size()) : 0) {
    std::copy(path.begin(), path.end(), Texts());
    std::copy_n(ownText.begin(), ownTextUnits_, Texts() + pathUnits_);
}

std::u16string_view FileListBox_cl::Record::Display() const {
    if (displayFrom < 0)
        return {Texts() + pathUnits_, static_cast<std::size_t>(ownTextUnits_)};
    return FullPath().substr(static_cast<std::size_t>(displayFrom));
}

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

void FileListBox_cl::CheckStates(std::vector<HeldState> states, bool replacing) {
    Platform_ns::EntryChecker::Work work;
    work.states = std::move(states);
    PathResolver resolver = resolverMaker_ ? resolverMaker_() : PathResolver();
    work.pathOf = [resolver](const Platform_ns::EntryState& state) {
        const auto& record = static_cast<const Record&>(state);
        if (resolver)
            return resolver(record.FullPath(), record.origin);
        if (record.origin != EntryOrigin::Drop)
            return std::string();
        return Platform_ns::Utf16ToUtf8(record.FullPath());
    };
    if (replacing)
        checker_->Replace(std::move(work));
    else
        checker_->Add(std::move(work));
}

void FileListBox_cl::RecheckAll() {
    std::vector<HeldState> states;
    states.reserve(static_cast<std::size_t>(GetCount()));
    ForEachEntryView([&states](std::u16string_view, const Value* value) {
        if (const auto* record = RecordOf(value)) {
            states.emplace_back(CheckedState(record));
            states.back()->LookAgain();
        }
    });
    CheckStates(std::move(states), true);
}

bool FileListBox_cl::Checking() const {
    return checker_->Busy();
}

FileListBox_cl::Summary FileListBox_cl::Summarize() const {
    Summary summary;
    std::int64_t bytes = 0;
    ForEachEntryView([&](std::u16string_view, const Value* value) {
        ++summary.count;
        const auto* state = RecordOf(value);
        if (state == nullptr)
            return;
        if (state->Kind() == EntryKind::Missing)
            ++summary.missing;
        else if (state->Bytes() > 0)
            bytes += state->Bytes();
    });
    summary.bytes = Checking() ? -1 : bytes;
    return summary;
}

Platform_ns::EntryKind FileListBox_cl::KindOf(int index) const {
    const Record* entry = EntryAt(index);
    return entry != nullptr ? entry->Kind() : EntryKind::Unknown;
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

std::u16string FileListBox_cl::FileOf(const Record& entry) const {
    // The file the entry's state was checked at, which for a loaded entry is
    // found through the base folder.
    if (resolverMaker_) {
        const std::string path = resolverMaker_()(entry.FullPath(), entry.origin);
        if (!path.empty())
            return Platform_ns::Utf8ToUtf16(path);
    }
    return std::u16string(entry.FullPath());
}

std::u16string FileListBox_cl::EntryToolTip(int index) const {
    const Record* entry = EntryAt(index);
    if (entry == nullptr)
        return {};
    std::u16string tip = FileOf(*entry);
    const Platform_ns::EntryState& state = *entry;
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

void FileListBox_cl::NewEntries::Add(const String_cl& fullPath, int displayFrom,
                                     EntryOrigin origin) {
    try {
        Add(Record::Make(fullPath.View(), std::max(displayFrom, 0), {}, origin));
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::NewEntries::Add(const String_cl& fullPath, std::u16string_view display,
                                     EntryOrigin origin) {
    try {
        Add(Record::Make(fullPath.View(), -1, display, origin));
    } catch (const std::bad_alloc&) {
        throw MakeError(4, __LINE__);
    }
}

void FileListBox_cl::NewEntries::Add(std::unique_ptr<Record> record) {
    // The record is on the heap and its texts never change: the view of the
    // display text stays valid as long as the entry lives.
    const std::u16string_view display = record->Display();
    entries_.push_back({display, std::move(record)});
}

void FileListBox_cl::AddEntries(NewEntries entries) {
    std::vector<HeldState> states;
    try {
        states.reserve(entries.entries_.size());
        for (const LentEntry& entry : entries.entries_)
            states.emplace_back(static_cast<Record*>(entry.value.get()));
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
    for (NewItem& item : items) {
        // Taken out of the item, the path goes as soon as its entry holds a
        // copy: the paths are never held twice.
        const String_cl path = std::move(item.fullPath);
        entries.Add(path, item.displayFrom, item.origin);
    }
    // What is left of the items goes before the list grows.
    items = std::vector<NewItem>();
    AddEntries(std::move(entries));
}

void FileListBox_cl::Clear() {
    ResetContent();
}

String_cl FileListBox_cl::GetFullPath(int index) const {
    const Record* entry = EntryAt(index);
    return entry != nullptr ? String_cl(entry->FullPath()) : String_cl();
}

EntryOrigin FileListBox_cl::GetOrigin(int index) const {
    const Record* entry = EntryAt(index);
    return entry != nullptr ? entry->origin : EntryOrigin::Drop;
}

void FileListBox_cl::ForEachEntry(
    const std::function<void(std::u16string_view display, EntryOrigin origin)>& visit) const {
    ForEachEntryView([&visit](std::u16string_view display, const Value* value) {
        const auto* entry = RecordOf(value);
        visit(display, entry != nullptr ? entry->origin : EntryOrigin::Drop);
    });
}

void FileListBox_cl::ForEachItem(const std::function<void(const EntryView& entry)>& visit) const {
    ForEachEntryView([&visit](std::u16string_view display, const Value* value) {
        const auto* record = RecordOf(value);
        if (record == nullptr) {
            visit({display, -1, display, EntryOrigin::Drop});
            return;
        }
        visit({record->FullPath(), record->displayFrom, display, record->origin, record});
    });
}

FileListBox_cl::SharedEntries FileListBox_cl::ShareEntries() const {
    SharedEntries shared;
    shared.records_.reserve(static_cast<std::size_t>(GetCount()));
    ForEachEntryView([&shared](std::u16string_view, const Value* value) {
        if (const auto* record = RecordOf(value))
            shared.records_.emplace_back(record);
    });
    return shared;
}

void FileListBox_cl::SharedEntries::ForEach(
    const std::function<void(const EntryView& entry)>& visit) const {
    for (const Platform_ns::EntryState::Held<const Platform_ns::EntryState>& held : records_) {
        const auto& record = static_cast<const Record&>(*held);
        visit({record.FullPath(), record.displayFrom, record.Display(), record.origin, &record});
    }
}

const FileListBox_cl::Record* FileListBox_cl::RecordOf(const Value* value) {
    // Record is final: its exact type tells it, which costs less than the
    // search of the class tree a dynamic_cast makes, in a walk of a million
    // rows.
    if (value == nullptr || typeid(*value) != typeid(Record))
        return nullptr;
    return static_cast<const Record*>(value);
}

const FileListBox_cl::Record* FileListBox_cl::EntryAt(int index) const {
    // Only the entries added here carry a Record; a checked cast keeps a
    // subclass that added something else from being misread.
    return RecordOf(GetItemData(index));
}

FileListBox_cl::HeldState FileListBox_cl::CheckedState(const Record* record) {
    // The list reads an entry's state and the checking thread alone writes it,
    // each part whole: the state is the checker's to fill in.
    return HeldState(const_cast<Record*>(record));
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
