#pragma once
// What writing below an output folder heeds for one run, shared by every
// folder entered from it and by every worker: the run's journal of
// temporaries, what the disk can hold, and what the disk was found to refuse,
// so that a FUSE disk is not asked again, for every file, for what it never
// does.
#include <atomic>
#include <cstdint>

namespace Platform_ns {

class TemporaryJournal;

struct WriteRules {
    TemporaryJournal* journal = nullptr; // none when null
    // The largest file the disk holds (-1: no limit): a larger copy fails with
    // FileSystem::kErrorTooLargeForDisk before it writes a byte.
    std::int64_t largestFile = -1;
    // False where the disk keeps no permission bits (FAT, exFAT): they are
    // then not set at all.
    bool keepsModes = true;
    // Learned during the run, from answers about the disk only: a file's
    // rename or link refused, never a folder's (a folder is never linked, and
    // one moved into itself is refused for that alone).
    mutable std::atomic<bool> refusesNoReplaceRename{false};
    mutable std::atomic<bool> refusesHardLinks{false};
    mutable std::atomic<bool> refusesUnnamedFiles{false}; // O_TMPFILE

    // A name that must not replace anything is then given by claiming it
    // first (WholeFileWriter::NameNew): a round trip or two more on a FUSE disk.
    bool NewNamesNeedClaims() const { return refusesNoReplaceRename && refusesHardLinks; }
};

} // namespace Platform_ns
