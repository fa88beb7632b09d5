// The Git gathering against one table of repositories, each made by the test
// through libgit2. Every row states what it expects; where the git command is
// installed, it is asked too, and the files gathered must be exactly the
// paths it names, less those the box names (deleted, submodules, missing).
#include "app/gather/GitChanges.h"

#include "TestRepository.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

using App_ns::GitChanges;
using AppTest::TestRepository;
using TestSupport::TempFolder;

namespace {

using Names = std::vector<std::string>;
using Problem = GitChanges::Problem;

// Checks the gathering of changed files over a table of repositories, twice where possible:
// against the outcome written in the row, and against what the git command names for the same
// folder. For a row, a builder makes the repository below a fresh folder, Gather asks for the
// uncommitted changes or those since a reference, and the absolute paths that come back are cut to
// the top folder and sorted before they are compared. User-wide ignore rules go under config in
// that fresh folder, which XDG_CONFIG_HOME must name before the builder runs. A second test covers
// the names offered as references.
struct Outcome {
    // Rows fill these by position, so their order matters. The last three are reported beside the
    // gathered files, not among them.
    Names files, deleted, submodules, missing;
};

struct GitCase {
    const char* name;
    // Builds the repository below root; gives the folder to gather from.
    std::function<std::string(const std::string& root)> make;
    const char* reference; // nullptr: what is not committed
    // With anything but None the row ends after the check that no files were gathered, so expected
    // and top are not read.
    Problem problem;
    Outcome expected; // relative to the working copy's top folder
    const char* top;  // the top folder expected, below root
};

// Runs a command and gives its standard output; ok tells whether it exited 0.
std::string Output(const std::string& command, bool& ok) {
    std::string bytes;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ok = false;
        return bytes;
    }
    char buffer[4096];
    std::size_t got = 0;
    // Appends by count, not as a C string, because the output of git's -z options contains NUL
    // bytes.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, got);
    // pclose gives the wait status, so a non-zero exit, an end by signal and a failure of pclose
    // itself all make ok false.
    ok = ::pclose(pipe) == 0;
    return bytes;
}

bool GitInstalled() {
    bool ok = false;
    // The shell starts even where git is missing and then exits with an error, which makes ok
    // false.
    Output("git --version >/dev/null 2>&1", ok);
    return ok;
}

Names SplitAtNul(const std::string& bytes) {
    Names fields;
    std::size_t begin = 0;
    // NUL ends a field rather than separating two: "a\0b\0" gives "a" and "b", and bytes after the
    // last NUL are dropped.
    for (std::size_t end; (end = bytes.find('\0', begin)) != std::string::npos; begin = end + 1)
        fields.push_back(bytes.substr(begin, end - begin));
    return fields;
}

// The path of each record of `git status --porcelain=v2 -z` (the new name of
// a rename; its old name is the field after it).
Names StatusPaths(const std::string& bytes) {
    Names paths;
    const Names fields = SplitAtNul(bytes);
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const std::string& record = fields[index];
        if (record.empty())
            continue;
        // Fields before the path: 8 for "1", 9 for "2", 10 for "u", 1 for "?".
        const int before = record[0] == '1' ? 8 : record[0] == '2' ? 9 : record[0] == 'u' ? 10 : 1;
        // Moves past one space for each field before the path, so a path with spaces of its own
        // stays whole. For "? top.txt" one field is skipped, at becomes 2 and the path is
        // "top.txt".
        std::size_t at = 0;
        for (int field = 0; field < before; ++field)
            at = record.find(' ', at) + 1;
        std::string path = record.substr(at);
        // Git may end a folder's path with a slash; the gathered names have none.
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        paths.push_back(path);
        // Steps over the old name, which would otherwise be read as a record of its own.
        if (record[0] == '2')
            ++index;
    }
    return paths;
}

// What git itself names for the row, relative to the top folder; ok false when it failed.
Names OracleNames(const std::string& folder, const char* reference, bool& ok) {
    // With -uall git names the files inside an untracked folder one by one, as the gathering does,
    // instead of the folder alone.
    if (reference == nullptr)
        return StatusPaths(
            Output("git -C '" + folder + "' status --porcelain=v2 -z -uall 2>/dev/null", ok));
    // The reference is compared from the top folder, so that folder is asked for first; outside a
    // working copy this already fails and ok stays false.
    const std::string top =
        Output("git -C '" + folder + "' rev-parse --show-toplevel 2>/dev/null", ok);
    if (!ok)
        return {};
    // rev-parse ends its answer with a newline, which must not become part of the path.
    std::string topFolder = top.substr(0, top.find('\n'));
    // The closing -- makes git take the reference as a revision and not as a file name, so an
    // unknown one is an error.
    return SplitAtNul(Output(
        "git -C '" + topFolder + "' diff --name-only -z '" + reference + "' -- 2>/dev/null", ok));
}

