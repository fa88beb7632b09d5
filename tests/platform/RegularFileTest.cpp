// Files read as data are regular files: a named pipe, a device or a folder is
// refused at once instead of waited on.
#include "platform/RegularFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using Platform_ns::RegularFile;
using TestSupport::TempFolder;

TEST(RegularFileTest, OnlyRegularFilesOpen) {
    TempFolder folder;
    folder.WriteFile("list.txt", "abc");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.Path() / "dir");
    struct Case {
        const char* name;
        std::string path;
        int error; // 0: opens
    } cases[] = {
        {"regular file", folder / "list.txt", 0},
        {"named pipe without a writer", folder / "pipe", EINVAL},
        {"device", "/dev/null", EINVAL},
        {"folder", folder / "dir", EISDIR},
        {"missing", folder / "none.txt", ENOENT},
    };
    for (const Case& c : cases) {
        // Cleared so that a code left by an earlier case cannot pass for this one's.
        errno = 0;
        // The pipe has no writer, so a plain blocking open for reading would wait here and hang
        // the test; the refusal has to come back at once, as EINVAL.
        std::FILE* stream = RegularFile::OpenForReading(c.path);
        if (c.error == 0) {
            ASSERT_NE(stream, nullptr) << c.name;
            // One byte more than is read: the fourth stays zero and ends the string that is
            // compared with "abc" below.
            char bytes[4] = {};
            EXPECT_EQ(std::fread(bytes, 1, 3, stream), 3u) << c.name;
            EXPECT_EQ(std::string(bytes), "abc") << c.name;
            std::fclose(stream);
        } else {
            // A refusal shows twice, as a null stream and as the reason in errno, so there is
            // nothing to close here.
            EXPECT_EQ(stream, nullptr) << c.name;
            EXPECT_EQ(errno, c.error) << c.name;
        }
    }
}

} // namespace
