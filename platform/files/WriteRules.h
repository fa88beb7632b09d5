#pragma once
// What writing below an output folder heeds for one run, shared by every
// folder entered from it and by every worker: the run's journal of
// temporaries, what the disk can hold, and how a finished file gets its final
// name there. The last is decided once, before the run writes anything, by
// NamingProbe in the output folder, and never changes while workers write:
// which way a disk takes can be read from this one object (NamingWay).
#include <cstdint>
#include <string>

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
    // How finely the disk keeps a file's modification time, in nanoseconds
    // (2 s on FAT): two times closer than this are one time there.
    std::int64_t timePrecision = 1;
    // What the disk refuses a regular file, as the probe found it. Where it
    // refuses nothing (or was not probed) every way is tried in order, and a
    // refusal met then falls back to the next way for that file alone.
    bool refusesNoReplaceRename = false;
    bool refusesHardLinks = false;
    bool refusesUnnamedFiles = false; // O_TMPFILE

    // A name that must not replace anything is then given by claiming it
    // first (WholeFileWriter::NameNew): a round trip or two more on a FUSE disk.
    bool NewNamesNeedClaims() const { return refusesNoReplaceRename && refusesHardLinks; }

    // How a new file of this run gets its final name, in words for a reader
    // of a test's output or of a report: for example "unnamed file, linked in;
    // else no-replace rename".
    std::string NamingWay() const;
};

} // namespace Platform_ns
