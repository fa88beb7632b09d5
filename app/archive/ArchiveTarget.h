#pragma once
// Whether an archive's target would take the place of something it is to
// hold. The archive is renamed over its target when complete, so a target that
// is one of the listed files would be replaced by an archive that leaves it
// out, and a target inside a listed folder would be met by the folder's walk.
// Both are refused before anything is written.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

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
    using Identity = std::pair<dev_t, ino_t>;

    // The target's identity where it exists already: compared by device and
    // inode, a hard link and another spelling of the same path are caught.
    bool exists_ = false;
    Identity identity_{};
    // The identities of the target's folder and of every folder above it, up
    // the target's resolved path: a listed folder among them holds the
    // target, however the folder was reached (a link, a bind mount).
    std::vector<Identity> folders_;
};

} // namespace App_ns
