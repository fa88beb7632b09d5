#pragma once
// Copies or moves the files of the list into the output folder, one entry at a
// time, and remembers which entries could not be handled and why.
#include "base/String.h"

#include <vector>

namespace App_ns {

using Base_ns::String_cl;

class FileTransfer {
public:
    enum class Kind { Copy, Move };

    struct Failure {
        String_cl displayText;
        String_cl reason; // what the system said, in a few words
    };

    // outputDir ends with a separator.
    FileTransfer(Kind kind, const String_cl& outputDir) : kind_(kind), outputDir_(outputDir) {}

    // Copies or moves one entry to outputDir + displayText. An entry with a ".."
    // component is passed over by design and is not a failure.
    void TransferEntry(const String_cl& displayText, const String_cl& fullPath);

    Kind GetKind() const { return kind_; }
    const std::vector<Failure>& Failures() const { return failures_; }
    // What the user is told when entries were passed over: how many, and the
    // first kSummaryLimit of them with their reasons.
    String_cl FailureSummary() const;
    static constexpr int kSummaryLimit = 20;

    // Where an entry's file is read from: its full path, resolved against the
    // current directory (the base folder) when it is written relative to it.
    static String_cl SourceOf(const String_cl& fullPath);

private:
    Kind kind_;
    String_cl outputDir_;
    std::vector<Failure> failures_;
};

} // namespace App_ns
