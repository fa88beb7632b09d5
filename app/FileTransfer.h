#pragma once
// Copies or moves the files of the list into the output folder, one entry at a
// time, and remembers which entries could not be handled and why. Entries may
// be handed over from several threads at once; the failures are kept in list
// order whatever order they happened in.
#include "base/String.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class FileTransfer {
public:
    enum class Kind { Copy, Move };

    struct Failure {
        String_cl displayText;
        String_cl reason; // what the system said, in a few words
        int index = 0;    // the entry's place in the list
    };

    // outputDir ends with a separator.
    FileTransfer(Kind kind, const String_cl& outputDir) : kind_(kind), outputDir_(outputDir) {}

    // Copies or moves the entry at index to outputDir + displayText. An entry
    // with a ".." component is passed over by design and is not a failure. Safe
    // to call from several threads at once, for different entries.
    void TransferEntry(int index, const String_cl& displayText, const String_cl& fullPath);
    // The bytes a copy of the entry writes: its source's size, or 0 when it
    // cannot be read (its failure is reported when its turn comes).
    std::int64_t BytesToCopy(const String_cl& fullPath) const;

    Kind GetKind() const { return kind_; }
    // In list order. Read only once no entry is in progress.
    const std::vector<Failure>& Failures() const { return failures_; }
    // What the user is told when entries were passed over: how many, and the
    // first kSummaryLimit of them with their reasons.
    String_cl FailureSummary() const;
    static constexpr int kSummaryLimit = 20;

    // Where an entry's file is read from: its full path, resolved against the
    // current directory (the base folder) when it is written relative to it.
    static String_cl SourceOf(const String_cl& fullPath);

private:
    void RecordFailure(Failure failure);

    Kind kind_;
    String_cl outputDir_;
    std::mutex failuresMutex_;
    std::vector<Failure> failures_; // guarded by failuresMutex_, sorted by index
};

} // namespace App_ns
