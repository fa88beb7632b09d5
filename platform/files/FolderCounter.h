#pragma once
// Counts what the walk of a folder finds: the files and links a copy or an
// archive will handle and the bytes they hold, and the room the tree takes
// on its disk. What cannot be read counts as nothing.
#include "platform/files/FolderWalk.h"

#include <atomic>
#include <cstdint>

namespace Platform_ns {

struct FolderCount {
    std::int64_t files = 0;    // files and links; neither folders nor anything else
    std::int64_t bytes = 0;    // the files' contents
    std::int64_t ownBytes = 0; // the size of every item that is no folder, links as themselves
};

class FolderCounter : public FolderVisitor {
public:
    // Ends early when stop is set. A folder that is passOver (the folder a
    // copy writes into, met below its source) is not counted.
    explicit FolderCounter(const std::atomic<bool>& stop, const FolderStatus* passOver = nullptr)
        : stop_(stop), passOver_(passOver) {}

    bool FolderEntered(const std::string& relative, const FolderStatus& status) override;
    void FolderLeft(const std::string& relative, const FolderStatus& status) override;
    void Found(const WalkItem& item) override;
    void Unreadable(const std::string& relative, int error) override;
    bool Stopped() const override;

    const FolderCount& Count() const { return count_; }

    // Walks root and returns what it holds.
    static FolderCount Of(const std::string& root, const std::atomic<bool>& stop,
                          const FolderStatus* passOver = nullptr);
    // The files (links included) below path when it names a folder itself,
    // never a link to one; -1 when it does not.
    static std::int64_t FilesInFolder(const std::string& path);

private:
    const std::atomic<bool>& stop_;
    const FolderStatus* passOver_;
    FolderCount count_;
};

} // namespace Platform_ns
