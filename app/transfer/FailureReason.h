#pragma once
// Why an entry, or a file below a folder entry, was not handled, as the worker
// that met it records it: an error number with the name it concerns, or one
// of the program's own reasons. No words are made on the worker: the thread
// that shows the failures turns each into text in the user's language.
#include "base/String.h"
#include "platform/files/FileSystem.h"

namespace App_ns {

using Base_ns::String_cl;

class FailureReason {
public:
    enum class Kind {
        System,             // error() and side() tell what the system said
        TwoDots,            // the entry has a ".." name
        EmptyName,          // the entry names nothing below the output
        NoBaseFolder,       // a loaded relative entry, and no base folder
        Cancelled,          // the run stopped before it
        OutputFolderInside, // the output folder, met inside a folder entry
        SpecialFile,        // a pipe, socket or device inside a folder entry
        BackslashInZip,     // a name with '\\', which zip readers take for a separator
    };

    // An errno value or a FileSystem::kError… code, for the name on side.
    FailureReason(int error, Platform_ns::FileSide side)
        : kind_(Kind::System), error_(error), side_(side) {}
    explicit FailureReason(Kind kind) : kind_(kind) {}

    Kind GetKind() const { return kind_; }
    int Error() const { return error_; }
    Platform_ns::FileSide Side() const { return side_; }

    // The words the user reads, through the translations: call it on the
    // thread that shows them.
    String_cl Text() const;
    // The same for the file named name (as the summary shows it): a name the
    // destination disk refuses names the character it refused.
    String_cl TextFor(const String_cl& name) const;

    bool operator==(const FailureReason&) const = default;

private:
    Kind kind_;
    int error_ = 0;
    Platform_ns::FileSide side_ = Platform_ns::FileSide::Source;
};

} // namespace App_ns
