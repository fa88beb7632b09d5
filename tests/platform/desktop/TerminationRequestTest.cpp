// A program asked to end (SIGTERM at a logout) drops the file it is copying
// at the next chunk, leaving neither the file nor its temporary behind.
#include "platform/desktop/TerminationRequest.h"

#include "platform/files/FileSystem.h"
#include "platform/files/FolderHandle.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using Platform_ns::FileSystem;
using Platform_ns::FolderHandle;
using Platform_ns::TerminationRequest;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// The child's answer, as its exit code.
enum Answer { kCancelled = 0, kNotCaught = 10, kCopied = 11, kOtherError = 12, kNoFolder = 13 };

// Runs in the forked child. The signal is raised before the copy begins, so the result does not
// hang on timing: the request is already standing when CopyInto starts.
int CopyAfterTheRequest(const std::string& source, const std::string& out, bool fastPaths) {
    TerminationRequest::Install();
    // With a handler installed, raise returns after the handler has run, so the request can be
    // asked for on the next line.
    raise(SIGTERM);
    if (!TerminationRequest::Requested())
        return kNotCaught;
    FileSystem::EnableFastPaths(fastPaths);
    FolderHandle folder;
    if (folder.Open(out) != 0)
        return kNoFolder;
    int error = folder.CopyInto(source, "big.bin").error;
    return error == ECANCELED ? kCancelled : error == 0 ? kCopied : kOtherError;
}

TEST(TerminationRequestTest, ACopyInProgressIsDroppedWhole) {
    for (bool fastPaths : {true, false}) {
        TempFolder root;
        std::string out = root / "out";
        fs::create_directories(out);
        // 3 MiB of data, so the file is not dropped merely for being empty.
        root.WriteFile("big.bin", std::string(3 << 20, 'x'));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which skips the destructors and exit handlers it
        // inherited from the test program.
        if (child == 0)
            _exit(CopyAfterTheRequest(root / "big.bin", out, fastPaths));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Were SIGTERM left at its default action, the child would die by the signal and WIFEXITED
        // would be false.
        ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the program unhandled";
        EXPECT_EQ(WEXITSTATUS(status), kCancelled) << (fastPaths ? "fast paths" : "fallbacks");
        // The folder was empty before the fork, so any entry now is the copy's.
        EXPECT_TRUE(fs::is_empty(out)) << "something was left in the output folder";
    }
}

} // namespace
