// Which tracked files the status check lets pass as unchanged: only those
// whose status is exactly what the index recorded, looked at without
// following a link, and not written in the moment the index was.
#include "app/gather/IndexStatCheck.h"

#include "TestRepository.h"
#include "platform/files/FolderHandle.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <git2.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using App_ns::IndexStatCheck;
using AppTest::TestRepository;
using TestSupport::TempFolder;

namespace {

using Names = std::vector<std::string>;

// Each file's time, an hour and more ago, so that the index written now is
// surely later than every file; b.txt is the latest of them.
const std::pair<const char*, int> kFiles[] = {
    {"a.txt", 3600}, {"dir/c.txt", 3400}, {"dir/deep/d.txt", 3300}, {"b.txt", 3000}};

timespec SecondsAgo(int seconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return {now.tv_sec - seconds, 0};
}

void SetModified(const std::string& path, timespec when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

timespec ModifiedOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mtim;
}

struct StatCase {
    const char* name;
    std::function<void(const std::string& top)> change;
    Names doubtful;
};

const StatCase kCases[] = {
    {"nothing changed", [](const std::string&) {}, {}},
    {"a file grown",
     [](const std::string& top) {
         TempFolder::WriteAt(top + "/a.txt", "a.txt, and more\n");
         SetModified(top + "/a.txt", SecondsAgo(3600));
     },
     {"a.txt"}},
    {"a file made executable",
     [](const std::string& top) { ASSERT_EQ(chmod((top + "/a.txt").c_str(), 0755), 0); },
     {"a.txt"}},
    {"a file replaced by a link to itself elsewhere",
     [](const std::string& top) {
         std::filesystem::rename(top + "/a.txt", top + "/moved.txt");
         std::filesystem::create_symlink("moved.txt", top + "/a.txt");
     },
     {"a.txt"}},
    {"a folder replaced by a link to itself elsewhere",
     [](const std::string& top) {
         std::filesystem::rename(top + "/dir", top + "/real");
         std::filesystem::create_symlink("real", top + "/dir");
     },
     {"dir/c.txt", "dir/deep/d.txt"}},
    {"a file removed",
     [](const std::string& top) { std::filesystem::remove(top + "/dir/c.txt"); },
     {"dir/c.txt"}},
    {"a file replaced by a folder",
     [](const std::string& top) {
         std::filesystem::remove(top + "/b.txt");
         std::filesystem::create_directory(top + "/b.txt");
     },
     {"b.txt"}},
    // Written in the index's own moment, a file may have changed again
    // without its time showing it: only its content can tell.
    {"the index written when the latest file was",
     [](const std::string& top) { SetModified(top + "/.git/index", ModifiedOf(top + "/b.txt")); },
     {"b.txt"}},
};

struct IndexHolder {
    git_repository* repository = nullptr;
    git_index* index = nullptr;
    ~IndexHolder() {
        git_index_free(index);
        git_repository_free(repository);
    }
};

TEST(IndexStatCheck, DoubtsEveryFileWhoseStatusDiffers) {
    for (const StatCase& row : kCases) {
        SCOPED_TRACE(row.name);
        TempFolder root;
        TestRepository repository(root / "repo");
        const std::string top = repository.Top();
        for (const auto& [name, age] : kFiles) {
            repository.Write(name, std::string(name) + "\n");
            SetModified(top + '/' + name, SecondsAgo(age));
        }
        repository.StageAll();
        row.change(top);

        IndexHolder held;
        ASSERT_EQ(git_repository_open(&held.repository, top.c_str()), 0);
        ASSERT_EQ(git_repository_index(&held.index, held.repository), 0);
        Platform_ns::FolderHandle topFolder;
        ASSERT_EQ(topFolder.Open(top), 0);
        IndexStatCheck check(held.index, topFolder);
        ASSERT_EQ(check.Size(), std::size(kFiles));
        // Looked at in two ranges, as two threads would.
        Names doubtful = check.Doubtful(0, 2);
        const Names rest = check.Doubtful(2, check.Size());
        doubtful.insert(doubtful.end(), rest.begin(), rest.end());

        EXPECT_EQ(doubtful, row.doubtful);
        for (const auto& [name, age] : kFiles) {
            const bool doubted =
                std::find(row.doubtful.begin(), row.doubtful.end(), name) != row.doubtful.end();
            EXPECT_EQ(check.FoundUnchanged(name), !doubted) << name;
        }
        EXPECT_FALSE(check.FoundUnchanged("not-tracked.txt"));
    }
}

} // namespace
