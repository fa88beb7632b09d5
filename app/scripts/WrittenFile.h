#pragma once
// Closing a file a command has written (opened with OpenReplace). Small files
// reach the disk only when they are closed, so a close that fails means the new
// content is short: the command must not report success then, and the file of
// that name stays as it was.
#include "IO/ContainerFile.h"
#include "base/String.h"

#include <functional>

namespace App_ns {

// Closes the container; when the last bytes could not be written, raises
// IOError_cl 101 "未能写入文件“%1”：%2" with the file's name and the reason the
// container met (a full disk, a quota, a disk that went away).
void CloseWrittenFile(IO_ns::ContainerFile_cl& container, const Base_ns::String_cl& fileName);

// Runs write, which writes the file's content through a text stream on
// container, then closes it as CloseWrittenFile does. A stream only knows that
// a write fell short; when one raises that, the error becomes the same 101
// with the name and the reason the container met.
void WriteAndCloseFile(IO_ns::ContainerFile_cl& container, const Base_ns::String_cl& fileName,
                       const std::function<void()>& write);

} // namespace App_ns
