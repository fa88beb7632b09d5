#pragma once
// What the file system a destination folder lives on can hold. USB sticks and
// Windows disks (FAT, exFAT, NTFS, kernel-mounted or through FUSE as a desktop
// mounts them) refuse some names, see two names that differ only in case as
// one, and FAT holds no file of 4 GiB or more. Knowing this before anything is
// written lets a copy refuse such an entry with its real reason, instead of
// whatever the disk happens to answer half-way.
#include <cstdint>
#include <string_view>

namespace Platform_ns {

enum class DiskKind { Other, Fat, ExFat, Ntfs, UnknownWindows };

struct DiskRules {
    DiskKind kind = DiskKind::Other;
    // The names Windows refuses are refused: \ : * ? " < > |, the control
    // characters, and a dot or space at the end.
    bool windowsNames = false;
    // Names are text (UTF-16 on the disk): a name whose bytes are not UTF-8
    // cannot be written.
    bool textNamesOnly = false;
    // "A.txt" and "a.txt" name one file.
    bool ignoresCase = false;
    // Whether the disk keeps permission bits.
    bool keepsModes = true;
    // How finely the disk keeps a file's modification time, in nanoseconds:
    // 2 s on FAT, 10 ms on exFAT (2 s through exfat-fuse, which keeps no
    // hundredths), 100 ns on NTFS, 1 ns elsewhere.
    std::int64_t timePrecision = 1;
    // The largest file the disk holds, in bytes; -1 when it sets no limit of
    // its own.
    std::int64_t largestFile = -1;
    // How many files are best written at once; 0 when the machine's cores
    // decide. A FUSE disk's program answers every request after a round trip
    // through the kernel, and many small files wait mostly on those trips.
    int writersAtOnce = 0;

    // The rules of the file system holding the folder open as folderFd.
    static DiskRules OfFolder(int folderFd);
    // The rules of a kind of disk.
    static DiskRules OfKind(DiskKind kind);
    // Whether name (one component, UTF-8) may be written on the disk.
    bool NameAllowed(std::string_view name) const;
    // Whether name (one component) can be written on the disk as text: its
    // bytes are UTF-8, or the disk keeps names as bytes.
    bool NameIsText(std::string_view name) const;
};

// Whether the folder or file open as fd lies on a FUSE disk: one served by a
// program, whose inode numbers may change while it is mounted and which keeps
// buffers of its own.
bool OnFuseDisk(int fd);

} // namespace Platform_ns
