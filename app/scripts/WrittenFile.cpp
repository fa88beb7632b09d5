/*
 * Runs a writer on an open container and closes it, turning a failed write or close into
 * IOError_cl 101 with the file's name and the container's own error number.
 */
#include "app/scripts/WrittenFile.h"

#include "IO/IOError.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Translation.h"

#include <iterator>

namespace App_ns {

namespace {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;

// The file written is the destination: ENOSPC is a full disk, EFBIG a file
// beyond the disk's largest.
IO_ns::IOError_cl MakeError(int code, int line, const String_cl& fileName, int error) {
    static const ErrorItem_cl table[] = {
        {101, String_cl(PLOVANE_TR_NOOP("Error", "未能写入文件“%1”：%2"))}};
    return IO_ns::IOError_cl(line, String_cl(u"" __FILE__), String_cl(u"CloseWrittenFile"), code,
                             table, static_cast<int>(std::size(table)), fileName, error,
                             Platform_ns::FileSide::Destination);
}

} // namespace

void WriteAndCloseFile(IO_ns::ContainerFile_cl& container, const String_cl& fileName,
                       const std::function<void()>& write) {
    try {
        write();
    } catch (const IO_ns::IOError_cl& error) {
        // An error passes on unchanged when it already has a number or the container has none to
        // add. With number 0 and ENOSPC in the container, the 101 below replaces it.
        if (error.GetErrorNumber() != 0 || container.Error() == 0)
            throw;
        throw MakeError(101, __LINE__, fileName, container.Error());
    }
    // Reached only when write returned normally: after an exception the container is not closed
    // here.
    CloseWrittenFile(container, fileName);
}

void CloseWrittenFile(IO_ns::ContainerFile_cl& container, const String_cl& fileName) {
    if (container.Close())
        return;
    throw MakeError(101, __LINE__, fileName, container.Error());
}

} // namespace App_ns
