#pragma once
// Walks the tree below a folder one entry at a time and hands each thing it
// finds to a visitor as it goes, so that a folder of a million files costs the
// memory of one open listing per level, never a list of its names. Links are
// reported as links and never followed; only the root itself may be a link to
// a folder (the folder the user chose may be one). It is the program's one
// walk of a tree: a copy, an archive and every count of a tree's files and
// bytes (FolderCounter) are its visitors.
//
// Names are native (UTF-8 bytes as the kernel takes them); relative paths are
// the names below the root joined with '/', empty for the root itself.
#include <ctime>
#include <string>
#include <sys/types.h>

namespace Platform_ns {

// What a folder of the walk is: its identity and what a copy keeps of it.
struct FolderStatus {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    timespec accessed{};
    timespec modified{};
};

enum class WalkItemType { File, Link, Other };

struct WalkItem {
    const std::string& relative; // of the item, below the root
    const char* name;            // its last component
    int parent;                  // descriptor of its folder, for looking at it
    WalkItemType type;
};

class FolderVisitor {
public:
    virtual ~FolderVisitor() = default;
    // A folder was opened (relative is empty for the root). Returning false
    // passes over what it holds; FolderLeft is not called for it then. By
    // default every folder is entered.
    virtual bool FolderEntered(const std::string& relative, const FolderStatus& status) {
        (void)relative, (void)status;
        return true;
    }
    // The same, with the folder's descriptor, open until FolderLeft returns:
    // a visitor that works in the folder later keeps a duplicate. By default
    // FolderEntered decides.
    virtual bool FolderOpened(const std::string& relative, const FolderStatus& status, int folder) {
        (void)folder;
        return FolderEntered(relative, status);
    }
    // Everything the folder holds has been handed over.
    virtual void FolderLeft(const std::string& relative, const FolderStatus& status) = 0;
    virtual void Found(const WalkItem& item) = 0;
    // A folder that could not be opened or listed, with errno.
    virtual void Unreadable(const std::string& relative, int error) = 0;
    // Checked before each item: true ends the walk early.
    virtual bool Stopped() const = 0;
};

// In which order a folder hands over what it holds.
enum class WalkOrder {
    // Its own files first, then its folders, each with all it holds: a copy
    // that shares the files among workers then meets a folder's large files
    // early, not as the last job of one worker. Each listing is read twice.
    FilesFirst,
    // As the listing gives them, a folder entered where it is met: each
    // listing is read once, for visitors to whom the order is all one.
    AsListed,
};

class FolderWalk {
public:
    // Walks root depth first, in the order given. Returns 0, or errno when
    // root itself cannot be opened as a folder (ENOTDIR when it is no folder).
    [[nodiscard]] static int Walk(const std::string& root, FolderVisitor& visitor,
                                  WalkOrder order = WalkOrder::FilesFirst);
    // Identity and metadata of the folder at path (following a link), or errno.
    [[nodiscard]] static int StatusOf(const std::string& path, FolderStatus& status);
    // True when path names a folder (following a link).
    static bool IsFolder(const std::string& path);
};

} // namespace Platform_ns
