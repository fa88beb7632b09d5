#pragma once
// Records the folders the program hands to the desktop to open, instead of
// opening them, for as long as it lives; the opener before it comes back
// afterwards.
//
//     TestSupport::OpenedFolders folders;
//     Trigger(u"打开所在文件夹");
//     EXPECT_EQ(folders.opened, std::vector<std::string>{"/tmp/x"});
#include "platform/desktop/DesktopHandler.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

class OpenedFolders {
public:
    OpenedFolders()
        : previous_(Platform_ns::SetFolderOpener([this](const std::string& path) {
              opened.push_back(path);
              return pid_t(0);
          })) {}
    ~OpenedFolders() { Platform_ns::SetFolderOpener(previous_); }
    OpenedFolders(const OpenedFolders&) = delete;
    OpenedFolders& operator=(const OpenedFolders&) = delete;

    // The folders handed over, oldest first.
    std::vector<std::string> opened;

private:
    Platform_ns::FolderOpener previous_;
};

} // namespace TestSupport
