// Files read as data are regular files: a named pipe, a device or a folder is
// refused at once instead of waited on.
#include "platform/files/RegularFile.h"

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

// A path and what the step on it must give: 0 when it succeeds, else errno.
struct PathCase {
    const char* name;
    std::string path;
    int error;
};

TEST(RegularFileTest, OnlyRegularFilesOpen) {
    TempFolder folder;
    folder.WriteFile("list.txt", "abc");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.Path() / "dir");
    const PathCase cases[] = {
        {"regular file", folder / "list.txt", 0},
        {"named pipe without a writer", folder / "pipe", EINVAL},
        {"device", "/dev/null", EINVAL},
        {"folder", folder / "dir", EISDIR},
        {"missing", folder / "none.txt", ENOENT},
    };
    for (const PathCase& c : cases) {
        errno = 0;
        std::FILE* stream = RegularFile::OpenForReading(c.path);
        if (c.error == 0) {
            ASSERT_NE(stream, nullptr) << c.name;
            char bytes[4] = {};
            EXPECT_EQ(std::fread(bytes, 1, 3, stream), 3u) << c.name;
            EXPECT_EQ(std::string(bytes), "abc") << c.name;
            std::fclose(stream);
        } else {
            EXPECT_EQ(stream, nullptr) << c.name;
            EXPECT_EQ(errno, c.error) << c.name;
        }
    }
}

// Files written as data: created or emptied; a folder or a missing folder
// is refused with the reason the system gave, and nothing is left behind.
TEST(RegularFileTest, WritingCreatesOrEmptiesARegularFile) {
    TempFolder folder;
    folder.WriteFile("old.txt", "previous content");
    std::filesystem::create_directory(folder.Path() / "dir");
    const PathCase cases[] = {
        {"new file", folder / "new.txt", 0},
        {"existing file", folder / "old.txt", 0},
        {"folder", folder / "dir", EISDIR},
        {"missing folder", folder / "none/a.txt", ENOENT},
        {"below a file", folder / "old.txt/a.txt", ENOTDIR},
    };
    for (const PathCase& c : cases) {
        errno = 0;
        std::FILE* stream = RegularFile::OpenForWriting(c.path);
        if (c.error == 0) {
            ASSERT_NE(stream, nullptr) << c.name;
            EXPECT_EQ(std::fwrite("new", 1, 3, stream), 3u) << c.name;
            EXPECT_EQ(std::fclose(stream), 0) << c.name;
            EXPECT_EQ(TempFolder::ReadFile(c.path), "new") << c.name;
        } else {
            EXPECT_EQ(stream, nullptr) << c.name;
            EXPECT_EQ(errno, c.error) << c.name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "dir"));
}

TEST(RegularFileTest, RemovingTakesFilesAndRefusesFolders) {
    TempFolder folder;
    folder.WriteFile("a.txt", "a");
    std::filesystem::create_directory(folder.Path() / "dir");
    const PathCase cases[] = {
        {"file", folder / "a.txt", 0},
        {"missing", folder / "a.txt", ENOENT},
        {"folder", folder / "dir", EISDIR},
    };
    for (const PathCase& c : cases) {
        errno = 0;
        bool removed = RegularFile::Remove(c.path);
        EXPECT_EQ(removed, c.error == 0) << c.name;
        EXPECT_EQ(removed ? 0 : errno, c.error) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "dir"));
}

} // namespace
