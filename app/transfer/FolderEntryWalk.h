#pragma once
// The walk of one folder entry during a copy or move: makes each folder at the
// destination as it is reached (so that empty ones come too), hands each file
// and link on to the sink (or does it at once without one) and reports what it
// passes over: FIFOs, sockets and devices, folders it cannot read, and the
// output folder when it lies inside the entry. It works through the
// FolderEntryTarget it is given.
#include "app/transfer/FolderEntryTarget.h"
#include "app/transfer/FolderFile.h"
#include "platform/files/FolderWalk.h"

#include <memory>
#include <string>
#include <vector>

namespace App_ns {

class FolderEntryWalk : public Platform_ns::FolderVisitor {
public:
    FolderEntryWalk(FolderEntryTarget& target, std::shared_ptr<const FolderRoot> root,
                    std::string source, std::vector<std::string> components,
                    Platform_ns::FolderCursor& cursor, FolderFileSink* sink);

    // Walks the folder; returns errno when it cannot be opened at all.
    int Run();

    bool FolderOpened(const std::string& relative, const Platform_ns::FolderStatus& status,
                      int folder) override;
    void FolderLeft(const std::string& relative, const Platform_ns::FolderStatus& status) override;
    void Found(const Platform_ns::WalkItem& item) override;
    void Unreadable(const std::string& relative, int error) override;
    bool Stopped() const override;

private:
    // The name of the folder at relative in its parent: the entry's path for the root.
    std::string NameOf(const std::string& relative) const;
    std::vector<std::string> DestinationOf(const std::string& relative) const;

    FolderEntryTarget& target_;
    std::shared_ptr<const FolderRoot> root_;
    std::string source_;
    std::vector<std::string> components_;
    Platform_ns::FolderCursor& cursor_;
    FolderFileSink* sink_;
    std::vector<std::shared_ptr<FolderNode>> open_; // the folders being listed
};

} // namespace App_ns
