#pragma once
#include "IO/IContainer.h"
#include "IO/IOError.h"
#include "base/String.h"
#include "base/SysError.h"
#include "platform/files/ReplacingFile.h"

#include <cstdio>
#include <memory>

namespace IO_ns {

// A binary disk file as a byte container. All its I/O goes through a buffer
// inside the object, so opening a file allocates none. A file opened for
// writing and destroyed before Close is deleted: a partly written file never
// survives a failed command.
class ContainerFile_cl : public IContainer_cl {
public:
    static constexpr int kBufferSize = 30720;

    ContainerFile_cl() = default;
    ~ContainerFile_cl() override;
    ContainerFile_cl(const ContainerFile_cl&) = delete;
    ContainerFile_cl& operator=(const ContainerFile_cl&) = delete;

    Base_ns::String_cl ClassName() const { return Base_ns::String_cl(u"ContainerFile_cl"); }

    // Opens an existing regular file; raises IOError_cl 101 "未能打开文件“%1”：%2"
    // with the name and the reason (also for a folder, a named pipe or a
    // device, without waiting).
    void OpenRead(const Base_ns::String_cl& name);
    // Creates or truncates a file; raises IOError_cl 102 "未能创建文件“%1”：%2"
    // with the name and the reason.
    void OpenWrite(const Base_ns::String_cl& name);
    // Starts a file that replaces name whole at Close: until then, and when
    // anything fails, a file of that name stays as it was. Raises IOError_cl 102
    // with the name and the reason when it cannot be started. The file gets the
    // execute bits when executable.
    void OpenReplace(const Base_ns::String_cl& name, bool executable = false);
    // Flushes and closes (a replacing file also reaches the disk and takes its
    // name). Raises nothing; the result tells whether every byte reached the
    // file, for an owner that wants to know, and Error() why not.
    bool Close();
    // The errno value of the first step that failed since the last open (a
    // write, the flush, the close, the replacing file's commit); 0 while
    // nothing has failed. It outlives Close, so that its owner can say why.
    int Error() const { return error_; }

    bool Write(const void* data, int size) override;
    bool Read(void* data, int size) override;
    int GetPosition() override;
    void SetPosition(int position, bool absolute) override;
    void SeekToEnd() override;

private:
    Base_ns::SysError_cl MakeError(int code, int line) const;
    IOError_cl MakeIOError(int code, int line, const Base_ns::String_cl& fileName, int error) const;
    static int ReadingError(int error);

    // 0 when the file is open, else the errno value that tells why not.
    int Open(const Base_ns::String_cl& name, const char* mode);
    // Up to size bytes from the file; how many were read.
    size_t ReadBytes(unsigned char* data, size_t size);
    void Seek(long long offset, int origin);
    // Flushes and closes the open file; false when bytes were lost.
    bool CloseFile();
    // Closes the stream, then commits or abandons the replacing file.
    bool CloseReplacing(bool flushed);
    // The stream fails (failed_) or loses bytes (bad_); the first error
    // number is kept as the reason.
    void Fail(int error);
    void Spoil(int error);

    char buffer_[kBufferSize];
    Base_ns::String_cl fileName_;
    std::FILE* file_ = nullptr;
    // The file being written for OpenReplace; null otherwise.
    std::unique_ptr<Platform_ns::ReplacingFile> replacing_;
    // The stream's sticky state, as a standard stream keeps it.
    bool endReached_ = false;
    bool failed_ = false;
    bool bad_ = false;
    int error_ = 0;
    bool deleteOnDestroy_ = false;
    bool readMode_ = false;
    bool writeMode_ = false;
};

} // namespace IO_ns
