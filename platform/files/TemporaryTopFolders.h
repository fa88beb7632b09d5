#pragma once
// The folders a copy makes directly in the output folder, built under
// temporary names and given their own names once the run is over. A name in
// the output folder then holds nothing or the whole tree the run copied
// there: a kill leaves only the temporary, journaled (TemporaryJournal) as a
// folder that goes with all it holds, and the next run removes it. Nothing in
// such a folder can be replaced, nor seen under its final name before the
// whole tree is, so its files are created under their own names at once,
// without the unnamed file, link or claim that each file costs elsewhere.
//
// Where the name is taken by the time the run is over (another program made
// it meanwhile), what was built is moved into the folder there, file by file,
// never replacing anything.
//
// The workers of a run share one object; every call may come from any thread.
#include "platform/files/FolderHandle.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform_ns {

struct WriteRules;

class TemporaryTopFolders {
public:
    // The key under which the output folder's disk files a name: the name
    // itself, or its case folded where the disk ignores case.
    using KeyOf = std::function<std::string(const std::string&)>;

    // output and rules outlive this object.
    TemporaryTopFolders(const FolderHandle& output, const WriteRules& rules, KeyOf keyOf);
    ~TemporaryTopFolders();
    TemporaryTopFolders(const TemporaryTopFolders&) = delete;
    TemporaryTopFolders& operator=(const TemporaryTopFolders&) = delete;

    // Enters name in the output folder as FolderHandle::EnterChild does. Where
    // nothing has the name and make is set, the folder is made under a
    // temporary name, once for the run: every later call for the name enters
    // the same. built then says that the folder entered is one of these;
    // whatever is in it was put there by this run.
    [[nodiscard]] int Enter(const std::string& name, bool make, FolderHandle& child, bool& built);
    // The name under which the folder name is in the output folder now.
    std::string NameOnDisk(const std::string& name) const;

    struct Failure {
        std::string path; // below the output folder, '/' between names
        int error = 0;
    };
    // Gives every folder built its own name, once no worker writes any more.
    // What could not get there (the name taken, and a file of the same name
    // in the folder there) is removed and named in the answer, one file at a
    // time.
    std::vector<Failure> Finish();

private:
    struct Built {
        std::string name;
        std::string temporary;
    };
    void MergeInto(const FolderHandle& into, int from, const std::string& path,
                   std::vector<Failure>& failures) const;

    const FolderHandle& output_;
    const WriteRules& rules_;
    KeyOf keyOf_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Built> built_; // by key; guarded by mutex_
};

} // namespace Platform_ns
