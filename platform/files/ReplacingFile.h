#pragma once
// A file that takes the place of another whole or not at all: the program's
// whole-file writer (WholeFileWriter) for a target named by its path. The new
// content is written in the target's folder without a name (or under a hidden
// temporary one); only when it is complete (and, unless told otherwise, on the
// disk) does it take the target's name, in one rename. Until then, and after
// any failure or kill, the target is as it was.
#include "platform/files/WholeFileWriter.h"

#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Platform_ns {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Abandons a file not committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the new file for target (a path in UTF-8). False, with errno set,
    // when the folder is missing or cannot be written, or target is a folder or
    // a file that may not be written. A link as target keeps the link: the file
    // it leads to is replaced. rules (which outlive the file) name the journal
    // a temporary name is recorded in, for the next run to remove after a kill.
    [[nodiscard]] bool Open(const std::string& target,
                            const WriteRules& rules = WholeFileWriter::NoRules());
    // A buffered stream of its own on the new file, to be closed by the caller
    // before Commit; null when none can be made.
    std::FILE* OpenStream();
    // The new file's own descriptor, to write to directly; this object keeps
    // and closes it. -1 when not open.
    int Descriptor() const { return IsOpen() ? writer_->Descriptor() : -1; }
    // Whether Commit puts the data on the disk before the file takes the
    // target's name (the default), so that even a power cut leaves the old
    // file or the whole new one; without it, a kill still does.
    void SetFlushedBeforeCommit(bool flushed) { flushedBeforeCommit_ = flushed; }
    // The new file gets the execute bits wherever it has read bits.
    void SetExecutable(bool executable) { executable_ = executable; }
    // Puts the data on the disk (see above) and gives the file the target's
    // name, replacing what was there (keeping its permission bits). False
    // leaves the target untouched and the new file gone.
    [[nodiscard]] bool Commit();
    // Throws the new file away.
    void Abandon();

    bool IsOpen() const { return writer_.has_value() && writer_->Descriptor() >= 0; }

private:
    void ApplyMode();
    void CloseDescriptors();

    int folder_ = -1;
    std::optional<WholeFileWriter> writer_; // writes in folder_
    std::string name_;                      // the target's name inside folder_
    mode_t keptMode_ = 0;                   // permission bits of the file replaced
    bool hadTarget_ = false;
    bool executable_ = false;
    bool flushedBeforeCommit_ = true;
};

} // namespace Platform_ns
