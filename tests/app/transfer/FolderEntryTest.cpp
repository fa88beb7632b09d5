// Folder entries through FileTransfer: each tree shape copied and moved, the
// result compared with the source item by item (bytes, mode, times, link
// target), and what is passed over named with its reason.
#include "app/transfer/FileTransfer.h"

#include "app/transfer/FolderFileQueue.h"

#include "platform/text/Text.h"
#include "support/AsNobody.h"
#include "support/DeepTree.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using App_ns::FileTransfer;
using Base_ns::String_cl;
using TestSupport::kNobody;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;
using Kind = FileTransfer::Kind;
using Origin = FileTransfer::Origin;
using Failures = std::vector<std::pair<std::string, std::string>>; // display, reason

String_cl S(const std::string& bytes) {
    return String_cl(Platform_ns::Utf8ToUtf16(bytes));
}

// What the comparison looks at of one thing in a tree.
struct Item {
    char type = '?'; // f file, d folder, l link
    std::string bytes;
    unsigned mode = 0;
    long long mtime = 0;
    bool operator==(const Item&) const = default;
};
using Tree = std::map<std::string, Item>;

void PrintTo(const Item& item, std::ostream* out) {
    *out << item.type << " " << std::oct << item.mode << std::dec << " " << item.mtime << " ["
         << item.bytes << "]";
}

