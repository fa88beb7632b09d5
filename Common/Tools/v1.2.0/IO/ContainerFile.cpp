#include "IO/ContainerFile.h"

#include "base/ErrorItem.h"
#include "platform/files/FileSystem.h"
#include "platform/files/RegularFile.h"
#include "platform/text/Translation.h"

#include <cerrno>
#include <climits>
#include <iterator>
#include <stdio_ext.h>
#include <string>

namespace IO_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;

namespace {

const ErrorItem_cl kErrorTable[] = {
    {1, String_cl(u"读模式和写模式至少要开启一个。")},
    {2, String_cl(u"在读模式没有开启的情况下进行了读相关操作。")},
    {3, String_cl(u"在写模式没有开启的情况下进行了写相关操作。")},
    {4, String_cl(u"空指针。")},
    {101, String_cl(PLOVANE_TR_NOOP("Error", "未能打开文件“%1”：%2"))},
    {102, String_cl(PLOVANE_TR_NOOP("Error", "未能创建文件“%1”：%2"))},
};

using Platform_ns::FileSide;
using Platform_ns::FileSystem;

// The kernel takes UTF-8, and path lists written on Windows use backslashes.
std::string NativePath(const String_cl& name) {
    return Platform_ns::FileSystem::ToNativePath(name.Std());
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    if (mode[0] == 'r')
        return Platform_ns::RegularFile::OpenForReading(path);
    return Platform_ns::RegularFile::OpenForWriting(path);
}

// The reason a failed step leaves in errno; a step that failed without naming
// one still fails with a reason.
int ErrorOfFailedStep() {
    return errno != 0 ? errno : EIO;
}

} // namespace

ContainerFile_cl::~ContainerFile_cl() {
    if (file_ == nullptr)
        return;
    if (replacing_ != nullptr) {
        // Unclosed: the replacing file is thrown away, the old file stays.
        std::fclose(file_);
        file_ = nullptr;
        replacing_.reset();
        return;
    }
    CloseFile();
    // A destructor cannot report: a file that will not go stays behind.
    if (deleteOnDestroy_)
        (void)Platform_ns::RegularFile::Remove(NativePath(fileName_));
    fileName_.Empty();
}

void ContainerFile_cl::OpenRead(const String_cl& name) {
    writeMode_ = false;
    readMode_ = true;
    if (int error = Open(name, "rbe"))
        throw MakeIOError(101, __LINE__, name, ReadingError(error));
    // Only a file this container created may be deleted by it.
    deleteOnDestroy_ = false;
    fileName_ = name;
}

void ContainerFile_cl::OpenWrite(const String_cl& name) {
    writeMode_ = true;
    readMode_ = false;
    if (int error = Open(name, "wbe"))
        throw MakeIOError(102, __LINE__, name, error);
    deleteOnDestroy_ = true;
    fileName_ = name;
}

void ContainerFile_cl::OpenReplace(const String_cl& name, bool executable) {
    writeMode_ = true;
    readMode_ = false;
    if (int error = Open(name, nullptr))
        throw MakeIOError(102, __LINE__, name, error);
    replacing_->SetExecutable(executable);
    // Nothing of the target is touched, so there is nothing to delete.
    deleteOnDestroy_ = false;
    fileName_ = name;
}

int ContainerFile_cl::Open(const String_cl& name, const char* mode) {
    if (file_ != nullptr) {
        // This container is still busy with another file.
        failed_ = true;
        return EBUSY;
    }
    errno = 0;
    std::FILE* file = nullptr;
    int error = 0;
    if (mode != nullptr) {
        file = OpenStream(NativePath(name), mode);
        if (file == nullptr)
            error = ErrorOfFailedStep();
    } else {
        auto replacing = std::make_unique<Platform_ns::ReplacingFile>();
        if (replacing->Open(NativePath(name)))
            file = replacing->OpenStream();
        // Taken before the abandoned file is cleaned up, which may touch errno.
        if (file == nullptr)
            error = ErrorOfFailedStep();
        else
            replacing_ = std::move(replacing);
    }
    if (file == nullptr) {
        error_ = error;
        failed_ = true;
        return error;
    }
    file_ = file;
    endReached_ = failed_ = bad_ = false;
    error_ = 0;
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    // One container, one thread: the stream's lock would only cost time on
    // every small read of the word reader.
    __fsetlocking(file_, FSETLOCKING_BYCALLER);
    return 0;
}

bool ContainerFile_cl::Close() {
    bool stored = false;
    if (file_ == nullptr)
        Fail(EBADF);
    else
        stored = CloseFile();
    fileName_.Empty();
    return stored;
}

