#pragma once
// An open folder into which files are copied and moved so that every final
// name holds, at every instant, nothing, its old content or the complete new
// content: a new file is written unnamed (O_TMPFILE) or under a hidden
// temporary name and linked or renamed in only when complete; a replaced file
// is renamed over. The writing itself, its temporaries, their journal and the
// ways taken on disks that lack a fast path, is WholeFileWriter's.
//
// Folders below are entered one component at a time without following links,
// so a write never leaves the folder through a symbolic link inside it. The
// source side may be held the same way (SourceFile): a file found in an open
// folder is opened, read and removed relative to it, so that a path of any
// depth works and a folder swapped for a link is never followed.
//
// Names are native (UTF-8 bytes as the kernel takes them). Every operation
// returns 0 or an errno value (or one of FileSystem's own codes) with the side
// it concerns; nothing throws. The object holds a descriptor and the write
// rules it was given (SetWriteRules, which outlive it), and may be used from
// several threads at once.
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderWalk.h"

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace Platform_ns {

struct WriteRules;

struct [[nodiscard]] FileOutcome {
    int error = 0;
    FileSide side = FileSide::Destination;
    // Nothing was written: the destination already held the file (CopyOptions::onlyChanged).
    bool upToDate = false;
    bool Failed() const { return error != 0; }
};

// What a copy or move takes: a path, whose last link a copy follows (the file
// the user listed may be a link to one), or a name in an open folder, never
// followed (a folder entry's walk found a file there; a link put in its place
// is refused with ELOOP). The name must outlive the call.
struct SourceFile {
    int folder;
    const std::string& name;
    bool followLink;

    static SourceFile Path(const std::string& path) { return {AT_FDCWD, path, true}; }
    static SourceFile In(int folder, const std::string& name) { return {folder, name, false}; }
};

// How one copy goes about its writing.
struct CopyOptions {
    // The folder is new, so that the name is written without a look first;
    // what is there after all is found when the copy is named.
    bool likelyFree = false;
    // Byte progress: every chunk written is added as it lands (none when null).
    std::atomic<std::int64_t>* copiedBytes = nullptr;
    // With verify, every chunk read back from the disk (none when null).
    std::atomic<std::int64_t>* verifiedBytes = nullptr;
    // A regular file already at the name, of the source's size and
    // modification time (as finely as the disk keeps times, WriteRules), is
    // left as it is, and the outcome says upToDate.
    bool onlyChanged = false;
    // The copy is read back from the disk and compared before it takes its
    // name (VerifiedCopy); bytes that differ fail it with
    // FileSystem::kErrorVerifyFailed, and the name keeps what it held.
    bool verify = false;
    // The folder lies in a tree this run builds under a temporary name
    // (TemporaryTopFolders): nothing there is seen under its final name
    // before the whole tree is, so the file is created under its own name at
    // once, and removed again should it fail.
    bool builtAside = false;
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
    bool IsOpen() const { return folder_.IsOpen(); }
    // The descriptor, for asking about the folder; it stays this object's.
    int NativeHandle() const { return folder_.Get(); }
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
    // Holes of a sparse source stay holes where the disk keeps them.
    [[nodiscard]] FileOutcome CopyInto(const SourceFile& source, const std::string& name,
                                       const CopyOptions& options = {}) const;
    [[nodiscard]] FileOutcome CopyInto(const std::string& source, const std::string& name,
                                       const CopyOptions& options = {}) const {
        return CopyInto(SourceFile::Path(source), name, options);
    }
    // Moves source (a file, link or folder) to name in this folder, never
    // replacing anything there. Across file systems a file is copied (its
    // bytes counted in copiedBytes as CopyInto counts them), the copy and its
    // folder entry are flushed to the disk, and only then is the source removed;
    // and only when its name still holds the file copied, unchanged. Else the
    // source stays, and FileSystem::kErrorSourceChanged is the outcome: a file
    // put in its place stays with it, the copy (the only one left of the file
    // that was moved) at the destination; a file changed in place meanwhile
    // stays alone, its torn copy removed.
    // With options.verify, a copy across file systems is verified as CopyInto
    // verifies, and the source stays when it fails; a rename needs no check.
    [[nodiscard]] FileOutcome MoveInto(const SourceFile& source, const std::string& name,
                                       const CopyOptions& options) const;
    [[nodiscard]] FileOutcome MoveInto(const SourceFile& source, const std::string& name,
                                       std::atomic<std::int64_t>* copiedBytes = nullptr) const {
        return MoveInto(source, name, CopyOptions{false, copiedBytes});
    }
    [[nodiscard]] FileOutcome MoveInto(const std::string& source, const std::string& name,
                                       std::atomic<std::int64_t>* copiedBytes = nullptr) const {
        return MoveInto(SourceFile::Path(source), name, copiedBytes);
    }

    // Makes name in this folder a symbolic link with the target and times of
    // the link at source, replacing an old file or link as CopyInto replaces a
    // file (never a folder). The link is made, never followed. With
    // onlyChanged, a link already at name with the same target is left as it
    // is, and the outcome says upToDate. (FolderTree.cpp)
    FileOutcome CopyLinkInto(const SourceFile& source, const std::string& name,
                             bool onlyChanged = false) const;
    FileOutcome CopyLinkInto(const std::string& source, const std::string& name) const {
        return CopyLinkInto(SourceFile::Path(source), name);
    }
    // Gives the folder name in this folder the permission bits and times of
    // status: called once what it holds is written, which would change its
    // time again. A file system that cannot hold them is no failure.
    [[nodiscard]] int SetFolderStatus(const std::string& name, const FolderStatus& status) const;

    // The target of the symbolic link at source. (FolderTree.cpp)
    [[nodiscard]] static int ReadLink(const SourceFile& source, std::string& target);
    // Gives the link name in folder the times of status; a disk that keeps
    // none for links is no failure. (FolderTree.cpp)
    static void SetLinkTimes(int folder, const std::string& name, const struct stat& status);

private:
    FileDescriptor folder_; // O_PATH descriptor of the folder
    const WriteRules* rules_ = nullptr;
    // Whether files made here get their creation mode less the umask: -1
    // until the first copy made here has shown it. A handle serves one
    // thread at a time.
    mutable std::int8_t createdModeHolds_ = -1;
};

} // namespace Platform_ns
