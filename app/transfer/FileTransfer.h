#pragma once
// Copies or moves the files of the list into the output folder, one entry at a
// time, and remembers which entries could not be handled and why. Everything
// it works with is handed to it: the kind, the base folder that loaded entries
// are relative to and the output folder; the process's current folder plays
// no part. Entries handled at once share the failure list, the destinations
// that folder walks take for the run (each under a lock of its own) and the
// journal of temporaries; what Prepare learned is only read afterwards.
//
// Only the listed file is ever read: a dropped entry is its full path as the
// system named it; an entry loaded from a path list is in the Windows form
// (a backslash separates) and is looked up under the base folder. Nothing is
// written outside the output folder: the folders below it are entered without
// following links, and made where missing.
//
// An entry naming a folder stands for its whole tree: a copy recreates every
// folder, file and link below it (links as links, never followed) with their
// permission bits and times, a folder's times set once what it holds is
// written; a move renames the folder in one step where it can and otherwise
// moves its files one by one, never replacing anything, removing each source
// folder once it is empty. Each file below goes through the same step as a
// file entry. FIFOs, sockets and devices, unreadable folders and the output
// folder itself are passed over with their reasons, named by their path below
// the output folder. An entry inside a listed folder that the folder's walk
// reaches anyway is handled once, by the walk. A run writes each destination
// once: where two sources meet on one (case-folded where the disk ignores
// case), a listed entry wins over what a walk finds, and the other is passed
// over. A listed link to a folder is copied as what it leads to, and moved as
// the link itself, never by moving out what it leads to.
//
// Entries may be handed over from several threads at once; the failures are
// kept in list order whatever order they happened in.
#include "app/transfer/FailureReason.h"
#include "app/transfer/FolderEntryTarget.h"
#include "app/transfer/FolderFile.h"
#include "app/transfer/PassedOverList.h"
#include "base/String.h"
#include "platform/files/DiskRules.h"
#include "platform/files/FolderCursor.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/TemporaryTopFolders.h"
#include "platform/files/WriteRules.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class FileTransfer final : private FolderEntryTarget {
public:
    enum class Kind { Copy, Move };
    enum class Origin { Drop, PathList };

    struct Entry {
        String_cl displayText;
        String_cl fullPath;
        Origin origin = Origin::Drop;
    };

    struct Failure {
        String_cl displayText;
        FailureReason reason; // words made by the thread that shows them
        int index = 0;        // the entry's place in the list
    };

    // baseFolder may be empty (no base folder); outputFolder is the folder
    // itself, with or without a final '/'. journalFolder keeps the journals of
    // the runs' temporaries (TemporaryJournal); empty keeps none.
    FileTransfer(Kind kind, const String_cl& baseFolder, const String_cl& outputFolder,
                 const std::string& journalFolder = {});
    // Folders still built aside go into place (FinishNewFolders) before the
    // journal that names them goes: none is left hidden for good.
    ~FileTransfer();
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    // Runs before any entry is touched. Raises a UserError_cl naming the base
    // folder when loaded entries need it and it cannot be entered, and one
    // naming the output folder, with the reason, when that cannot be opened
    // and entered: the command stops there, once. Removes the
    // temporaries killed runs left, learns what the output folder's disk
    // holds and how finished files are named there (NamingWay), and takes the destination of every
    // listed entry for the run: an entry that goes to a place an entry before it in the list goes
    // to, and a file or folder a folder entry's walk finds at a listed entry's place, are passed
    // over, never written over the first.
    void Prepare(const std::vector<Entry>& entries);
    // Where the copies add the bytes they write as they land (nullptr: not
    // counted); set before the entries are handed out.
    void CountCopiedBytes(std::atomic<std::int64_t>* counter) { copiedBytes_ = counter; }
    // Where verified copies add the bytes they read back from the disk.
    void CountVerifiedBytes(std::atomic<std::int64_t>* counter) { verifiedBytes_ = counter; }

    // What the user chose beside the command; set before the entries are
    // handed out. Both off: every file is written as it always was.
    struct Choices {
        // A copy leaves a file whose destination has its size and
        // modification time (as finely as the disk keeps times) as it is,
        // and counts it as up to date. A move is not affected.
        bool onlyChanged = false;
        // Each copied file, and each file a move copies to another disk, is
        // read back from the disk and compared before it takes its name.
        bool verify = false;
    };
    void SetChoices(const Choices& choices) { choices_ = choices; }
    const Choices& GetChoices() const { return choices_; }
    // Files written, and files found up to date and left as they were.
    // Read once no entry is in progress.
    std::int64_t WrittenCount() const { return written_; }
    std::int64_t UpToDateCount() const { return upToDate_; }
    // What the user is told of the files written and found up to date by a
    // copy with Choices::onlyChanged; empty for any other run.
    // With only changed files, how many were found up to date and left as
    // they were; nothing otherwise.
    std::optional<std::size_t> UpToDate() const;

    // Copies or moves the entry at index to the output folder. What could not
    // be done is recorded with its reason, two-dot entries included. Safe to
    // call from several threads at once, for different entries, each thread
    // with a cursor of its own from NewCursor; the folders the entry before
    // went into stay open in it for the next. The files a folder entry holds
    // go to sink (nullptr: the calling thread does them as it finds them).
    void TransferEntry(int index, const Entry& entry, Platform_ns::FolderCursor& cursor,
                       FolderFileSink* sink = nullptr);
    // Copies or moves one file or link a folder entry's walk found; cursor is
    // the calling thread's own.
    void TransferFolderFile(const FolderFile& file, Platform_ns::FolderCursor& cursor) override;
    // A file handed on but not done because the run was cancelled.
    void NoteCancelled(const FolderFile& file);
    // How many workers the output folder's disk serves best; 0 when the
    // machine's cores decide.
    int WorkersWanted() const;
    // How this run gives finished files their names, as Prepare found it.
    std::string NamingWay() const { return writeRules_.NamingWay(); }
    // A cursor at the output folder; valid as long as this object.
    Platform_ns::FolderCursor NewCursor() const {
        return Platform_ns::FolderCursor(output_, builtAside_.get());
    }
    // A copy builds the folders it makes directly in the output folder under
    // temporary names (TemporaryTopFolders), so that each appears whole, and
    // creates the files in them without a claim or link per file. Asked for
    // before the entries are handed out; FinishNewFolders gives the folders
    // their names. A move writes as before.
    void BuildNewFoldersAside();
    // Once no entry is in progress: renames the folders built aside into
    // place. Files that could not get there are failures of the run.
    void FinishNewFolders();
    // The bytes a copy of the entry writes: its source's size, or 0 when it
    // cannot be read (its failure is reported when its turn comes).
    std::int64_t BytesToCopy(const Entry& entry) const;
    // The files (links included) and bytes an entry stands for: 1 and its size
    // for a file, what its tree holds for a folder. Stops early, with what was
    // counted so far, once stop is set.
    struct SourceCount {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    SourceCount CountOf(int index, const Entry& entry, const std::atomic<bool>& stop) const;

    // After a cancel: entries from handled on were not handled.
    void NoteCancelled(const std::vector<Entry>& entries, std::size_t handled);

    Kind GetKind() const { return kind_; }
    // In list order. Read only once no entry is in progress.
    const std::vector<Failure>& Failures() const { return failures_; }
    // Every failure with its reason in words, in list order.
    PassedOverList NotDone() const;
    // Whether the run was cancelled before every entry was handled.
    bool WasCancelled() const { return cancelled_; }
    // The files (links included) that arrived, those of a folder moved whole
    // counted one by one. Read once no entry is in progress.
    std::size_t Arrived() const { return filesArrived_; }

    // Where an entry's file is read from, in the order tried; the next one is
    // tried only when the one before does not exist. A loaded entry beginning
    // with a separator is first looked for under the base folder, then as a
    // full path; one without needs the base folder. Empty when there is none.
    std::vector<String_cl> SourcesOf(const Entry& entry) const;
    static std::vector<String_cl> SourcesOf(const Entry& entry, const String_cl& baseFolder);
    // The file an entry stands for, as a copy finds it: the first of its
    // sources that exists, or the first one when none does; empty when it has
    // none. Every other place that shows or opens an entry's file asks here,
    // so that the list never calls missing what a copy would take.
    static String_cl FileOf(const Entry& entry, const String_cl& baseFolder);
    // True when the entry's source is a folder on disk (a link to one counts),
    // so that it stands for its whole tree.
    static bool IsFolderEntry(const Entry& entry, const String_cl& baseFolder);
    bool IsFolderEntry(const Entry& entry) const { return IsFolderEntry(entry, baseFolder_); }
    // The names, below the output folder, of the folders and the file an entry
    // goes to: its display text split at '/' for a dropped entry (a backslash
    // is part of a name there) and at '/' and '\' for a loaded one.
    static std::vector<String_cl> DestinationOf(const Entry& entry);

private:
    void Fail(int index, const Entry& entry, const FailureReason& reason);
    void Fail(int index, const String_cl& displayText, const FailureReason& reason);
    // What a file or folder below a folder entry is called in the summary.
    static String_cl DisplayBelow(const FolderRoot& root, const std::string& relative);
    void FailBelow(const FolderRoot& root, const std::string& relative,
                   const FailureReason& reason) override;
    // A folder outcome: the entry's source turned out to be a folder that the
    // step for a file cannot take whole.
    bool NeedsWalk(const Platform_ns::FileOutcome& outcome) const;
    Platform_ns::FileOutcome TransferFound(const FolderFile& file,
                                           const std::vector<std::string>& components,
                                           Platform_ns::FolderCursor& cursor) const;
    void TransferFolder(int index, const Entry& entry, const std::string& source,
                        const std::vector<std::string>& components,
                        Platform_ns::FolderCursor& cursor, FolderFileSink* sink);
    bool IsOutputFolder(const Platform_ns::FolderStatus& status) const override;
    // One thing the folder held is done; the last finishes the folder.
    void ReleaseFolder(const std::shared_ptr<FolderNode>& folder,
                       Platform_ns::FolderCursor& cursor) override;
    void FinishFolder(const FolderNode& folder, Platform_ns::FolderCursor& cursor);
    bool FolderUpToDate(const FolderNode& folder, const Platform_ns::FolderCursor& cursor) const;
    // Entries below a listed folder that its walk handles.
    void FindCoveredEntries(const std::vector<Entry>& entries);
    // DestinationOf in the form the file system takes.
    static std::vector<std::string> NativeDestinationOf(const Entry& entry);
    // Enters the folder of components (the last is the file's name) and
    // transfers the first source that exists there.
    Platform_ns::FileOutcome EnterAndTransfer(const std::vector<String_cl>& sources,
                                              const std::vector<std::string>& components,
                                              Platform_ns::FolderCursor& cursor) const;
    Platform_ns::FileOutcome TransferFrom(const std::vector<String_cl>& sources,
                                          Platform_ns::FolderCursor& cursor,
                                          const std::string& name) const;
    // Folders made in this run by any worker: whatever is in them was put
    // there by this run, so a listed file goes in without a look at its name
    // first, whichever worker made the folder. depth is how many of the
    // components name the folder the cursor is in.
    void ShareMadeFolder(const std::vector<std::string>& components, size_t depth,
                         Platform_ns::FolderCursor& cursor) const;
    void CheckBaseFolder(const std::vector<Entry>& entries) const;
    void CheckOutputFolder() const;
    void StartJournal();
    void FindSharedDestinations(const std::vector<Entry>& entries);
    // The reason an entry may not be written before anything is tried: 0 when
    // there is none.
    int ReasonToPassOver(int index, const std::vector<std::string>& components) const;
    // How many files an entry that arrived at components brought: one, or
    // what the folder there holds.
    std::size_t FilesAt(const std::vector<std::string>& components) const;
    // A component the disk does not allow: 0 when there is none.
    int NameReason(const std::vector<std::string>& components) const;
    // Takes the destination of a file found in a folder entry for this run
    // (again, for the same file, takes nothing new): kErrorSameDestination
    // when a listed entry has it or goes below it, kErrorCaseTwin when a
    // listed entry or another file has it in another case on a disk that
    // ignores case, else 0.
    int ClaimFolderFileName(const std::vector<std::string>& components) override;
    // Takes the destination of a folder that a folder entry's walk finds
    // (never the entry's own folder) for this run: kErrorSameDestination when
    // a listed entry has its place (that entry's own work writes there),
    // kErrorCaseTwin when a listed entry or a file or folder of the run has it
    // in another case on a disk that ignores case, else 0.
    int ClaimFolderName(const std::vector<std::string>& components) override;
    // Takes key for a file or folder of a walk: 0, or kErrorCaseTwin when
    // another has it in another case.
    int ClaimForWalk(std::string key, const std::string& exact);
    // The reason a destination key, met a second time, is passed over.
    static int SecondComerReason(const std::string& firstExact, const std::string& exact);
    // The destination of components as the output folder's disk tells names
    // apart; exact: as given.
    std::string KeyOf(const std::vector<std::string>& components) const;
    // The folder an entry's walk goes through: for a move, a listed link is
    // moved as a link and never walked, so it has none.
    std::string FolderToWalk(const std::vector<String_cl>& sources) const;
    // Whether a listed entry's destination lies below this entry's.
    bool HoldsListedEntries(int index) const;
    // The reason the disk's own answer stands for (see the definition).
    Platform_ns::FileOutcome DiskOwnReason(Platform_ns::FileOutcome outcome) const;
    // How a file is copied into the cursor's folder, by the user's choices.
    Platform_ns::CopyOptions CopyOptionsAt(const Platform_ns::FolderCursor& cursor) const;
    // Counts a file's outcome that did not fail.
    void CountDone(const Platform_ns::FileOutcome& outcome);

    Kind kind_;
    String_cl baseFolder_;
    String_cl outputFolder_;
    std::string journalFolder_;
    std::unique_ptr<Platform_ns::TemporaryJournal> journal_;
    Platform_ns::WriteRules writeRules_;
    std::atomic<std::int64_t>* copiedBytes_ = nullptr;
    std::atomic<std::int64_t>* verifiedBytes_ = nullptr;
    Choices choices_;
    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> upToDate_{0};
    Platform_ns::FolderHandle output_;
    int outputError_ = 0;
    std::unique_ptr<Platform_ns::TemporaryTopFolders> builtAside_;
    Platform_ns::DiskRules disk_;
    // Entries whose destination an earlier entry has, with the reason.
    std::unordered_map<int, int> sharedDestinations_;
    // The destinations of the listed entries that are written, key (KeyOf)
    // to exact text; made by Prepare, only read afterwards.
    std::unordered_map<std::string, std::string> listedDestinations_;
    // The keys of the folders that hold a listed entry's destination, and by
    // index the entries at such a place; from Prepare, only read afterwards.
    std::unordered_set<std::string> holdingFolders_;
    std::vector<bool> holdsListed_;
    std::mutex folderNamesMutex_;
    // The destinations the files and folders of walks took, key to exact text.
    std::unordered_map<std::string, std::string> folderNames_; // guarded by folderNamesMutex_
    mutable std::mutex madeFoldersMutex_;
    // Below the output folder, '/' between names; guarded by madeFoldersMutex_.
    mutable std::unordered_set<std::string> madeFolders_;
    Platform_ns::FolderStatus outputStatus_;
    std::vector<bool> covered_; // by index, from Prepare
    std::mutex failuresMutex_;
    std::vector<Failure> failures_; // guarded by failuresMutex_, sorted by index
    bool cancelled_ = false;
    std::atomic<std::size_t> filesArrived_{0};
};

} // namespace App_ns
