#pragma once
// Closing a file a command has written. Small files reach the disk only when
// they are closed, so a close that fails means the file on disk is short: the
// command must not report success then.
#include "IO/ContainerFile.h"
#include "base/String.h"

namespace App_ns {

// Closes the container; when the last bytes could not be written, deletes the
// short file and raises IOError_cl 101 "没有足够的空间写。" with its name.
void CloseWrittenFile(IO_ns::ContainerFile_cl& container, const Base_ns::String_cl& fileName);

} // namespace App_ns
