/*
 * Builds new top folders under temporary names and moves them to their own names at the end of a
 * run. The methods meet in built_: Enter adds an entry for each folder it makes, NameOnDisk looks
 * entries up, and Finish renames the folders and empties the map. Where a rename fails, MergeInto
 * carries the contents over entry by entry, and FailAll reports a subtree that has nowhere to go.
 * Finish must follow the last write.
 */
#include "platform/files/TemporaryTopFolders.h"

#include "platform/files/FileDescriptor.h"
#include "platform/files/NameAt.h"
#include "platform/files/WholeFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace Platform_ns {

namespace {

std::string Below(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "/" + name;
}

// The list is complete before the caller acts on it, so moving entries out of the folder cannot
// disturb a listing in progress.
std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    (void)NamesInFolder(folder, names); // what cannot be listed cannot move either
    return names;
}

// Names every file below the folder open as from as failed with error.
void FailAll(int from, const std::string& path, int error,
             std::vector<TemporaryTopFolders::Failure>& failures) {
    for (const std::string& name : NamesIn(from)) {
        FileDescriptor folder(
            openat(from, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.IsOpen())
            FailAll(folder.Get(), Below(path, name), error, failures);
        else
            failures.push_back({Below(path, name), error});
    }
}

} // namespace

TemporaryTopFolders::TemporaryTopFolders(const FolderHandle& output, const WriteRules& rules,
                                         KeyOf keyOf)
    : output_(output), rules_(rules), keyOf_(std::move(keyOf)) {}

// A run that ends without Finish (an exception on its way out) leaves its
// folders to the journal's clean-up, as a kill does.
TemporaryTopFolders::~TemporaryTopFolders() = default;

// The lock is held from the lookup to the end, so two workers asking for the same new name cannot
// each make a temporary. The map is asked before the disk: later calls stay with the folder built
// here even if another program has since made the real name.
int TemporaryTopFolders::Enter(const std::string& name, bool make, FolderHandle& child,
                               bool& built) {
    built = false;
    const std::string key = keyOf_(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = built_.find(key);
    if (found == built_.end()) {
        const int error = output_.EnterChild(name, false, child);
        if (error != ENOENT || !make)
            return error;
        const int output = output_.NativeHandle();
        std::string temporary;
        // EEXIST from mkdirat makes MakeTemporary draw another name. On failure nothing enters the
        // map, so the next call for this name starts afresh.
        if (int failure = WholeFileWriter::MakeTemporary(
                output, rules_, temporary,
                [output](const std::string& candidate) {
                    return mkdirat(output, candidate.c_str(), 0777) == 0 ? 0 : errno;
                },
                true))
            return failure;
        // The first caller's spelling is kept: with a key that folds case, "Photos" and then
        // "photos" share one temporary, and Finish names it "Photos".
        found = built_.emplace(key, Built{name, temporary}).first;
    }
    built = true;
    return output_.EnterChild(found->second.temporary, false, child);
}

std::string TemporaryTopFolders::NameOnDisk(const std::string& name) const {
    const std::string key = keyOf_(name);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = built_.find(key);
    return found == built_.end() ? name : found->second.temporary;
}

std::vector<TemporaryTopFolders::Failure> TemporaryTopFolders::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Failure> failures;
    const int output = output_.NativeHandle();
    for (const auto& [key, built] : built_) {
        const int error = WholeFileWriter::RenameWithoutReplacing(
            output, built.temporary.c_str(), output, rules_, built.name.c_str());
        if (error == 0)
            continue;
        FileDescriptor from(
            openat(output, built.temporary.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        FolderHandle into;
        // Made if missing, so a rename that failed for some reason other than a taken name still
        // leads to a merge. If it cannot be entered, the files built are reported with that error,
        // not the rename's.
        const int entered = output_.EnterChild(built.name, true, into);
        if (from.IsOpen() && entered == 0)
            MergeInto(into, from.Get(), built.name, failures);
        else if (from.IsOpen())
            FailAll(from.Get(), built.name, entered, failures);
        else
            failures.push_back({built.name, error});
        (void)RemoveTree(output, built.temporary);
    }
    // From here NameOnDisk gives names back unchanged, and a second Finish finds nothing to do.
    built_.clear();
    return failures;
}

// Moves what the folder open as from holds into the folder into: folders are
// entered (made where missing), files and links renamed, never replacing
// anything. What cannot go stays in from, named in failures.
void TemporaryTopFolders::MergeInto(const FolderHandle& into, int from, const std::string& path,
                                    std::vector<Failure>& failures) const {
    for (const std::string& name : NamesIn(from)) {
        FileDescriptor folder(
            openat(from, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A link to a folder lands here too, since O_NOFOLLOW refuses it: it moves as a link, and
        // its target is not walked.
        if (!folder.IsOpen()) {
            if (int error = WholeFileWriter::RenameWithoutReplacing(
                    from, name.c_str(), into.NativeHandle(), rules_, name.c_str()))
                failures.push_back({Below(path, name), error});
            continue;
        }
        FolderHandle target;
        // If "a" was built with "b/c.txt" and "a/b" in the output is a file, entering "b" fails
        // and FailAll reports "a/b/c.txt".
        if (int error = into.EnterChild(name, true, target))
            FailAll(folder.Get(), Below(path, name), error, failures);
        else
            MergeInto(target, folder.Get(), Below(path, name), failures);
    }
}

} // namespace Platform_ns
