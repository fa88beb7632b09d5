#pragma once
// An open folder into which files are copied and moved so that every final
// name holds, at every instant, nothing, its old content or the complete new
// content: a new file is written unnamed (O_TMPFILE) or under a hidden
// temporary name and linked or renamed in only when complete; a replaced file
// is renamed over. The writing itself, its temporaries, their journal and the
// ways taken on disks that lack a fast path, is WholeFileWriter's.
//
// Folders below are entered one component at a time without following links,
// so a write never leaves the folder through a symbolic link inside it.
//
// Names are native (UTF-8 bytes as the kernel takes them). Every operation
// returns 0 or an errno value (or one of FileSystem's own codes) with the side
// it concerns; nothing throws. The object holds only a descriptor and may be
// used from several threads at once.
#include "platform/FileSystem.h"
#include "platform/FolderWalk.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Platform_ns {

struct WriteRules;

struct [[nodiscard]] FileOutcome {
    int error = 0;
    FileSide side = FileSide::Destination;
    bool Failed() const { return error != 0; }
};

// How one copy goes about its writing.
struct CopyOptions {
    // The folder is new, so that the name is written without a look first;
    // what is there after all is found when the copy is named.
    bool likelyFree = false;
    // Byte progress: every chunk written is added as it lands (none when null).
    std::atomic<std::int64_t>* copiedBytes = nullptr;
};

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens a folder by path. A link to a folder is followed: the folder the
    // user chose may itself be a link.
    [[nodiscard]] int Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, for asking about the folder; it stays this object's.
    int NativeHandle() const { return fd_; }
    // What writing below this folder heeds (WriteRules), handed on to every
    // folder entered from it; rules must outlive them all. None: no journal,
    // no limits.
    void SetWriteRules(const WriteRules* rules);
    // Whether the process may look up names in the folder (search permission).
    bool MayEnter() const;

    // Opens the folder name directly inside this one, making it first when it
    // is missing and make is set; made, when given, tells whether it was made
    // here. A link there is refused with FileSystem::kErrorLinkInOutputTree, a
    // file with ENOTDIR.
    [[nodiscard]] int EnterChild(const std::string& name, bool make, FolderHandle& child,
                                 bool* made = nullptr) const;

    // Copies the regular file at source to name in this folder, replacing an
    // old file unless it is read-only (FileSystem::kErrorReadOnlyTarget), a
    // folder (EISDIR) or a link (FileSystem::kErrorLinkInOutputTree).
    [[nodiscard]] FileOutcome CopyInto(const std::string& source, const std::string& name,
                                       const CopyOptions& options = {}) const;
    // Moves source (a file, link or folder) to name in this folder, never
    // replacing anything there. Across file systems a file is copied (its
    // bytes counted in copiedBytes as CopyInto counts them), the copy and its
    // folder entry are flushed to the disk, and only then is the source removed.
    [[nodiscard]] FileOutcome MoveInto(const std::string& source, const std::string& name,
                                       std::atomic<std::int64_t>* copiedBytes = nullptr) const;

    // Makes name in this folder a symbolic link with the target of the link at
    // source, replacing an old file or link as CopyInto replaces a file (never
    // a folder). The link is made, never followed. (FolderTree.cpp)
    FileOutcome CopyLinkInto(const std::string& source, const std::string& name) const;
    // Gives the folder name in this folder the permission bits and times of
    // status: called once what it holds is written, which would change its
    // time again. A file system that cannot hold them is no failure.
    [[nodiscard]] int SetFolderStatus(const std::string& name, const FolderStatus& status) const;

    // The target of the symbolic link at path. (FolderTree.cpp)
    [[nodiscard]] static int ReadLink(const std::string& path, std::string& target);

private:
    int fd_ = -1; // O_PATH descriptor of the folder
    const WriteRules* rules_ = nullptr;
};

} // namespace Platform_ns
