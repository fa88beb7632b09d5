#pragma once
// The path-level questions the commands ask, and the codes of the program's own
// failures beside errno (IO_ns::FailureWords words them).
// Every path is UTF-16; it reaches the kernel as UTF-8, byte for byte as the
// system named it (see Text.h): a backslash is part of a name, the separator
// is '/'. Copies and moves are FolderHandle's.
#include <cstdint>
#include <string>

namespace Platform_ns {

enum class FileAttributes { Missing, Directory, File };

// Which name of a two-name operation a failure concerns; it tells "the source
// is missing" from "the destination's folder is missing", which share ENOENT.
enum class FileSide { Source, Destination };

class FileSystem {
public:
    // Failures of this program's own, beside the errno values.
    // A file at the destination that is read-only is not replaced.
    static constexpr int kErrorReadOnlyTarget = 0x10001;
    // A symbolic link inside the output tree is never written through.
    static constexpr int kErrorLinkInOutputTree = 0x10002;
    // The destination's file system forbids the name (a character FAT or NTFS
    // refuses, say).
    static constexpr int kErrorNameNotAllowed = 0x10003;
    // The file is larger than the destination's file system can hold in one
    // file (4 GiB less a byte on FAT).
    static constexpr int kErrorTooLargeForDisk = 0x10004;
    // The destination ignores case and holds the name in another case already.
    static constexpr int kErrorCaseTwin = 0x10005;
    // Two entries of the list would write the same destination.
    static constexpr int kErrorSameDestination = 0x10006;
    // A pipe, a socket or a device is never copied.
    static constexpr int kErrorSpecialFile = 0x10007;
    // A name whose bytes are not UTF-8, where the destination (a Windows disk,
    // a zip member) holds only text names.
    static constexpr int kErrorNameNotUtf8 = 0x10008;
    // The source changed while it was read (it grew, shrank or was replaced),
    // so what was read is not one consistent file.
    static constexpr int kErrorSourceChanged = 0x10009;

    // The bytes the kernel takes for a path: its UTF-8 form, with the bytes
    // that were not UTF-8 restored. The one conversion of names to the kernel.
    static std::string ToNativePath(const std::u16string& path);

    // Empty when the current directory cannot be read (it was removed, say).
    static std::u16string GetCurrentDirectory();
    static FileAttributes GetAttributes(const std::u16string& path);
    // The size of a file, or -1 when it is missing or not a regular file.
    static std::int64_t FileSize(const std::u16string& path);

    // The kernel's fast paths (renameat2 without replacing, copy_file_range)
    // are used unless turned off here. Tests turn them off to exercise the ways
    // taken on file systems that lack them.
    static void EnableFastPaths(bool enabled);
    static bool FastPathsEnabled();
};

} // namespace Platform_ns
