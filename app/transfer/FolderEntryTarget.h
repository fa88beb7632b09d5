#pragma once
// What a folder entry's walk asks of the copy or move it serves: whether a
// folder it meets is the output folder, the destination names it takes for
// the run, the files it does itself, the folders it is done with, and what it
// passes over. The walk sees no more of the command than this.
#include "app/transfer/FailureReason.h"
#include "app/transfer/FolderFile.h"
#include "platform/files/FolderCursor.h"
#include "platform/files/FolderWalk.h"

#include <memory>
#include <string>
#include <vector>

namespace App_ns {

class FolderEntryTarget {
public:
    // Whether the folder of status is the output folder itself.
    virtual bool IsOutputFolder(const Platform_ns::FolderStatus& status) const = 0;
    // Takes the destination of a folder the walk found (components below the
    // output folder) for the run: 0, or the reason it is passed over.
    virtual int ClaimFolderName(const std::vector<std::string>& components) = 0;
    // The same for a file or link the walk found.
    virtual int ClaimFolderFileName(const std::vector<std::string>& components) = 0;
    // Copies or moves one file or link found; cursor is the calling thread's own.
    virtual void TransferFolderFile(const FolderFile& file, Platform_ns::FolderCursor& cursor) = 0;
    // One thing the folder held is done; the last finishes the folder.
    virtual void ReleaseFolder(const std::shared_ptr<FolderNode>& folder,
                               Platform_ns::FolderCursor& cursor) = 0;
    // Records that what lies at relative below the entry's folder is passed over.
    virtual void FailBelow(const FolderRoot& root, const std::string& relative,
                           const FailureReason& reason) = 0;

protected:
    ~FolderEntryTarget() = default;
};

} // namespace App_ns
