#pragma once
// "添加有改动的文件…" for folders without version control: every regular file
// below a folder whose modification time is later than a given moment, found
// with the program's own folder walk. The folders version control keeps for
// itself (.git, .svn, .hg) are passed over whole: their files change with
// every commit and are never what is delivered.
#include "platform/files/FolderWalk.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace App_ns {

class ChangedSince : public Platform_ns::FolderVisitor {
public:
    // stop, when set by another thread, ends the walk early.
    ChangedSince(std::string root, timespec since, const std::atomic<bool>& stop);

    // Walks the folder; 0, or errno when the folder itself cannot be opened.
    [[nodiscard]] int Walk();
    // Full paths (native bytes) of the files found, in the order of the walk.
    const std::vector<std::string>& Files() const { return files_; }
    // Files looked at so far; read by the UI thread while the walk runs.
    std::size_t Examined() const { return examined_; }
    // Folders below the root that could not be read.
    int Unreadable() const { return unreadable_; }

    static bool IsVersionControlFolder(const char* name);

    bool FolderEntered(const std::string& relative,
                       const Platform_ns::FolderStatus& status) override;
    void FolderLeft(const std::string& relative, const Platform_ns::FolderStatus& status) override;
    void Found(const Platform_ns::WalkItem& item) override;
    void Unreadable(const std::string& relative, int error) override;
    bool Stopped() const override { return stop_; }

private:
    std::string root_;
    std::string prefix_; // the root with one '/' after it
    timespec since_;
    const std::atomic<bool>& stop_;
    std::vector<std::string> files_;
    std::atomic<std::size_t> examined_{0};
    int unreadable_ = 0;
};

} // namespace App_ns
