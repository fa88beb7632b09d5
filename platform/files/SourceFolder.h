#pragma once
// The folder the last listed source was read from, kept open for the next
// one. A list's entries mostly come from the folder of the entry before them,
// so the folders above a file are looked up once per folder instead of once
// per file.
//
// What is opened is what opening the whole path opens: the folder part is
// looked up as the path's own lookup would (links followed), and the last
// name is taken in it as the path's last name would be. The folder is looked
// up again whenever the path's folder part differs from the last one's.
//
// An object serves one thread at a time.
#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderHandle.h"

#include <string>

namespace Platform_ns {

class SourceFolder {
public:
    // The file at path as a name in an open folder, followed when it is a
    // link as the path would be. The name is kept in this object until the
    // next call. A path without a folder part, or whose folder cannot be
    // opened, is given whole (relative to the current folder), so that its
    // own open tells why it fails.
    SourceFile Of(const std::string& path);

private:
    std::string folderPath_;
    FileDescriptor folder_;
    std::string name_;
    std::string wholePath_;
};

} // namespace Platform_ns