Names Relative(const Names& paths, const std::string& top) {
    Names relative;
    for (const std::string& path : paths) {
        // The slash is part of the comparison, so a sibling such as "/t/repo2/a" does not pass for
        // a path below "/t/repo".
        EXPECT_EQ(path.compare(0, top.size() + 1, top + '/'), 0) << path;
        // With the top "/t/repo", of 7 characters, "/t/repo/web/b.txt" is cut at 8 and gives
        // "web/b.txt".
        relative.push_back(path.substr(top.size() + 1));
    }
    std::sort(relative.begin(), relative.end());
    return relative;
}

// Takes a copy, so the constant table can be written in any order and stays unchanged.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Brings together four sources of ignore rules (top folder, nested folder, the repository's
// exclude file, the user's global file) and changes both staged and unstaged. "web/c.txt" stays as
// committed and must not be gathered.
std::string MakeIgnoring(const std::string& root) {
    TestRepository repository(root + "/repo");
    repository.Write(".gitignore", "*.log\n");
    repository.Write("web/.gitignore", "cache/\n");
    for (const char* name : {"a.txt", "web/b.txt", "web/c.txt"})
        repository.Write(name, "one\n");
    repository.StageAll();
    repository.Commit("first");
    repository.Write(".git/info/exclude", "secret.txt\n");
    // The user's global excludes, where git and libgit2 look without a setting.
    TempFolder::WriteAt(root + "/config/git/ignore", "*.bak\n");
    repository.Write("web/notes.bak", "excluded by the user's global rule\n");
    repository.Write("a.txt", "two\n");
    repository.Write("web/b.txt", "two\n");
    // Staged while "a.txt" is changed only on disk: both kinds count as not committed.
    repository.Stage("web/b.txt");
    repository.Write("web/new.txt", "new\n");
    repository.Stage("web/new.txt");
    repository.Write("top.txt", "untracked\n");
    repository.Write("debug.log", "ignored\n");
    // A pattern without a slash applies at any depth, so the top folder's "*.log" reaches this
    // file.
    repository.Write("web/deep/trace.log", "ignored at depth\n");
    repository.Write("web/cache/page.html", "ignored by a nested rule\n");
    repository.Write("secret.txt", "excluded\n");
    return repository.Top();
}

std::string MakeRenamed(const std::string& root) {
    TestRepository repository(root + "/repo");
    repository.Write("old.txt", "a file long enough to be found again after its rename\n");
    repository.Write("gone.txt", "soon deleted\n");
    repository.Write("网页/首页.html", "<p>旧</p>\n");
    repository.StageAll();
    repository.Commit("first");
    // The same content as "old.txt", so git can pair the two as a rename. The row still expects
    // the new name as a file and the old one as deleted.
    repository.Write("new.txt", "a file long enough to be found again after its rename\n");
    repository.Remove("old.txt");
    // Staging a path that is gone from disk records its deletion.
    repository.Stage("old.txt");
    repository.Stage("new.txt");
    // Deleted on disk but not staged, unlike "old.txt".
    repository.Remove("gone.txt");
    repository.Write("网页/首页.html", "<p>新</p>\n");
    repository.Write("新/深/文件.txt", "in a new folder\n");
    // Gathering starts in a subfolder, yet the row expects the repository's top folder and changes
    // from outside the subfolder too.
    return repository.Top() + "/网页";
}

std::string MakeWithSubmodule(const std::string& root) {
    TestRepository repository(root + "/repo");
    repository.Write("a.txt", "one\n");
    repository.Stage("a.txt");
    repository.AddSubmodule("lib");
    repository.Commit("first");
    // Changes the submodule's own working copy; the outer repository reports "lib" as a whole, not
    // this file.
    repository.Write("lib/inner.txt", "changed inside the submodule\n");
    repository.Write("a.txt", "two\n");
    return repository.Top();
}

std::string MakeWorktree(const std::string& root) {
    TestRepository repository(root + "/repo");
    repository.Write("a.txt", "one\n");
    repository.Write("b.txt", "one\n");
    repository.StageAll();
    repository.Commit("first");
    repository.AddWorktree("side", root + "/side");
    TempFolder::WriteAt(root + "/side/a.txt", "changed in the worktree\n");
    TempFolder::WriteAt(root + "/side/c.txt", "new in the worktree\n");
    // The worktree lies beside the main repository and is its own top folder, so the row expects
    // "side"; "b.txt" is unchanged there.
    return root + "/side";
}

