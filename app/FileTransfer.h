#pragma once
// Copies or moves the files of the list into the output folder, one entry at a
// time, and remembers which entries could not be handled and why. Everything
// it works with is handed to it: the kind, the base folder that loaded entries
// are relative to and the output folder; the process's current folder plays
// no part. Each entry's work touches nothing shared but the failure list.
//
// Only the listed file is ever read: a dropped entry is its full path as the
// system named it; an entry loaded from a path list is in the Windows form
// (a backslash separates) and is looked up under the base folder. Nothing is
// written outside the output folder: the folders below it are entered without
// following links, and made where missing.
//
// Entries may be handed over from several threads at once; the failures are
// kept in list order whatever order they happened in.
#include "app/PassedOverList.h"
#include "base/String.h"
#include "platform/DiskRules.h"
#include "platform/FolderCursor.h"
#include "platform/FolderHandle.h"
#include "platform/TemporaryJournal.h"
#include "platform/WriteRules.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class FileTransfer {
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
        String_cl reason; // what the system said, in a few words
        int index = 0;    // the entry's place in the list
    };

    // baseFolder may be empty (no base folder); outputFolder is the folder
    // itself, with or without a final '/'. journalFolder keeps the journals of
    // the runs' temporaries (TemporaryJournal); empty keeps none.
    FileTransfer(Kind kind, const String_cl& baseFolder, const String_cl& outputFolder,
                 const std::string& journalFolder = {});

    // Runs before any entry is touched. Raises a UserError_cl naming the base
    // folder when loaded entries need it and it cannot be entered. Removes the
    // temporaries killed runs left, learns what the output folder's disk
    // holds, and finds the entries that go to a place an entry before them in
    // the list goes to: those are passed over, never written over the first.
    void Prepare(const std::vector<Entry>& entries);

    // Copies or moves the entry at index to the output folder. What could not
    // be done is recorded with its reason, two-dot entries included. Safe to
    // call from several threads at once, for different entries, each thread
    // with a cursor of its own from NewCursor; the folders the entry before
    // went into stay open in it for the next.
    void TransferEntry(int index, const Entry& entry, Platform_ns::FolderCursor& cursor);
    void TransferEntry(int index, const Entry& entry);
    // A cursor at the output folder; valid as long as this object.
    Platform_ns::FolderCursor NewCursor() const { return Platform_ns::FolderCursor(output_); }
    // The bytes a copy of the entry writes: its source's size, or 0 when it
    // cannot be read (its failure is reported when its turn comes).
    std::int64_t BytesToCopy(const Entry& entry) const;

    // After a cancel: entries from handled on were not handled.
    void NoteCancelled(const std::vector<Entry>& entries, std::size_t handled);

    Kind GetKind() const { return kind_; }
    // In list order. Read only once no entry is in progress.
    const std::vector<Failure>& Failures() const { return failures_; }
    // What the user is told when entries were passed over: how many, after a
    // cancel how far the work went, and the first kSummaryLimit entries with
    // their reasons.
    String_cl FailureSummary() const;
    static constexpr int kSummaryLimit = PassedOverList::kSummaryLimit;

    // Where an entry's file is read from, in the order tried; the next one is
    // tried only when the one before does not exist. A loaded entry beginning
    // with a separator is first looked for under the base folder, then as a
    // full path; one without needs the base folder. Empty when there is none.
    std::vector<String_cl> SourcesOf(const Entry& entry) const;
    // The names, below the output folder, of the folders and the file an entry
    // goes to: its display text split at '/' for a dropped entry (a backslash
    // is part of a name there) and at '/' and '\' for a loaded one.
    static std::vector<String_cl> DestinationOf(const Entry& entry);

private:
    void Fail(int index, const Entry& entry, const String_cl& reason);
    // DestinationOf in the form the file system takes.
    static std::vector<std::string> NativeDestinationOf(const Entry& entry);
    // Enters the folder of components (the last is the file's name) and
    // transfers the first source that exists there.
    Platform_ns::FileOutcome EnterAndTransfer(const std::vector<String_cl>& sources,
                                              const std::vector<std::string>& components,
                                              Platform_ns::FolderCursor& cursor) const;
    Platform_ns::FileOutcome TransferFrom(const std::vector<String_cl>& sources,
                                          const Platform_ns::FolderCursor& cursor,
                                          const std::string& name) const;
    void CheckBaseFolder(const std::vector<Entry>& entries) const;
    void StartJournal();
    void FindSharedDestinations(const std::vector<Entry>& entries);
    // The reason an entry may not be written before anything is tried: 0 when
    // there is none.
    int ReasonToPassOver(int index, const std::vector<std::string>& components) const;

    Kind kind_;
    String_cl baseFolder_;
    std::string journalFolder_;
    std::unique_ptr<Platform_ns::TemporaryJournal> journal_;
    Platform_ns::WriteRules writeRules_;
    Platform_ns::FolderHandle output_;
    int outputError_ = 0;
    Platform_ns::DiskRules disk_;
    // Entries whose destination an earlier entry has, with the reason.
    std::unordered_map<int, int> sharedDestinations_;
    std::mutex failuresMutex_;
    std::vector<Failure> failures_; // guarded by failuresMutex_, sorted by index
    bool cancelled_ = false;
    std::size_t handled_ = 0;
    std::size_t total_ = 0;
};

} // namespace App_ns
