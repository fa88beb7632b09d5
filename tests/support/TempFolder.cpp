/*
 * Makes a uniquely named folder inside the test program's private root and removes it with its
 * contents when the object goes. Removal works through open folder descriptors, while the writing
 * and reading helpers use ordinary paths. The static helpers take a full path and need no
 * TempFolder.
 */
#include "support/TempFolder.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Removes name in parent and all it holds, one open folder at a time:
// std::filesystem builds each path whole, and a tree deeper than a path may
// be long would stay.
void RemoveAllAt(int parent, const char* name) {
    // Without flags this removes files and symbolic links themselves; it fails on a folder, which
    // then goes on to be opened and emptied. A name already gone counts as done.
    if (unlinkat(parent, name, 0) == 0 || errno == ENOENT)
        return;
    int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    // From here the listing owns the descriptor, so closedir closes it; only a failed fdopendir
    // leaves it to be closed by hand.
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        close(folder);
        return;
    }
    // The names are gathered before anything is removed, since deleting entries during readdir
    // leaves open which ones it still returns.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        std::string found = entry->d_name;
        if (found != "." && found != "..")
            names.push_back(found);
    }
    for (const std::string& found : names)
        RemoveAllAt(dirfd(listing), found.c_str());
    closedir(listing);
    unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

TempFolder::TempFolder() {
    std::string pattern = PrivateRoot() + "/t-XXXXXX";
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? made : PrivateRoot();
}

TempFolder::~TempFolder() {
    RemoveAll(path_.string());
}

void TempFolder::RemoveAll(const std::string& path) {
    RemoveAllAt(AT_FDCWD, path.c_str());
}

void TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::WriteAt(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing first flushes the buffer, so a write that fails only then still shows in the
    // stream's state.
    if (!out)
        ADD_FAILURE() << "could not write " << path;
}

std::string TempFolder::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> TempFolder::NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace TestSupport