std::string MakeTagged(const std::string& root) {
    TestRepository repository(root + "/repo");
    for (const char* name : {"a.txt", "c.txt", "d.txt", "same.txt"})
        repository.Write(name, "one\n");
    repository.StageAll();
    repository.Commit("first");
    // The tag marks the first commit, which is also HEAD~1, so the rows for "v1" and "HEAD~1
    // first" expect the same files.
    repository.Tag("v1");
    repository.Write("a.txt", "committed since\n");
    repository.Write("b.txt", "added since\n");
    repository.Remove("c.txt");
    repository.StageAll();
    repository.Commit("second");
    // Changes since a reference include what is on disk and not yet committed, so this file
    // belongs to them beside those of the second commit.
    repository.Write("d.txt", "not committed\n");
    repository.Write("e.txt", "untracked: not in the diff\n");
    repository.Write("staged.txt", "staged, not committed\n");
    // Staging makes the new file known to git, which is why it is in the diff while the untracked
    // "e.txt" is not.
    repository.Stage("staged.txt");
    return repository.Top();
}

// Nothing staged since the commit, and more files in one folder than in a
// share of the working tree: it is compared in shares, some inside that folder.
std::string MakeUnstaged(const std::string& root) {
    TestRepository repository(root + "/repo");
    repository.Write("site/.gitignore", "*.tmp\n");
    // With its .gitignore, "site" holds seven of the eight committed files.
    for (const char* name : {"readme.txt", "site/a.html", "site/b.html", "site/css/main.css",
                             "site/css/print.css", "site/js/app.js", "site/img/logo.svg"})
        repository.Write(name, "one\n");
    repository.StageAll();
    repository.Commit("first");
    repository.Write("site/a.html", "two\n");
    repository.Write("site/css/main.css", "two\n");
    repository.Remove("site/js/app.js");
    // Expected in the row for uncommitted changes but not in the one since HEAD, as a diff leaves
    // untracked files out.
    repository.Write("site/new/page.html", "untracked in a new folder\n");
    repository.Write("site/draft.tmp", "ignored by the folder's own rule\n");
    repository.Write("notes.txt", "untracked at the top\n");
    return repository.Top();
}

// Committed with times an hour back, so that the index is surely later than
// each file and an unchanged one passes by its status alone; each change
// below leaves a status of its own, one only when looked at without
// following a link.
std::string MakeLookalikes(const std::string& root, bool folderBecomesLink) {
    TestRepository repository(root + "/repo");
    std::string top = repository.Top();
    timespec hourAgo{};
    clock_gettime(CLOCK_REALTIME, &hourAgo);
    hourAgo.tv_sec -= 3600;
    // The access time and the modification time, in the order utimensat takes them.
    const timespec times[2] = {hourAgo, hourAgo};
    for (const char* name :
         {"keep.txt", "grown.txt", "run.sh", "link.txt", "gone.txt", "dir/inner.txt"}) {
        repository.Write(name, "one\n");
        // Must come before the staging, because the index records the times the files have at that
        // moment.
        EXPECT_EQ(utimensat(AT_FDCWD, (top + '/' + name).c_str(), times, 0), 0) << name;
    }
    repository.Write(".gitignore", "*.log\n");
    repository.StageAll();
    repository.Commit("first");
    repository.Write("dir/extra.txt", "untracked beside unchanged files\n");
    repository.Write("dir/skip.log", "ignored beside them\n");
    repository.Write(".git/info/exclude", "secret.txt\n");
    repository.Write("dir/secret.txt", "excluded by the repository's own rule\n");
    TempFolder::WriteAt(root + "/config/git/ignore", "*.bak\n");
    repository.Write("dir/notes.bak", "excluded by the user's global rule\n");
    std::filesystem::create_symlink("extra.txt", top + "/dir/shortcut");
    // A pipe is neither a regular file nor a link, so no row expects it.
    EXPECT_EQ(mkfifo((top + "/dir/pipe").c_str(), 0644), 0);
    // The size gives this change away.
    repository.Write("grown.txt", "one, and more\n");
    // The content stays the same; only the executable bit differs from the commit.
    EXPECT_EQ(chmod((top + "/run.sh").c_str(), 0755), 0);
    repository.Remove("link.txt");
    // The link points to a file with the same content, size and time as the old "link.txt", so
    // following it would make the path look unchanged.
    std::filesystem::create_symlink("keep.txt", top + "/link.txt");
    repository.Remove("gone.txt");
    if (folderBecomesLink) {
        std::filesystem::rename(top + "/dir", top + "/real");
        // "dir/inner.txt" can still be opened through the link, but git counts it as deleted,
        // takes "dir" as a new link and finds the files again as untracked below "real".
        std::filesystem::create_symlink("real", top + "/dir");
    }
    return top;
}