bool ContainerFile_cl::CloseFile() {
    errno = 0;
    bool flushed = std::fflush(file_) == 0;
    if (!flushed)
        Fail(ErrorOfFailedStep());
    if (replacing_ != nullptr)
        return CloseReplacing(flushed);
    errno = 0;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        Fail(ErrorOfFailedStep());
    return flushed && closed && !bad_;
}

bool ContainerFile_cl::CloseReplacing(bool flushed) {
    errno = 0;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        Fail(ErrorOfFailedStep());
    bool committed = flushed && closed && !bad_;
    if (committed) {
        errno = 0;
        committed = replacing_->Commit();
        if (!committed)
            Fail(ErrorOfFailedStep());
    }
    replacing_.reset();
    return committed;
}

void ContainerFile_cl::Fail(int error) {
    failed_ = true;
    if (error_ == 0)
        error_ = error;
}

void ContainerFile_cl::Spoil(int error) {
    bad_ = true;
    if (error_ == 0)
        error_ = error;
}

bool ContainerFile_cl::Write(const void* data, int size) {
    if (data == nullptr)
        throw MakeError(4, __LINE__);
    if (!writeMode_)
        throw MakeError(3, __LINE__);
    // A stream that is not in good order, or has no file, stores nothing more.
    if (file_ == nullptr || endReached_ || failed_ || bad_) {
        Spoil(EBADF);
        return false;
    }
    if (size <= 0)
        return true;
    errno = 0;
    size_t written = std::fwrite(data, 1, static_cast<size_t>(size), file_);
    if (written != static_cast<size_t>(size) || std::ferror(file_))
        Spoil(ErrorOfFailedStep());
    return !bad_;
}

bool ContainerFile_cl::Read(void* data, int size) {
    if (data == nullptr)
        throw MakeError(4, __LINE__);
    if (!readMode_)
        throw MakeError(2, __LINE__);
    if (file_ == nullptr || endReached_ || failed_ || bad_) {
        failed_ = true;
        return false;
    }
    if (size <= 0)
        return true;
    errno = 0;
    size_t read = ReadBytes(static_cast<unsigned char*>(data), static_cast<size_t>(size));
    if (read == static_cast<size_t>(size))
        return true;
    // Short: back to where the read began; the end stays reached for good.
    endReached_ = true;
    failed_ = true;
    if (std::ferror(file_))
        Spoil(ErrorOfFailedStep());
    Seek(-static_cast<long long>(read), SEEK_CUR);
    return false;
}

// The word reader asks for one or two bytes at a time; those come straight
// from the buffer without the bookkeeping of a block read.
size_t ContainerFile_cl::ReadBytes(unsigned char* data, size_t size) {
    if (size > 8)
        return std::fread(data, 1, size, file_);
    size_t read = 0;
    for (; read < size; ++read) {
        int byte = getc_unlocked(file_);
        if (byte == EOF)
            break;
        data[read] = static_cast<unsigned char>(byte);
    }
    return read;
}

int ContainerFile_cl::GetPosition() {
    if (file_ == nullptr)
        return -1;
    off_t position = ftello(file_);
    if (position < 0 || position > INT_MAX)
        return -1;
    return static_cast<int>(position);
}

void ContainerFile_cl::SetPosition(int position, bool absolute) {
    if (file_ == nullptr)
        return;
    if (absolute) {
        Seek(position, SEEK_SET);
        return;
    }
    long long current = failed_ || bad_ ? -1 : static_cast<long long>(ftello(file_));
    Seek(current + position, SEEK_SET);
}

void ContainerFile_cl::SeekToEnd() {
    if (file_ != nullptr)
        Seek(0, SEEK_END);
}

void ContainerFile_cl::Seek(long long offset, int origin) {
    if (origin == SEEK_SET && offset < 0)
        return;
    errno = 0;
    fseeko(file_, static_cast<off_t>(offset), origin);
    // Moving writes the buffer out; bytes that could not be stored make every
    // later write fail instead of vanishing unnoticed.
    if (std::ferror(file_))
        Spoil(ErrorOfFailedStep());
}

Base_ns::SysError_cl ContainerFile_cl::MakeError(int code, int line) const {
    return Base_ns::SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                                static_cast<int>(std::size(kErrorTable)), String_cl());
}

// Reading, the named file is the source: ENOENT is a missing file. A file
// that is no regular one is refused with EINVAL (RegularFile), which here
// always means a pipe, a socket or a device.
int ContainerFile_cl::ReadingError(int error) {
    return error == EINVAL ? FileSystem::kErrorSpecialFile : error;
}

// Created files are the destination: ENOENT is a missing folder, EINVAL a
// name the disk refuses.
IOError_cl ContainerFile_cl::MakeIOError(int code, int line, const String_cl& fileName,
                                         int error) const {
    return IOError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                      static_cast<int>(std::size(kErrorTable)), fileName, error,
                      code == 101 ? FileSide::Source : FileSide::Destination);
}

} // namespace IO_ns
