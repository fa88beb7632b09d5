#pragma once
// Error.log: records of internal errors, appended as UTF-16LE text. It lives
// beside the executable, or in the user's state folder when the program's own
// folder cannot be written (as for an installed program).
#include "base/String.h"

#include <string>

namespace Base_ns {

class ErrorLog {
public:
    // Appends one record to the primary file, or to the fallback when the primary
    // cannot be opened or written; returns the file written, or an empty text
    // when no log could be written at all.
    static std::string Append(const String_cl& description);

    // Appends one record to the file at path (created when missing): FF FE, the
    // description as UTF-16LE, CR LF CR LF. False when the file cannot be opened
    // or the record not written whole (a part may stay in the file).
    static bool AppendTo(const std::string& path, const String_cl& description);

    // The file beside the executable (or the one set by SetPrimaryPath), then the
    // one in the state folder.
    static std::string PrimaryPath();
    static std::string FallbackPath();

    // Puts the primary file at path instead of beside the executable; an empty
    // path goes back to the executable's folder. Returns the previous setting.
    // Tests use it to keep their records out of the build tree.
    static std::string SetPrimaryPath(std::string path);
};

} // namespace Base_ns
