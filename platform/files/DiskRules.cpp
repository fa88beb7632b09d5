#include "platform/files/DiskRules.h"

#include "platform/text/Text.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// Magic numbers of statfs for the kernel's own drivers.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExFatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kFuseMagic = 0x65735546;

// FAT's sizes are 32 bits.
constexpr std::int64_t kFatLargestFile = 0xFFFFFFFFLL;

DiskKind KindOfMagic(long magic) {
    switch (magic) {
    case kMsdosMagic:
        return DiskKind::Fat;
    case kExFatMagic:
        return DiskKind::ExFat;
    case kNtfsMagic:
    case kNtfs3Magic:
        return DiskKind::Ntfs;
    default:
        return DiskKind::Other;
    }
}

// The file system type and source of the mount holding device, from
// /proc/self/mountinfo ("... major:minor ... - type source options").
bool MountOf(dev_t device, std::string& type, std::string& source) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted)
            continue;
        size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            return false;
        std::istringstream tail(line.substr(dash + 3));
        tail >> type >> source;
        return true;
    }
    return false;
}

// The kind written in the boot sector of a device or image, where it can be
// read: the names a FUSE mount does not give.
DiskKind KindOfBootSector(const std::string& source) {
    int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return DiskKind::Other;
    char sector[512] = {};
    ssize_t got = pread(fd, sector, sizeof sector, 0);
    close(fd);
    if (got < 90)
        return DiskKind::Other;
    std::string_view bytes(sector, static_cast<size_t>(got));
    if (bytes.substr(3, 8) == "NTFS    ")
        return DiskKind::Ntfs;
    if (bytes.substr(3, 8) == "EXFAT   ")
        return DiskKind::ExFat;
    if (bytes.substr(54, 3) == "FAT" || bytes.substr(82, 5) == "FAT32")
        return DiskKind::Fat;
    return DiskKind::Other;
}

DiskKind KindOfFuseMount(dev_t device) {
    std::string type, source;
    if (!MountOf(device, type, source))
        return DiskKind::Other;
    if (type == "fuse.fusefat" || type == "fuse.vfat" || type == "fuse.fat")
        return DiskKind::Fat;
    if (type == "fuse.exfat" || type == "fuse.exfat-fuse")
        return DiskKind::ExFat;
    if (type == "fuse.ntfs-3g" || type == "fuse.ntfs" || type == "fuse.lowntfs-3g")
        return DiskKind::Ntfs;
    if (type != "fuse" && type != "fuseblk")
        return DiskKind::Other;
    DiskKind sniffed = KindOfBootSector(source);
    // A block device mounted through FUSE on a desktop is ntfs-3g or
    // exfat-fuse: a Windows disk even where its device cannot be read.
    if (sniffed == DiskKind::Other && type == "fuseblk")
        return DiskKind::UnknownWindows;
    return sniffed;
}

// exfat-fuse and ntfs-3g answer on one thread, which waits between requests
// unless many are queued: eight writers keep it busy and copy small files in
// about half the time of one. fusefat answers each request on a thread of its
// own, and its threads contend: one writer is fastest there.
int WritersAtOnceThroughFuse(DiskKind kind) {
    return kind == DiskKind::Fat ? 1 : 8;
}

// An unknown Windows disk may be FAT: its times are taken as coarse as FAT's.
std::int64_t TimePrecisionOf(DiskKind kind) {
    switch (kind) {
    case DiskKind::Fat:
    case DiskKind::UnknownWindows:
        return 2'000'000'000;
    case DiskKind::ExFat:
        return 10'000'000;
    case DiskKind::Ntfs:
        return 100;
    case DiskKind::Other:
        break;
    }
    return 1;
}

} // namespace

DiskRules DiskRules::OfKind(DiskKind kind) {
    DiskRules rules;
    rules.kind = kind;
    rules.windowsNames = kind != DiskKind::Other;
    rules.textNamesOnly = rules.windowsNames;
    // ntfs-3g keeps names in the POSIX namespace, where case counts; an
    // unknown Windows disk is taken to ignore case, which only ever passes a
    // second name over.
    rules.ignoresCase =
        kind == DiskKind::Fat || kind == DiskKind::ExFat || kind == DiskKind::UnknownWindows;
    rules.largestFile = kind == DiskKind::Fat ? kFatLargestFile : -1;
    rules.keepsModes = kind != DiskKind::Fat && kind != DiskKind::ExFat;
    rules.timePrecision = TimePrecisionOf(kind);
    return rules;
}

DiskRules DiskRules::OfFolder(int folderFd) {
    struct statfs disk {};
    if (fstatfs(folderFd, &disk) != 0)
        return {};
    DiskKind kind = KindOfMagic(static_cast<long>(disk.f_type));
    const bool fuse = static_cast<long>(disk.f_type) == kFuseMagic;
    if (fuse) {
        struct stat status {};
        if (fstat(folderFd, &status) == 0)
            kind = KindOfFuseMount(status.st_dev);
    }
    DiskRules rules = OfKind(kind);
    if (fuse)
        rules.writersAtOnce = WritersAtOnceThroughFuse(kind);
    // exfat-fuse keeps no hundredths: its times are FAT's two seconds.
    if (fuse && kind == DiskKind::ExFat)
        rules.timePrecision = TimePrecisionOf(DiskKind::Fat);
    return rules;
}

bool OnFuseDisk(int fd) {
    struct statfs disk {};
    return fstatfs(fd, &disk) == 0 && static_cast<long>(disk.f_type) == kFuseMagic;
}

bool DiskRules::NameIsText(std::string_view name) const {
    return !textNamesOnly || !HasLoneSurrogate(Utf8ToUtf16(name));
}

bool DiskRules::NameAllowed(std::string_view name) const {
    if (!windowsNames)
        return true;
    if (name == ".")
        return true;
    if (name.empty() || name.back() == '.' || name.back() == ' ')
        return false;
    for (char byte : name) {
        auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || std::string_view("\\:*?\"<>|").find(byte) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace Platform_ns