std::string MakePlain(const std::string& root) {
    // The search for a repository goes upward, so this relies on the temporary folder not lying
    // inside one.
    TempFolder::WriteAt(root + "/plain/a.txt", "no repository here\n");
    return root + "/plain";
}

std::string MakeBare(const std::string& root) {
    TestRepository::MakeBare(root + "/bare.git");
    return root + "/bare.git";
}

// Fields are filled by position. The builders are stored as functions, so two rows naming the same
// one still get separate repositories.
const GitCase kCases[] = {
    {"modified staged untracked ignored",
     MakeIgnoring,
     nullptr,
     Problem::None,
     {{"a.txt", "top.txt", "web/b.txt", "web/new.txt"}, {}, {}, {}},
     "repo"},
    {"rename deletion Chinese names new folder",
     MakeRenamed,
     nullptr,
     Problem::None,
     {{"new.txt", "新/深/文件.txt", "网页/首页.html"}, {"gone.txt", "old.txt"}, {}, {}},
     "repo"},
    {"nothing staged, changes deep in a large folder",
     MakeUnstaged,
     nullptr,
     Problem::None,
     {{"notes.txt", "site/a.html", "site/css/main.css", "site/new/page.html"},
      {"site/js/app.js"},
      {},
      {}},
     "repo"},
    {"since HEAD, changes deep in a large folder",
     MakeUnstaged,
     "HEAD",
     Problem::None,
     {{"site/a.html", "site/css/main.css"}, {"site/js/app.js"}, {}, {}},
     "repo"},
    {"changes that keep size or time",
     [](const std::string& root) { return MakeLookalikes(root, false); },
     nullptr,
     Problem::None,
     {{"dir/extra.txt", "dir/shortcut", "grown.txt", "link.txt", "run.sh"}, {"gone.txt"}, {}, {}},
     "repo"},
    {"changes that keep size or time, a folder become a link",
     [](const std::string& root) { return MakeLookalikes(root, true); },
     nullptr,
     Problem::None,
     {{"dir", "grown.txt", "link.txt", "real/extra.txt", "real/inner.txt", "real/shortcut",
       "run.sh"},
      {"dir/inner.txt", "gone.txt"},
      {},
      {}},
     "repo"},
    {"since HEAD, changes that keep size or time, a folder become a link",
     [](const std::string& root) { return MakeLookalikes(root, true); },
     "HEAD",
     Problem::None,
     {{"grown.txt", "link.txt", "run.sh"}, {"dir/inner.txt", "gone.txt"}, {}, {}},
     "repo"},
    {"submodule", MakeWithSubmodule, nullptr, Problem::None, {{"a.txt"}, {}, {"lib"}, {}}, "repo"},
    {"linked worktree",
     MakeWorktree,
     nullptr,
     Problem::None,
     {{"a.txt", "c.txt"}, {}, {}, {}},
     "side"},
    {"since a tag",
     MakeTagged,
     "v1",
     Problem::None,
     {{"a.txt", "b.txt", "d.txt", "staged.txt"}, {"c.txt"}, {}, {}},
     "repo"},
    {"since a commit named by its first words",
     MakeTagged,
     "HEAD~1 first",
     Problem::None,
     {{"a.txt", "b.txt", "d.txt", "staged.txt"}, {"c.txt"}, {}, {}},
     "repo"},
    {"a name that is no commit", MakeTagged, "no-such-branch", Problem::NotACommit, {}, nullptr},
    {"a file's blob is no commit", MakeTagged, "HEAD:a.txt", Problem::NotACommit, {}, nullptr},
    {"outside any repository", MakePlain, nullptr, Problem::NoRepository, {}, nullptr},
    {"a bare repository", MakeBare, nullptr, Problem::Bare, {}, nullptr},
};

GitChanges Gather(const std::string& folder, const char* reference) {
    if (reference == nullptr)
        return GitChanges::Uncommitted(folder);
    // ReferenceOf keeps the first word, so the row's "HEAD~1 first" is looked up as "HEAD~1".
    return GitChanges::Since(folder, GitChanges::ReferenceOf(reference));
}

