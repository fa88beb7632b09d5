#pragma once
// The file list: each entry shows a display text (a path relative to the base
// folder, or the whole path) and carries the file's full path and where the
// entry came from, which the list owns. Removing entries, Clear and the control
// going away release them.
#include "CTL/ListBox.h"
#include "platform/files/EntryState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform_ns {
class EntryChecker;
}

namespace CTL_ns {

// How an entry reached the list: from the system (a drop, a picker, the
// clipboard, a start-up argument), whose names are the file system's own, or
// from a loaded path list, whose entries are written the Windows way.
enum class EntryOrigin { Drop, PathList };

class FileListBox_cl : public ListBox_cl {
private:
    class Record;

public:
    explicit FileListBox_cl(QWidget* parent = nullptr);
    ~FileListBox_cl() override;

    String_cl ClassName() const override { return String_cl(u"FileListBox_cl"); }

    // An entry to add whose display text is the end of its full path, from
    // unit displayFrom on (0: the whole path).
    struct NewItem {
        String_cl fullPath;
        int displayFrom = 0;
        EntryOrigin origin = EntryOrigin::Drop;
    };
    // Entries made one at a time, as a saved list is read, and added together
    // by AddEntries: each path goes into its entry at once and is held there
    // only. Raises code 4 when memory runs out.
    class NewEntries {
    public:
        void Reserve(std::size_t count);
        // An entry whose display text is the end of fullPath from unit
        // displayFrom on. The entry keeps a copy of the path.
        void Add(const String_cl& fullPath, int displayFrom, EntryOrigin origin);
        // An entry with a display text of its own, kept beside the path.
        void Add(const String_cl& fullPath, std::u16string_view display, EntryOrigin origin);
        std::size_t Size() const { return entries_.size(); }

    private:
        friend class FileListBox_cl;
        void Add(std::unique_ptr<Record> record);
        std::vector<LentEntry> entries_;
    };
    // Adds the entries at their sorted places, as AddItems does.
    void AddEntries(NewEntries entries);

    // Adds many entries at their sorted places, each holding its text once
    // (its display text is part of its full path), as a drop or a loaded list
    // brings them; equal display texts keep the order given. Raises code 4
    // when the paths cannot be kept, 1 when the control refuses the entries;
    // after an error the list is as before.
    void AddItems(std::vector<NewItem> items);
    // Releases every entry's path and empties the list.
    void Clear();
    // A copy of the full path of entry index (raises code 3 of ListBox_cl out
    // of range); empty for an entry that carries none.
    String_cl GetFullPath(int index) const;
    // Where entry index came from (raises code 3 of ListBox_cl out of range).
    EntryOrigin GetOrigin(int index) const;
    // Each entry's display text and origin in list order, in one walk: cheaper
    // than GetText and GetOrigin for every index. The view is valid during its
    // call only.
    void ForEachEntry(
        const std::function<void(std::u16string_view display, EntryOrigin origin)>& visit) const;

    // Each entry in list order as it was added: its full path, where in it
    // the display text starts (-1 when the text is not an end of the path),
    // the display text, the origin and what the list's looks found of it
    // (null for an entry that carries none). The views are valid during the
    // call.
    struct EntryView {
        std::u16string_view fullPath;
        int displayFrom;
        std::u16string_view display;
        EntryOrigin origin;
        const Platform_ns::EntryState* state = nullptr;
    };
    void ForEachItem(const std::function<void(const EntryView& entry)>& visit) const;

    // The entries as they are now, held (not copied) for a reader on another
    // thread, such as the save of the list: an entry removed meanwhile stays
    // readable here. Walked as ForEachItem walks the list.
    class SharedEntries {
    public:
        std::size_t Size() const { return records_.size(); }
        void ForEach(const std::function<void(const EntryView& entry)>& visit) const;

    private:
        friend class FileListBox_cl;
        // Each a Record.
        std::vector<Platform_ns::EntryState::Held<const Platform_ns::EntryState>> records_;
    };
    SharedEntries ShareEntries() const;

    // Each entry shows what its path names now (its kind, greyed when it is
    // missing, its size and time in its tooltip). The states are checked off
    // the window's thread when entries are added and when RecheckAll asks.
    //
    // The path of the file system an entry names (UTF-8), or empty where it
    // names none that can be known; by default a system entry's full path,
    // and nothing for a loaded one, whose path is relative to the base folder.
    // Called on the checking thread, so it must hold what it needs.
    using PathResolver = std::function<std::string(std::u16string_view fullPath, EntryOrigin)>;
    // Makes the resolver of each check, on the window's thread, when the
    // check is asked for.
    void SetPathResolver(std::function<PathResolver()> maker) { resolverMaker_ = std::move(maker); }
    // Called after states changed, from the event loop.
    void SetStatesReported(std::function<void()> reported) { reported_ = std::move(reported); }
    // Looks at every entry's path again. Until an entry's new look has found
    // its kind, its state answers that it is not known whether it is a folder
    // (EntryState::IsFolder).
    void RecheckAll();
    // True while states are still being checked.
    bool Checking() const;

    struct Summary {
        std::size_t count = 0;
        std::int64_t bytes = -1; // -1 while sizes are still being summed
        std::size_t missing = 0;
    };
    Summary Summarize() const;

    Platform_ns::EntryKind KindOf(int index) const override;
    std::u16string EntryToolTip(int index) const override;

protected:
    // The entry's kind as a screen reader says it: "文件夹", "不存在", ...
    std::u16string EntryDescription(int index) const override;

private:
    using HeldState = Platform_ns::EntryState::Held<>;
    // The record a row's value is; null for a value added otherwise.
    static const Record* RecordOf(const Value* value);
    const Record* EntryAt(int index) const;
    static HeldState CheckedState(const Record* record);
    // The path the entry's state was checked at, as the tooltip shows it.
    std::u16string FileOf(const Record& entry) const;
    void CheckStates(std::vector<HeldState> states, bool replacing);

    std::function<PathResolver()> resolverMaker_;
    std::function<void()> reported_;
    std::unique_ptr<Platform_ns::EntryChecker> checker_;
    static SysError_cl MakeError(int code, int line);
};

} // namespace CTL_ns
