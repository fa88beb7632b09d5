/*
 * Splits a path at its last '/' and pairs the last name with a held folder descriptor, reopened
 * only when the folder part's text changes.
 */
#include "platform/files/SourceFolder.h"

#include <fcntl.h>

namespace Platform_ns {

SourceFile SourceFolder::Of(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path ending in a separator names a folder: its own lookup says so.
    if (slash == std::string::npos || slash + 1 == path.size()) {
        wholePath_ = path;
        return SourceFile::Path(wholePath_);
    }
    // "/a" gives "/", where the plain cut would be empty; "a/b" gives "a".
    const std::string folderPath = slash == 0 ? std::string("/") : path.substr(0, slash);
    if (!folder_.IsOpen() || folderPath != folderPath_) {
        // After a failed open the next call tries again, even for the same folder.
        folder_.Reset(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderPath_ = folder_.IsOpen() ? folderPath : std::string();
    }
    if (!folder_.IsOpen()) {
        wholePath_ = path;
        return SourceFile::Path(wholePath_);
    }
    name_ = path.substr(slash + 1);
    return {folder_.Get(), name_, true};
}

} // namespace Platform_ns