// The reference as git is given it: the first word of the row's text.
std::string GitReference(const char* reference) {
    // A string cannot be built from a null pointer, so null becomes empty here; the callers test
    // the row's pointer themselves to keep "not committed" apart from a reference.
    return reference == nullptr ? std::string() : GitChanges::ReferenceOf(reference);
}

TEST(GitChanges, TableOfRepositories) {
    const bool oracle = GitInstalled();
    for (const GitCase& row : kCases) {
        SCOPED_TRACE(row.name);
        TempFolder root;
        // Each row's own user settings, read by libgit2 and by git alike.
        const TestSupport::ScopedVariable config("XDG_CONFIG_HOME", root / "config");
        const std::string folder = row.make(root.Path().string());
        const GitChanges changes = Gather(folder, row.reference);
        // Ends the whole test, not just the row, since the lists mean nothing once the problem is
        // another one.
        ASSERT_EQ(changes.What(), row.problem) << changes.Detail();
        if (row.problem != Problem::None) {
            EXPECT_TRUE(changes.Files().empty());
            if (oracle) {
                // Starts as true, so the check below holds only if the git command really failed.
                bool ok = true;
                const std::string reference = GitReference(row.reference);
                OracleNames(folder, row.reference ? reference.c_str() : nullptr, ok);
                EXPECT_FALSE(ok) << "git gathered where the program found a problem";
            }
            continue;
        }
        const std::string top = root / row.top;
        EXPECT_EQ(changes.TopFolder(), top);
        const Names files = Relative(changes.Files(), top);
        const Names deleted = Relative(changes.Deleted(), top);
        const Names submodules = Relative(changes.Submodules(), top);
        const Names missing = Relative(changes.Missing(), top);
        EXPECT_EQ(files, Sorted(row.expected.files));
        EXPECT_EQ(deleted, Sorted(row.expected.deleted));
        EXPECT_EQ(submodules, Sorted(row.expected.submodules));
        EXPECT_EQ(missing, Sorted(row.expected.missing));
        if (!oracle)
            continue;
        bool ok = false;
        // Held in a variable because the pointer passed on the next line points into it.
        const std::string reference = GitReference(row.reference);
        const Names named = OracleNames(folder, row.reference ? reference.c_str() : nullptr, ok);
        ASSERT_TRUE(ok);
        // The set sorts git's names, as the gathered ones are sorted, so the two lists can be
        // compared as they stand.
        std::set<std::string> expected(named.begin(), named.end());
        // Erasing a name git did not give does nothing: for the rename git names just "new.txt",
        // while "old.txt" is among the deleted.
        for (const Names* boxed : {&deleted, &submodules, &missing})
            for (const std::string& name : *boxed)
                expected.erase(name);
        EXPECT_EQ(files, Names(expected.begin(), expected.end()));
    }
}

TEST(GitChanges, ReferenceNamesOfferBranchesTagsAndCommits) {
    TempFolder root;
    MakeTagged(root.Path().string());
    const Names names = GitChanges::ReferenceNames(root / "repo");
    std::set<std::string> found(names.begin(), names.end());
    // The first branch's name depends on the settings in force, so either is accepted, but not
    // both.
    EXPECT_TRUE(found.count("master") + found.count("main") == 1);
    EXPECT_TRUE(found.count("v1"));
    // One branch, one tag and two commits at the least; this also guards the index from the end
    // used below.
    ASSERT_GE(names.size(), 4u);
    // The commits, newest first, as "SHORTID SUBJECT".
    const std::string& newest = names[names.size() - 2];
    const std::string& oldest = names.back();
    // The cut starts at the space after the short id, which differs from run to run, so the
    // expected text begins with that space.
    EXPECT_EQ(newest.substr(newest.find(' ')), " second");
    EXPECT_EQ(oldest.substr(oldest.find(' ')), " first");
    // An offered entry must work as a reference as it stands; the oldest commit is the one tagged
    // "v1", so both give the same files.
    EXPECT_EQ(GitChanges::Since(root / "repo", GitChanges::ReferenceOf(oldest)).Files(),
              GitChanges::Since(root / "repo", "v1").Files());
    // The limit applies to the commits alone: with 1 the older of the two drops out, and the
    // branch and the tag remain.
    EXPECT_EQ(GitChanges::ReferenceNames(root / "repo", 1).size(), names.size() - 1);
    // The folder above the repository is not part of it, and the answer there is an empty list
    // rather than an error.
    EXPECT_TRUE(GitChanges::ReferenceNames(root.Path().string()).empty());
}

} // namespace