// The names in an open folder (which stays open).
std::vector<std::string> NamesAt(int folder) {
    std::vector<std::string> names;
    DIR* listing = fdopendir(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr)
        return names;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

std::string ReadAt(int folder, const std::string& name) {
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    if (fd >= 0)
        close(fd);
    return bytes;
}

std::string LinkTargetAt(int folder, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    ssize_t length = readlinkat(folder, name.c_str(), target.data(), target.size());
    target.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return target;
}

// Looks at name in parent through open folders, so that a tree of any depth
// can be described; a link's own time counts, as cp -a keeps it.
void Describe(int parent, const std::string& name, const std::string& relative, Tree& tree) {
    struct stat status {};
    ASSERT_EQ(fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0) << relative;
    Item item;
    item.mode = status.st_mode & 07777;
    item.mtime = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    if (S_ISLNK(status.st_mode)) {
        item = {'l', LinkTargetAt(parent, name), 0, item.mtime};
    } else if (S_ISDIR(status.st_mode)) {
        item.type = 'd';
        int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(folder, 0) << relative;
        for (const std::string& below : NamesAt(folder)) {
            std::string path = relative;
            path.append("/").append(below);
            Describe(folder, below, path, tree);
        }
        close(folder);
    } else if (S_ISREG(status.st_mode)) {
        item.type = 'f';
        item.bytes = ReadAt(parent, name);
    } else {
        item.type = 'p';
    }
    tree[relative] = item;
}

// Everything below root, root itself as "".
Tree Snapshot(const fs::path& root) {
    Tree tree;
    if (fs::exists(fs::symlink_status(root)))
        Describe(AT_FDCWD, root.string(), "", tree);
    return tree;
}

// The tree without the things at these paths and what lies below them.
Tree Without(Tree tree, const std::vector<std::string>& paths) {
    std::erase_if(tree, [&paths](const auto& item) {
        for (const std::string& path : paths) {
            if (item.first == path || item.first.starts_with(path + "/"))
                return true;
        }
        return false;
    });
    return tree;
}

// Gives name in parent, and everything below it first, a time of its own in
// the past, from second on.
void SetPastTimesAt(int parent, const std::string& name, long long& second) {
    int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        std::vector<std::string> names = NamesAt(folder);
        for (auto below = names.rbegin(); below != names.rend(); ++below)
            SetPastTimesAt(folder, *below, second);
        close(folder);
    }
    const timespec times[2] = {{second, 0}, {second, 123456789}};
    utimensat(parent, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    second += 1000;
}

// Gives every file, link and folder below root a time of its own in the
// past, the deepest first, so that a copy that forgets one shows.
void SetPastTimes(const fs::path& root) {
    long long second = 1500000000;
    SetPastTimesAt(AT_FDCWD, root.string(), second);
}

Failures TransferHere(Kind kind, const std::vector<FileTransfer::Entry>& entries,
                      const fs::path& base, const fs::path& out) {
    FileTransfer transfer(kind, S(base.string()), S(out.string()));
    transfer.Prepare(entries);
    Platform_ns::FolderCursor cursor = transfer.NewCursor();
    for (size_t index = 0; index < entries.size(); ++index)
        transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
    Failures failures;
    for (const FileTransfer::Failure& failure : transfer.Failures())
        failures.emplace_back(Platform_ns::Utf16ToUtf8(failure.displayText.Std()),
                              Platform_ns::Utf16ToUtf8(failure.reason.Text().Std()));
    return failures;
}

// A folder that cannot be read needs a user the mode applies to: as root the
// transfer runs as "nobody", who owns the tree, and its failures come back a
// line each.
Failures TransferAsNobody(Kind kind, const std::vector<FileTransfer::Entry>& entries,
                          const fs::path& base, const fs::path& out) {
    if (geteuid() != 0)
        return TransferHere(kind, entries, base, out);
    std::string lines = TestSupport::RunAsNobody([&] {
        std::string text;
        for (const auto& [display, reason] : TransferHere(kind, entries, base, out))
            text.append(display).append("\t").append(reason).append("\n");
        return text;
    });
    if (lines.starts_with("child "))
        return {{"child", lines}};
    Failures failures;
    for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = lines.substr(start, end - start);
        size_t tab = line.find('\t');
        failures.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return failures;
}

// Gives root and everything below it to user. The folder that holds root
// must already let the user pass: /tmp and /dev/shm do, and the tests' own
// folder is opened for that by the caller.
void OwnAllBy(const fs::path& root, uid_t user) {
    lchown(root.c_str(), user, user);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        lchown(entry.path().c_str(), user, user);
}

struct Shape {
    const char* name;
    std::function<void(const fs::path& proj)> make;
    // Below the listed folder: what is passed over, with the reason given.
    std::vector<std::pair<std::string, std::string>> passedOver = {};
    bool outputInside = false;                // the output folder is proj/Out
    std::vector<std::string> alsoListed = {}; // below the folder, listed after it
    bool asNobody = false;
};

void Write(const fs::path& path, const std::string& bytes, unsigned mode = 0644) {
    TempFolder::WriteAt(path.string(), bytes);
    chmod(path.c_str(), mode);
}

const Shape kShapes[] = {
    {"nested folders with modes",
     [](const fs::path& proj) {
         Write(proj / "top.txt", "top", 0600);
         Write(proj / "a/b/c/deep.sh", "#!/bin/sh\n", 0755);
         Write(proj / "a/b/mid.txt", "mid", 0640);
         chmod((proj / "a/b").c_str(), 0750);
     }},
    {"empty folders",
     [](const fs::path& proj) {
         fs::create_directories(proj / "empty");
         fs::create_directories(proj / "a/emptier");
         Write(proj / "a/x.txt", "x");
     }},
    {"hidden names",
     [](const fs::path& proj) {
         Write(proj / ".hidden", "h");
         Write(proj / ".git/config", "[core]");
     }},
    {"links inside are links",
     [](const fs::path& proj) {
         Write(proj / "target.txt", "t");
         fs::create_symlink("target.txt", proj / "relative");
         fs::create_symlink("/nowhere/at/all", proj / "dangling");
         fs::create_directory_symlink("/etc", proj / "outside");
     }},
    {"a FIFO is passed over",
     [](const fs::path& proj) {
         Write(proj / "kept.txt", "k");
         mkfifo((proj / "pipe").c_str(), 0644);
     },
     {{"pipe", "不是普通文件（管道、套接字或设备）"}}},
    {"a file and a folder below the folder listed too",
     [](const fs::path& proj) {
         Write(proj / "a/x.txt", "x");
         Write(proj / "a/b/y.txt", "y");
         Write(proj / "b.txt", "b");
     },
     {},
     false,
     {"a/b", "a/x.txt"}},
    {"a tree 40 folders deep with 120-byte names, deeper than a path reaches",
     [](const fs::path& proj) {
         const TestSupport::DeepTree deep(40, 120);
         ASSERT_GT(deep.PathLength(proj.string(), "bottom.txt"), size_t{PATH_MAX});
         ASSERT_TRUE(deep.Make(proj.string(), "bottom.txt", "at the bottom"));
         Write(proj / "top.txt", "at the top");
     }},
    {"the output folder inside the listed folder",
     [](const fs::path& proj) {
         Write(proj / "a/x.txt", "x");
         fs::create_directories(proj / "Out");
     },
     {{"Out", "是输出目录，未复制进自身"}},
     true},
    {"a folder that cannot be read",
     [](const fs::path& proj) {
         Write(proj / "open/x.txt", "x");
         Write(proj / "locked/secret.txt", "s");
         chmod((proj / "locked").c_str(), 0);
     },
     {{"locked", "权限不足"}},
     false,
     {},
     true},
};

// A folder in /dev/shm (a tmpfs), on another file system than the tests'
// folder; removed with what it holds.
class ShmFolder {
public:
    ShmFolder() {
        char pattern[] = "/dev/shm/plovane-folder-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~ShmFolder() {
        if (!path_.empty())
            TempFolder::RemoveAll(path_.string());
    }
    ShmFolder(const ShmFolder&) = delete;
    ShmFolder& operator=(const ShmFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// How a tree goes: copied; moved into a destination folder that exists (so
// that one rename cannot take it: merged file by file); moved to another file
// system.
enum class Way { Copy, MoveIntoExisting, MoveAcross };

class FolderEntryTest : public testing::TestWithParam<Way> {};

TEST_P(FolderEntryTest, EachTreeShapeArrivesWhole) {
    const Way way = GetParam();
    const Kind kind = way == Way::Copy ? Kind::Copy : Kind::Move;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        TempFolder tree;
        ShmFolder shm;
        if (way == Way::MoveAcross && shm.Path().empty())
            GTEST_SKIP() << "no folder can be made in /dev/shm";
        fs::path sources = way == Way::MoveAcross ? shm.Path() : tree.Path() / "src";
        fs::path proj = sources / "proj";
        fs::create_directories(proj);
        shape.make(proj);
        fs::path out = shape.outputInside ? proj / "Out" : tree.Path() / "out";
        fs::create_directories(out);
        if (way == Way::MoveIntoExisting)
            fs::create_directories(out / "proj");
        SetPastTimes(proj);
        if (shape.asNobody) {
            // Only the tests' private folder, which holds nothing else of
            // the user's, is opened for passing through.
            if (TestSupport::PrivateRoot() != "/tmp")
                chmod(TestSupport::PrivateRoot().c_str(), 0711);
            OwnAllBy(tree.Path(), kNobody);
            OwnAllBy(sources, kNobody);
        }
        std::vector<std::string> passedOver;
        Failures expected;
        for (const auto& [path, reason] : shape.passedOver) {
            passedOver.push_back("/" + path);
            expected.emplace_back("/proj/" + path, reason);
        }
        Tree before = Snapshot(proj);
        std::vector<FileTransfer::Entry> entries{{S("/proj"), S(proj.string()), Origin::Drop}};
        for (const std::string& below : shape.alsoListed)
            entries.push_back({S("/proj/" + below), S((proj / below).string()), Origin::Drop});
        Failures failures = shape.asNobody ? TransferAsNobody(kind, entries, sources, out)
                                           : TransferHere(kind, entries, sources, out);
        EXPECT_EQ(failures, expected);
        Tree wanted = Without(before, passedOver);
        Tree arrived = Snapshot(out / "proj");
        if (way == Way::MoveIntoExisting) // the folder merged into keeps its own times
            wanted.erase(""), arrived.erase("");
        EXPECT_EQ(arrived, wanted);
        Tree left = Without(Snapshot(proj), {"/Out"});
        if (kind == Kind::Copy) {
            EXPECT_EQ(left, Without(before, {"/Out"})) << "the source is as it was";
        } else if (passedOver.empty()) {
            EXPECT_FALSE(fs::exists(proj)) << "moved whole";
        } else {
            for (const auto& [path, item] : wanted)
                EXPECT_TRUE(item.type == 'd' || !left.contains(path)) << path << " left behind";
        }
        if (shape.asNobody)
            chmod((proj / "locked").c_str(), 0700);
    }
}

std::string WayName(const testing::TestParamInfo<Way>& info) {
    switch (info.param) {
    case Way::Copy:
        return "Copy";
    case Way::MoveIntoExisting:
        return "MoveIntoExisting";
    case Way::MoveAcross:
        return "MoveAcross";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, FolderEntryTest,
                         testing::Values(Way::Copy, Way::MoveIntoExisting, Way::MoveAcross),
                         WayName);

// On one file system a folder whose destination name is free moves in one
// rename, whatever it holds: the same folder arrives, FIFO and all.
TEST(FolderEntryMoveTest, OnOneFileSystemTheFolderIsRenamed) {
    TempFolder tree;
    fs::path proj = tree.Path() / "src/proj";
    Write(proj / "a/x.txt", "x");
    mkfifo((proj / "pipe").c_str(), 0644);
    fs::create_directories(tree.Path() / "out");
    struct stat before {
    }, after{};
    stat(proj.c_str(), &before);
    Failures failures = TransferHere(Kind::Move, {{S("/proj"), S(proj.string()), Origin::Drop}},
                                     tree.Path() / "src", tree.Path() / "out");
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(stat((tree.Path() / "out/proj").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_fifo(tree.Path() / "out/proj/pipe"));
    EXPECT_FALSE(fs::exists(proj));
}

// A move merges without replacing: a file whose name is taken stays at the
// source with its reason, and so does its folder; the rest arrives.
TEST(FolderEntryMoveTest, MergingReplacesNothingAndKeepsWhatIsLeft) {
    TempFolder tree;
    fs::path proj = tree.Path() / "src/proj";
    Write(proj / "a/taken.txt", "new");
    Write(proj / "a/free.txt", "free");
    Write(proj / "b/c.txt", "c");
    Write(tree.Path() / "out/proj/a/taken.txt", "old");
    Failures failures = TransferHere(Kind::Move, {{S("/proj"), S(proj.string()), Origin::Drop}},
                                     tree.Path() / "src", tree.Path() / "out");
    EXPECT_EQ(failures, (Failures{{"/proj/a/taken.txt", "目标已存在"}}));
    EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj/a/taken.txt").string()), "old");
    EXPECT_EQ(TempFolder::ReadFile((proj / "a/taken.txt").string()), "new");
    EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj/a/free.txt").string()), "free");
    EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj/b/c.txt").string()), "c");
    EXPECT_FALSE(fs::exists(proj / "a/free.txt"));
    EXPECT_FALSE(fs::exists(proj / "b")) << "an emptied folder is removed";
}

// After a stop, the files a walk handed on that no worker did are named one
// by one, by their path below the output folder; the one done has arrived.
TEST(FolderEntryQueueTest, FilesLeftAfterAStopAreNamed) {
    TempFolder tree;
    const std::vector<std::string> names{"/proj/a/1.txt", "/proj/a/2.txt", "/proj/b.txt"};
    for (const std::string& name : names)
        Write(tree.Path() / ("src" + name), name);
    fs::create_directories(tree.Path() / "out");
    FileTransfer transfer(Kind::Copy, S((tree.Path() / "src").string()),
                          S((tree.Path() / "out").string()));
    std::atomic<bool> stop{false};
    App_ns::FolderFileQueue queue(
        [&transfer](const App_ns::FolderFile& file, Platform_ns::FolderCursor& cursor) {
            transfer.TransferFolderFile(file, cursor);
        },
        stop);
    std::vector<FileTransfer::Entry> entries{
        {S("/proj"), S((tree.Path() / "src/proj").string()), Origin::Drop}};
    transfer.Prepare(entries);
    Platform_ns::FolderCursor cursor = transfer.NewCursor();
    transfer.TransferEntry(0, entries[0], cursor, &queue);
    ASSERT_TRUE(queue.DoOne(cursor, false));
    stop = true;
    queue.TakeLeft([&transfer](const App_ns::FolderFile& file) { transfer.NoteCancelled(file); });
    std::vector<std::string> arrived, named;
    for (const std::string& name : names) {
        if (fs::exists(tree.Path() / ("out" + name)))
            arrived.push_back(name);
    }
    for (const FileTransfer::Failure& failure : transfer.Failures()) {
        named.push_back(Platform_ns::Utf16ToUtf8(failure.displayText.Std()));
        EXPECT_EQ(failure.reason.Text().Std(), u"已取消，未处理");
    }
    EXPECT_EQ(arrived.size(), 1u);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_LT(named[0], named[1]) << "in the order of their names";
    named.insert(named.end(), arrived.begin(), arrived.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, names);
}

// A loaded line naming a folder is a folder entry as a dropped folder is;
// what is passed over below it is named in the list's Windows form.
TEST(FolderEntryLoadTest, ALoadedFolderIsCopiedWhole) {
    TempFolder tree;
    fs::path proj = tree.Path() / "base/sub/proj";
    Write(proj / "a/x.txt", "x");
    fs::create_directories(proj / "empty");
    mkfifo((proj / "a/pipe").c_str(), 0644);
    fs::create_directories(tree.Path() / "out");
    SetPastTimes(proj);
    Tree before = Snapshot(proj);
    Failures failures =
        TransferHere(Kind::Copy, {{S("\\sub\\proj"), S("\\sub\\proj"), Origin::PathList}},
                     tree.Path() / "base", tree.Path() / "out");
    EXPECT_EQ(failures, (Failures{{"\\sub\\proj\\a\\pipe", "不是普通文件（管道、套接字或设备）"}}));
    EXPECT_EQ(Snapshot(tree.Path() / "out/sub/proj"), Without(before, {"/a/pipe"}));
}

// The output folder chosen is the listed folder itself: nothing is copied or
// moved into itself, and the summary says so.
TEST(FolderEntryMoveTest, TheListedFolderAsTheOutputFolderIsPassedOver) {
    for (Kind kind : {Kind::Copy, Kind::Move}) {
        TempFolder tree;
        fs::path proj = tree.Path() / "src/proj";
        Write(proj / "a/x.txt", "x");
        Tree before = Snapshot(proj);
        Failures failures = TransferHere(kind, {{S("/proj"), S(proj.string()), Origin::Drop}},
                                         tree.Path() / "src", proj);
        EXPECT_EQ(failures, (Failures{{"/proj", "是输出目录，未复制进自身"}}));
        EXPECT_EQ(Snapshot(proj), before) << "the folder is as it was";
    }
}

} // namespace

namespace {

// Hands each file straight on to the transfer, and on the first one takes
// away what the walk has not reached yet: the other file of that folder and
// the other folder, as another program deleting them during a run would.
class VanishingSink : public App_ns::FolderFileSink {
public:
    VanishingSink(FileTransfer& transfer, fs::path proj)
        : transfer_(transfer), proj_(std::move(proj)) {}

    void Hand(App_ns::FolderFile file, Platform_ns::FolderCursor& cursor) override {
        if (first_.empty()) {
            first_ = file.folder->relative + "/" + file.name;
            fs::path folder = proj_ / file.folder->relative;
            fs::remove(folder / (file.name == "1.txt" ? "2.txt" : "1.txt"));
            fs::remove_all(proj_ / (folder.filename() == "a" ? "b" : "a"));
        }
        transfer_.TransferFolderFile(file, cursor);
    }
    void WalkStarted() override {}
    void WalkEnded() override {}
    bool Stopped() const override { return false; }
    const std::string& First() const { return first_; }

private:
    FileTransfer& transfer_;
    fs::path proj_;
    std::string first_;
};

} // namespace

// A file or a subfolder that vanishes during the run is named with its
// reason; what is still there arrives.
TEST(FolderEntryWalkTest, WhatVanishesDuringTheRunIsNamedAndTheRestArrives) {
    TempFolder tree;
    fs::path proj = tree.Path() / "src/proj";
    for (const char* name : {"a/1.txt", "a/2.txt", "b/1.txt", "b/2.txt"})
        Write(proj / name, name);
    fs::create_directories(tree.Path() / "out");
    FileTransfer transfer(Kind::Copy, S((tree.Path() / "src").string()),
                          S((tree.Path() / "out").string()));
    std::vector<FileTransfer::Entry> entries{{S("/proj"), S(proj.string()), Origin::Drop}};
    transfer.Prepare(entries);
    Platform_ns::FolderCursor cursor = transfer.NewCursor();
    VanishingSink sink(transfer, proj);
    transfer.TransferEntry(0, entries[0], cursor, &sink);

    ASSERT_EQ(sink.First().size(), 7u) << sink.First();
    std::string folder(1, '/');
    folder += sink.First().front();
    const std::string other = folder == "/a" ? "/b" : "/a";
    const std::string vanishedFile =
        folder + (sink.First().ends_with("1.txt") ? "/2.txt" : "/1.txt");
    Failures failures;
    for (const FileTransfer::Failure& failure : transfer.Failures())
        failures.emplace_back(Platform_ns::Utf16ToUtf8(failure.displayText.Std()),
                              Platform_ns::Utf16ToUtf8(failure.reason.Text().Std()));
    std::sort(failures.begin(), failures.end());
    Failures expected{{"/proj" + vanishedFile, "源文件不存在"}, {"/proj" + other, "源文件不存在"}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj" / sink.First()).string()),
              sink.First());
    EXPECT_FALSE(fs::exists(tree.Path() / "out/proj" / vanishedFile.substr(1)));
    EXPECT_FALSE(fs::exists(tree.Path() / "out/proj" / other.substr(1)));
}

namespace {

// Hands each file straight on to the transfer; on the first one puts a link
// to a folder outside the tree in place of the folder the file lies in, as
// another program renaming folders during a run could.
class SwappingSink : public App_ns::FolderFileSink {
public:
    SwappingSink(FileTransfer& transfer, fs::path proj, fs::path outside)
        : transfer_(transfer), proj_(std::move(proj)), outside_(std::move(outside)) {}

    void Hand(App_ns::FolderFile file, Platform_ns::FolderCursor& cursor) override {
        if (!swapped_) {
            swapped_ = true;
            fs::path folder = proj_ / file.folder->relative;
            fs::rename(folder, outside_.parent_path() / "moved-away");
            fs::create_directory_symlink(outside_, folder);
        }
        transfer_.TransferFolderFile(file, cursor);
    }
    void WalkStarted() override {}
    void WalkEnded() override {}
    bool Stopped() const override { return false; }

private:
    FileTransfer& transfer_;
    fs::path proj_;
    fs::path outside_;
    bool swapped_ = false;
};

} // namespace

// A folder swapped for a link during the run is never followed out of the
// tree: its files are read (and, by a move, taken) from the folder the walk
// found, and what the link leads to stays as it was.
TEST(FolderEntryWalkTest, AFolderSwappedForALinkIsNeverFollowed) {
    for (Kind kind : {Kind::Copy, Kind::Move}) {
        SCOPED_TRACE(kind == Kind::Copy ? "copy" : "move");
        TempFolder tree;
        fs::path proj = tree.Path() / "src/proj";
        Write(proj / "a/1.txt", "inside 1");
        Write(proj / "a/2.txt", "inside 2");
        fs::path outside = tree.Path() / "outside";
        Write(outside / "1.txt", "outside 1");
        Write(outside / "2.txt", "outside 2");
        // An existing destination folder: a move goes file by file.
        fs::create_directories(tree.Path() / "out/proj");
        FileTransfer transfer(kind, S((tree.Path() / "src").string()),
                              S((tree.Path() / "out").string()));
        std::vector<FileTransfer::Entry> entries{{S("/proj"), S(proj.string()), Origin::Drop}};
        transfer.Prepare(entries);
        Platform_ns::FolderCursor cursor = transfer.NewCursor();
        SwappingSink sink(transfer, proj, outside);
        transfer.TransferEntry(0, entries[0], cursor, &sink);

        EXPECT_TRUE(transfer.Failures().empty());
        EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj/a/1.txt").string()), "inside 1");
        EXPECT_EQ(TempFolder::ReadFile((tree.Path() / "out/proj/a/2.txt").string()), "inside 2");
        EXPECT_EQ(TempFolder::ReadFile((outside / "1.txt").string()), "outside 1");
        EXPECT_EQ(TempFolder::ReadFile((outside / "2.txt").string()), "outside 2");
        EXPECT_TRUE(fs::is_symlink(proj / "a")) << "the link is not removed as the folder";
    }
}
