/*
 * Builds and reads a chain of nested folders by descriptor, so that the calls below root take one
 * name each. The constructor fixes the names; Make and Read both walk them through EnterAll, open
 * the file in the bottom folder it returns, and close that folder.
 */
#include "support/DeepTree.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Enters each folder of names below root in turn; returns the bottom one's
// descriptor or -1. make makes the missing ones.
int EnterAll(const std::string& root, const std::vector<std::string>& names, bool make) {
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        if (folder < 0)
            return -1;
        // The result is not needed: a folder that already exists is fine, and where there is none
        // the openat below fails.
        if (make)
            mkdirat(folder, name.c_str(), 0755);
        int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Closing the parent at each step keeps at most two of these descriptors open, however
        // deep the tree is.
        close(folder);
        folder = next;
    }
    return folder;
}

} // namespace

DeepTree::DeepTree(int levels, std::size_t nameLength) {
    for (int level = 0; level < levels; ++level) {
        std::string name = "level";
        name += std::to_string(level);
        name += '-';
        // Pads but never cuts, so the level number survives: level 3 with nameLength 10 gives
        // "level3-xxx", with nameLength 4 it stays "level3-".
        name.resize(std::max(nameLength, name.size()), 'x');
        names_.push_back(name);
    }
}

std::size_t DeepTree::PathLength(const std::string& root, const std::string& file) const {
    // One separator stands before the file and one before each folder: root "/t", two names of 10
    // bytes and file "f" give 2 + 1 + 1 + 2 * 11 = 26.
    std::size_t length = root.size() + 1 + file.size();
    for (const std::string& name : names_)
        length += name.size() + 1;
    return length;
}

bool DeepTree::Make(const std::string& root, const std::string& file,
                    const std::string& bytes) const {
    int folder = EnterAll(root, names_, true);
    if (folder < 0)
        return false;
    int out = openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    close(folder);
    if (out < 0)
        return false;
    bool written = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close comes first so that it runs after a short write too; an error it reports also makes
    // the result false.
    return close(out) == 0 && written;
}

std::optional<std::string> DeepTree::Read(const std::string& root, const std::string& file) const {
    int folder = EnterAll(root, names_, false);
    if (folder < 0)
        return std::nullopt;
    int in = openat(folder, file.c_str(), O_RDONLY | O_CLOEXEC);
    close(folder);
    if (in < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    close(in);
    return bytes;
}

bool DeepTree::TopExists(const std::string& root) const {
    struct stat status {};
    return !names_.empty() && lstat((root + "/" + names_.front()).c_str(), &status) == 0;
}

} // namespace TestSupport
