#include "app/gather/WorkingTreeLook.h"

#include "platform/files/FileDescriptor.h"
#include "platform/files/FolderCursor.h"
#include "platform/files/FolderListing.h"
#include "platform/files/NameAt.h"

#include <git2.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace App_ns {

namespace {

// A name in a folder and what the listing says it is.
struct Listed {
    std::string name;
    unsigned char type;
};

// The names a folder holds, "." and ".." left out; false when it cannot be
// listed to the end.
bool ListFolder(int fd, std::vector<Listed>& names) {
    Platform_ns::FolderListing listing(fd);
    int error = 0;
    while (const dirent64* entry = listing.Next(error)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.push_back({name, entry->d_type});
    }
    return error == 0;
}

bool HoldsRepository(const std::vector<Listed>& names) {
    for (const Listed& listed : names)
        if (listed.name == ".git")
            return true;
    return false;
}

} // namespace

// One share's walk: what it asks for, and the entries it met on the way.
class WorkingTreeLook::ShareWalk {
public:
    ShareWalk(WorkingTreeLook& look, git_repository* repository)
        : look_(look), check_(look.check_), repository_(repository), folders_(look.topFolder_) {}

    void WholeTree() {
        const int top =
            openat(look_.topFolder_.NativeHandle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!Walk(top, std::string(), true))
            found_.toAsk.assign(1, std::string()); // the whole tree
        AskUnmet(0, check_.Size());
    }

    void SharePath(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        // The share's paths lie mostly in the same few folders.
        const std::vector<std::string> names = IndexStatCheck::NamesOf(path);
        if (folders_.Enter(names, names.size() - 1, false) == 0)
            Name(folders_.Current().NativeHandle(), prefix, Listed{name, DT_UNKNOWN});
        else
            AskWhole(path);
        const std::size_t exact = check_.Find(path);
        if (exact < check_.Size())
            AskUnmet(exact, exact + 1);
        const auto [first, last] = check_.Below(path + '/');
        AskUnmet(first, last);
    }

    Found Result() { return std::move(found_); }

private:
    // Looks at every name in the folder open as fd, which it takes; false when
    // the folder could not be listed.
    bool Walk(int fd, const std::string& prefix, bool top) {
        Platform_ns::FileDescriptor folder(fd);
        std::vector<Listed> names;
        // The listing takes a descriptor of its own.
        const int listing = folder.IsOpen() ? dup(fd) : -1;
        if (listing < 0 || !ListFolder(listing, names))
            return false;
        // A repository of its own inside the tree is libgit2's to weigh.
        if (!top && HoldsRepository(names)) {
            AskWhole(prefix.substr(0, prefix.size() - 1));
            return true;
        }
        for (const Listed& listed : names)
            if (listed.name != ".git")
                Name(folder.Get(), prefix, listed);
        return true;
    }

    void Name(int folder, const std::string& prefix, Listed listed) {
        const std::string path = prefix + listed.name;
        if (listed.type == DT_UNKNOWN)
            listed.type = Platform_ns::ListedTypeAt(folder, listed.name.c_str());
        const std::size_t exact = check_.Find(path);
        if (listed.type == DT_DIR)
            return Folder(folder, path, listed.name, exact);
        if (exact >= check_.Size())
            return Untracked(path, listed.type);
        const bool unchanged = check_.UnchangedIn(exact, folder, listed.name.c_str());
        Meet(exact, path);
        if (!unchanged)
            Ask(path);
    }

    void Folder(int folder, const std::string& path, const std::string& name, std::size_t exact) {
        if (exact < check_.Size()) {
            // A submodule, or a tracked file become a folder.
            Meet(exact, path);
            return AskWhole(path);
        }
        const auto [first, last] = check_.Below(path + '/');
        if (first == last)
            return Ask(path); // untracked, ignored, or a repository of its own
        const int child =
            openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || !Walk(child, path + '/', false))
            AskWhole(path);
    }

    // Marks every entry of path met: a conflict holds it more than once.
    void Meet(std::size_t entry, const std::string& path) {
        for (; entry < check_.Size() && check_.PathAt(entry) == path; ++entry)
            look_.met_[entry] = 1;
    }

    void Ask(const std::string& path) { found_.toAsk.push_back(path); }

    // A name the index does not hold, unless an ignore rule leaves it out.
    // What is neither a plain file nor a link (a pipe, say) is libgit2's to
    // weigh, as is a name whose rules cannot be read.
    void Untracked(const std::string& path, unsigned char type) {
        int ignored = 0;
        if ((type != DT_REG && type != DT_LNK) ||
            git_ignore_path_is_ignored(&ignored, repository_, path.c_str()) < 0)
            return Ask(path);
        if (ignored == 0)
            found_.untracked.push_back(path);
    }

    // Asks for path with all it holds: the entries below need no asking of their own.
    void AskWhole(const std::string& path) {
        Ask(path);
        const auto [first, last] = check_.Below(path + '/');
        for (std::size_t entry = first; entry < last; ++entry)
            look_.met_[entry] = 1;
    }

    void AskUnmet(std::size_t first, std::size_t last) {
        for (std::size_t entry = first; entry < last; ++entry) {
            if (look_.met_[entry] != 0)
                continue;
            const std::string path(check_.PathAt(entry));
            Meet(entry, path);
            Ask(path);
        }
    }

    WorkingTreeLook& look_;
    IndexStatCheck& check_;
    git_repository* repository_;
    // The folders of the share's path looked at last, each entered without
    // following a link.
    Platform_ns::FolderCursor folders_;
    Found found_;
};

WorkingTreeLook::WorkingTreeLook(IndexStatCheck& check, const Platform_ns::FolderHandle& topFolder)
    : check_(check), topFolder_(topFolder), met_(check.Size(), 0) {}

WorkingTreeLook::Found WorkingTreeLook::Walk(const WorkingTreeShares::Share& share,
                                             git_repository* repository) {
    ShareWalk walk(*this, repository);
    if (share.empty())
        walk.WholeTree();
    for (const std::string& path : share)
        walk.SharePath(path);
    return walk.Result();
}

} // namespace App_ns
