#pragma once
// Whether an archive's target would take the place of something it is to
// hold. The archive is renamed over its target when complete, so a target that
// is one of the listed files would be replaced by an archive that leaves it
// out, and a target inside a listed folder would be met by the folder's walk.
// Both are refused before anything is written.
#include <string>
#include <sys/types.h>

namespace App_ns {

class ArchiveTarget {
public:
    enum class Overlap {
        None,
        Same,   // the target is the listed file itself (or a hard link to it)
        Inside, // the target lies in the listed folder or below it
    };

    // target is a path in UTF-8, as the archive will be written.
    explicit ArchiveTarget(const std::string& target);

    // How the target meets the listed source at path (followed where it is a
    // link, as the archive follows a listed link).
    Overlap OverlapWith(const std::string& source) const;

private:
    bool IsBelow(const std::string& folder) const;

    // The target's identity where it exists already: compared by device and
    // inode, a hard link and another spelling of the same path are caught.
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // The target's folder with its links resolved, empty when it cannot be;
    // a new target inside a listed folder is found by its path.
    std::string folder_;
};

} // namespace App_ns
