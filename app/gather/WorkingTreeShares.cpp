#include "app/gather/WorkingTreeShares.h"

#include <git2.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace App_ns {

namespace {

// Deeper than this a folder is not cut: its shares would be tiny anyway.
constexpr int kDeepestCut = 8;

// The first name of a relative path.
std::string_view NameOf(std::string_view relative) {
    return relative.substr(0, relative.find('/'));
}

struct ListingCloser {
    void operator()(DIR* listing) const { closedir(listing); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

// The names directly in a folder of the working tree (prefix is its path below
// the top with a '/' after it, empty for the top), each weighing the number of
// index entries at or below it, plus one for the name itself.
class FolderNames {
public:
    FolderNames(const std::vector<std::string_view>& tracked, std::string topFolder)
        : tracked_(tracked), topFolder_(std::move(topFolder)) {}

    std::map<std::string, std::size_t> Of(const std::string& prefix) const {
        std::map<std::string, std::size_t> weights;
        // The paths below prefix are side by side, those below one name too.
        auto path = std::lower_bound(tracked_.begin(), tracked_.end(), prefix);
        while (path != tracked_.end() && path->starts_with(prefix)) {
            const std::string_view name = NameOf(path->substr(prefix.size()));
            std::size_t count = 0;
            for (; path != tracked_.end() && path->starts_with(prefix) &&
                   NameOf(path->substr(prefix.size())) == name;
                 ++path)
                ++count;
            weights[prefix + std::string(name)] += count;
        }
        const bool listed = ListOnDisk(prefix, weights);
        for (auto& [name, weight] : weights)
            ++weight;
        return listed ? weights : std::map<std::string, std::size_t>{};
    }

    // Whether the index tracks files below path: only such a folder is cut.
    bool HoldsTrackedFiles(const std::string& path) const {
        const std::string below = path + '/';
        const auto first = std::lower_bound(tracked_.begin(), tracked_.end(), below);
        return first != tracked_.end() && first->starts_with(below);
    }

private:
    // Adds the names on disk; false when the folder cannot be listed (a link
    // or a file in its place, say) or holds a repository of its own, and must
    // then stay whole.
    bool ListOnDisk(const std::string& prefix, std::map<std::string, std::size_t>& weights) const {
        // Without the '/' that ends prefix: after one, even O_NOFOLLOW follows a link.
        std::string path = topFolder_;
        if (!prefix.empty())
            path += '/' + prefix.substr(0, prefix.size() - 1);
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        Listing listing(fdopendir(fd));
        if (!listing) {
            close(fd);
            return false;
        }
        while (const dirent* entry = readdir(listing.get())) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (std::strcmp(name, ".git") == 0) {
                if (!prefix.empty())
                    return false;
                continue;
            }
            weights.try_emplace(prefix + name, 0);
        }
        return true;
    }

    const std::vector<std::string_view>& tracked_;
    std::string topFolder_;
};

// The paths the index tracks, sorted as the shares are cut.
std::vector<std::string_view> TrackedPaths(git_index* index) {
    std::vector<std::string_view> paths;
    const std::size_t count = git_index_entrycount(index);
    paths.reserve(count);
    for (std::size_t at = 0; at < count; ++at)
        paths.emplace_back(git_index_get_byindex(index, at)->path);
    // The index keeps them in this order already, unless it ignores case.
    if (!std::is_sorted(paths.begin(), paths.end()))
        std::sort(paths.begin(), paths.end());
    return paths;
}

// Replaces each name heavier than a share by the names inside it, where it
// can be cut, until every name is light enough or too deep.
std::map<std::string, std::size_t> CutHeavyFolders(const FolderNames& names,
                                                   std::map<std::string, std::size_t> weights,
                                                   std::size_t share) {
    for (int depth = 0; depth < kDeepestCut; ++depth) {
        std::map<std::string, std::size_t> cut;
        bool changed = false;
        for (auto& [name, weight] : weights) {
            std::map<std::string, std::size_t> inside;
            if (weight > share && names.HoldsTrackedFiles(name))
                inside = names.Of(name + '/');
            if (inside.empty()) {
                cut.emplace(name, weight);
                continue;
            }
            cut.merge(inside);
            changed = true;
        }
        weights = std::move(cut);
        if (!changed)
            break;
    }
    return weights;
}

} // namespace

std::vector<WorkingTreeShares::Share>
WorkingTreeShares::Of(git_index* index, const std::string& topFolder, std::size_t wanted) {
    if ((git_index_caps(index) & GIT_INDEX_CAPABILITY_IGNORE_CASE) != 0)
        return {Share()};
    const std::vector<std::string_view> tracked = TrackedPaths(index);
    const FolderNames names(tracked, topFolder);
    std::size_t total = 0;
    std::map<std::string, std::size_t> weights = names.Of(std::string());
    for (const auto& [name, weight] : weights)
        total += weight;
    const std::size_t share = std::max<std::size_t>(1, total / std::max<std::size_t>(1, wanted));
    weights = CutHeavyFolders(names, std::move(weights), share);
    // A share takes names while they fit; a name heavier than a share (one
    // that could not be cut) is a share of its own.
    std::vector<Share> shares;
    std::size_t filled = 0;
    for (const auto& [name, weight] : weights) {
        if (shares.empty() || filled + weight > share) {
            shares.emplace_back();
            filled = 0;
        }
        shares.back().push_back(name);
        filled += weight;
    }
    if (shares.empty())
        shares.emplace_back();
    return shares;
}

} // namespace App_ns
