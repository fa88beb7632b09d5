#include "IO/ContainerFile.h"

#include "base/ErrorItem.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "platform/Translation.h"

#include <climits>
#include <iterator>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace IO_ns {

using Base_ns::ErrorItem_cl;
using Base_ns::String_cl;

namespace {

const ErrorItem_cl kErrorTable[] = {
    {1, String_cl(u"读模式和写模式至少要开启一个。")},
    {2, String_cl(u"在读模式没有开启的情况下进行了读相关操作。")},
    {3, String_cl(u"在写模式没有开启的情况下进行了写相关操作。")},
    {4, String_cl(u"空指针。")},
    {101, String_cl(PLOVANE_TR_NOOP("Error", "指定文件不存在。"))},
    {102, String_cl(PLOVANE_TR_NOOP("Error", "创建文件失败。"))},
};

// The kernel takes UTF-8, and path lists written on Windows use backslashes.
std::string NativePath(const String_cl& name) {
    return Platform_ns::FileSystem::ToNativePath(name.Std());
}

bool IsDirectory(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    if (mode[0] == 'r')
        return Platform_ns::RegularFile::OpenForReading(path);
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file != nullptr && IsDirectory(file)) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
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
    if (deleteOnDestroy_)
        unlink(NativePath(fileName_).c_str());
    fileName_.Empty();
}

void ContainerFile_cl::OpenRead(const String_cl& name) {
    writeMode_ = false;
    readMode_ = true;
    if (!Open(name, "rbe"))
        throw MakeIOError(101, __LINE__, name);
    // Only a file this container created may be deleted by it.
    deleteOnDestroy_ = false;
    fileName_ = name;
}

void ContainerFile_cl::OpenWrite(const String_cl& name) {
    writeMode_ = true;
    readMode_ = false;
    if (!Open(name, "wbe"))
        throw MakeIOError(102, __LINE__, name);
    deleteOnDestroy_ = true;
    fileName_ = name;
}

void ContainerFile_cl::OpenReplace(const String_cl& name, bool executable) {
    writeMode_ = true;
    readMode_ = false;
    if (!Open(name, nullptr))
        throw MakeIOError(102, __LINE__, name);
    replacing_->SetExecutable(executable);
    // Nothing of the target is touched, so there is nothing to delete.
    deleteOnDestroy_ = false;
    fileName_ = name;
}

bool ContainerFile_cl::Open(const String_cl& name, const char* mode) {
    if (file_ != nullptr) {
        failed_ = true;
        return false;
    }
    std::FILE* file = nullptr;
    if (mode != nullptr) {
        file = OpenStream(NativePath(name), mode);
    } else {
        auto replacing = std::make_unique<Platform_ns::ReplacingFile>();
        if (replacing->Open(NativePath(name)))
            file = replacing->OpenStream();
        if (file != nullptr)
            replacing_ = std::move(replacing);
    }
    if (file == nullptr) {
        failed_ = true;
        return false;
    }
    file_ = file;
    endReached_ = failed_ = bad_ = false;
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    // One container, one thread: the stream's lock would only cost time on
    // every small read of the word reader.
    __fsetlocking(file_, FSETLOCKING_BYCALLER);
    return true;
}

bool ContainerFile_cl::Close() {
    bool stored = false;
    if (file_ == nullptr)
        failed_ = true;
    else
        stored = CloseFile();
    fileName_.Empty();
    return stored;
}

bool ContainerFile_cl::CloseFile() {
    bool flushed = std::fflush(file_) == 0;
    if (replacing_ != nullptr)
        return CloseReplacing(flushed);
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed)
        failed_ = true;
    return flushed && closed && !bad_;
}

bool ContainerFile_cl::CloseReplacing(bool flushed) {
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    bool committed = flushed && closed && !bad_ && replacing_->Commit();
    replacing_.reset();
    if (!committed)
        failed_ = true;
    return committed;
}

bool ContainerFile_cl::Write(const void* data, int size) {
    if (data == nullptr)
        throw MakeError(4, __LINE__);
    if (!writeMode_)
        throw MakeError(3, __LINE__);
    // A stream that is not in good order, or has no file, stores nothing more.
    if (file_ == nullptr || endReached_ || failed_ || bad_) {
        bad_ = true;
        return false;
    }
    if (size <= 0)
        return true;
    size_t written = std::fwrite(data, 1, static_cast<size_t>(size), file_);
    if (written != static_cast<size_t>(size) || std::ferror(file_))
        bad_ = true;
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
    size_t read = ReadBytes(static_cast<unsigned char*>(data), static_cast<size_t>(size));
    if (read == static_cast<size_t>(size))
        return true;
    // Short: back to where the read began; the end stays reached for good.
    endReached_ = true;
    failed_ = true;
    if (std::ferror(file_))
        bad_ = true;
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
    fseeko(file_, static_cast<off_t>(offset), origin);
    // Moving writes the buffer out; bytes that could not be stored make every
    // later write fail instead of vanishing unnoticed.
    if (std::ferror(file_))
        bad_ = true;
}

Base_ns::SysError_cl ContainerFile_cl::MakeError(int code, int line) const {
    return Base_ns::SysError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                                static_cast<int>(std::size(kErrorTable)), String_cl());
}

IOError_cl ContainerFile_cl::MakeIOError(int code, int line, const String_cl& remark) const {
    return IOError_cl(line, String_cl(u"" __FILE__), ClassName(), code, kErrorTable,
                      static_cast<int>(std::size(kErrorTable)), remark);
}

} // namespace IO_ns
