// "生成批处理文件" with the type "Shell 脚本 (*.sh)": a script that, run with sh in
// the base folder, makes the same Out tree as "复制" makes in its output folder.
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "app/scripts/ShellScript.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/ListEntries.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// Every path under root, with a file's bytes or "<folder>".
Tree TreeOf(const fs::path& root) {
    Tree tree;
    if (!fs::exists(root))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).string();
        tree[relative] =
            entry.is_directory() ? "<folder>" : TestSupport::TempFolder::ReadFile(entry.path());
    }
    return tree;
}

// Single quotes suffice: the test's own folders hold none.
int RunShell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ScriptCase {
    const char* name;
    std::string file;       // below the base folder
    const char16_t* reason; // null: the script copies it
};

const ScriptCase kScriptCases[] = {
    {"space", "with space.txt", nullptr},
    {"single quote", "it's.txt", nullptr},
    {"double quote", "say \"hi\".txt", nullptr},
    {"dollar", "$HOME.txt", nullptr},
    {"backquote", "`id`.txt", nullptr},
    {"star", "*.txt", nullptr},
    {"leading dash", "-rf", nullptr},
    {"Chinese", "目录/文件.txt", nullptr},
    {"quote in a folder", "it's here/a $b.txt", nullptr},
    // A backslash in a dropped name is part of it, as copy keeps it.
    {"backslash in a name", "a\\b.txt", nullptr},
    {"folder ending in a backslash", "c\\/d.txt", nullptr},
    {"backslash before a quote", "e\\'f.txt", nullptr},
    {"name ending in a backslash", "g\\", u"名称以反斜杠结尾"},
    {"newline", "new\nline.txt", u"名称含有换行符或其他控制字符"},
    {"tab", "tab\there.txt", u"名称含有换行符或其他控制字符"},
    // The script is UTF-8 text: a name it cannot spell so is left out, never
    // written as another name.
    {"byte that is not UTF-8", "bad\xffname.txt", u"名称含有不是 UTF-8 的字节"},
};

class ShellScriptTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
    }

    // The base folder of one case, holding its file.
    fs::path MakeBase(const ScriptCase& c, int index) {
        fs::path base = work.Path() / ("case" + std::to_string(index)) / "base";
        fs::create_directories((base / c.file).parent_path());
        work.WriteFile(fs::relative(base / c.file, work.Path()).string(), "content of " + c.file);
        return base;
    }

    void DropFile(const fs::path& base, const std::string& file) {
        Click(kClearButton);
        SetBaseDirectory(base.string());
        ASSERT_TRUE(Drop({(base / file).string()}));
    }

    // Saves the list as a script (answering the picker with path and type).
    void MakeScript(const std::string& path, int type) {
        nextType_ = type;
        Answer(path);
        Click(kMakeBatchButton);
    }

    int nextType_ = 0;
};

TEST_F(ShellScriptTest, ScriptCopiesWhatCopyCopies) {
    int index = 0;
    for (const ScriptCase& c : kScriptCases) {
        ++index;
        fs::path base = MakeBase(c, index);
        DropFile(base, c.file);
        size_t shown = boxes.Boxes().size();
        std::string script = (base.parent_path() / "copy.sh").string();
        MakeScript(script, 0);
        ASSERT_TRUE(fs::exists(script)) << c.name;
        EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none)
            << c.name;
        std::string bytes = TestSupport::TempFolder::ReadFile(script);
        EXPECT_TRUE(bytes.starts_with("#!/bin/sh\n# shellcheck disable=SC2016\nset -eu\n"))
            << c.name;
        EXPECT_NE(bytes.find("\nmkdir -p -- 'Out'\n"), std::string::npos) << c.name;
        ASSERT_EQ(RunShell("cd '" + base.string() + "' && sh ../copy.sh"), 0) << c.name;

        fs::path output = base.parent_path() / "copied";
        fs::create_directories(output);
        Answer(output.string());
        Click(kCopyButton);
        Tree copied = TreeOf(output);
        if (c.reason != nullptr) {
            // A name ending in a backslash is left out before the entry is
            // split, under the text the list shows.
            // (Built by appending: GCC 12 warns falsely of overlapping copies
            // when a text is put in front of another in a Release build.)
            std::u16string listed;
            if (c.file.ends_with('\\'))
                listed += u'/';
            listed += U16(c.file);
            ASSERT_EQ(boxes.Boxes().size(), shown + 1) << c.name;
            EXPECT_EQ(boxes.Boxes()[shown].title, u"脚本未包含全部路径") << c.name;
            EXPECT_EQ(boxes.Boxes()[shown].text,
                      u"已写入 0 个路径，未写入 1 个\r\n" + listed + u"（" + c.reason + u"）")
                << c.name;
            EXPECT_EQ(bytes.find(c.file), std::string::npos) << c.name;
            copied.erase(c.file);
        } else {
            EXPECT_EQ(boxes.Boxes().size(), shown) << c.name;
            EXPECT_EQ(copied.count(c.file), 1u) << c.name << ": the copy made it";
        }
        EXPECT_EQ(TreeOf(base / "Out"), copied) << c.name;
    }
}

// Run in another folder, the script stops before it makes anything, naming
// the folder to run it in; run there, it copies.
TEST_F(ShellScriptTest, ScriptRunElsewhereStopsBeforeMakingAnything) {
    const fs::path base = work.Path() / "base";
    work.WriteFile("base/sub/a.txt", "a");
    work.WriteFile("base/b.txt", "b");
    fs::create_directories(work.Path() / "elsewhere");
    SetBaseDirectory(base.string());
    ASSERT_TRUE(Drop({(base / "sub/a.txt").string(), (base / "b.txt").string()}));
    const std::string script = (work.Path() / "copy.sh").string();
    MakeScript(script, 0);
    const std::string err = (work.Path() / "err.txt").string();
    EXPECT_EQ(RunShell("cd '" + (work.Path() / "elsewhere").string() +
                       "' && LC_ALL=C.UTF-8 bash ../copy.sh 2>'" + err + "'"),
              1);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(err),
              "请在基础目录中运行此脚本：" + base.string() + "\n");
    EXPECT_TRUE(fs::is_empty(work.Path() / "elsewhere")) << "no Out made";
    ASSERT_EQ(RunShell("cd '" + base.string() + "' && bash ../copy.sh"), 0);
    EXPECT_EQ(TreeOf(base / "Out"),
              (Tree{{"b.txt", "b"}, {"sub", "<folder>"}, {"sub/a.txt", "a"}}));
}

TEST_F(ShellScriptTest, TypeFollowsTheChosenFilterOrTheTypedName) {
    struct Case {
        const char* name;
        const char* file;
        int type;
        bool shell;
    } cases[] = {
        {"batch type", "a.bat", 0, false},
        {"shell type", "b.sh", 1, true},
        {"shell type, other name", "c.txt", 1, true},
        {"batch type, name ending in .sh", "d.sh", 0, true},
    };
    fs::create_directories(work / "scripts");
    Platform_ns::Pickers pickers = Platform_ns::SetPickers({});
    Platform_ns::Pickers typed = pickers;
    typed.chooseFileToSave = [this, &pickers](const Platform_ns::PickerRequest& request) {
        return Platform_ns::SaveChoice(pickers.chooseFileToSave(request).path, nextType_);
    };
    Platform_ns::SetPickers(typed);
    SetBaseDirectory("/base");
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"\\x.txt"), String_cl(u"\\x.txt"));
    dialog->EnableControls();
    for (const Case& c : cases) {
        std::string path = work / ("scripts/" + std::string(c.file));
        MakeScript(path, c.type);
        std::string bytes = TestSupport::TempFolder::ReadFile(path);
        EXPECT_EQ(bytes.starts_with("#!/bin/sh\n"), c.shell) << c.name;
        EXPECT_EQ(bytes.starts_with("md \"Out\"\r\n"), !c.shell) << c.name;
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_exec,
                  c.shell ? fs::perms::owner_exec : fs::perms::none)
            << c.name;
        EXPECT_EQ(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"批处理文件目录")),
                  String_cl(U16(work / "scripts")))
            << c.name;
    }
    EXPECT_EQ(asked.back().request.filter, u"批处理文件 (*.bat)|*.bat|Shell 脚本 (*.sh)|*.sh|");
    EXPECT_EQ(asked.back().request.defaultExtension, u"bat");
    Platform_ns::SetPickers(pickers);
}

TEST(ShellQuotedPathTest, EveryPathIsOneLiteralWord) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string quoted;
    } cases[] = {
        {"plain", u"a.txt", "'a.txt'"},
        {"space", u"a b.txt", "'a b.txt'"},
        {"single quote", u"it's", "'it'\\''s'"},
        {"two quotes", u"''", "''\\'''\\'''"},
        {"slash as separator", u"Out/a/b", "'Out/a/b'"},
        {"backslash kept", u"a\\b.txt", "'a\\b.txt'"},
        {"backslash at the end", u"a\\", "'a'\\\\''"},
        {"backslash before a quote", u"x\\'y", "'x'\\\\''\\''y'"},
        {"dollar and backquote", u"$x`y`", "'$x`y`'"},
        {"Chinese as UTF-8", u"目录", "'\xE7\x9B\xAE\xE5\xBD\x95'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App_ns::ShellQuotedPath(String_cl(c.text)), c.quoted) << c.name;
}

// A dropped a\b.txt is one name: the script copies it, never the unlisted
// b.txt in the folder a beside it. Only a loaded entry's backslash separates.
TEST_F(ShellScriptTest, BackslashSeparatesOnlyInLoadedEntries) {
    struct Case {
        const char* name;
        bool loaded;
        Tree out;
    } cases[] = {
        {"dropped", false, {{"a\\b.txt", "the dropped file"}}},
        {"loaded", true, {{"a", "<folder>"}, {"a/b.txt", "the file in a"}}},
    };
    for (const Case& c : cases) {
        fs::path base = work.Path() / c.name / "base";
        TestSupport::TempFolder::WriteAt((base / "a\\b.txt").string(), "the dropped file");
        TestSupport::TempFolder::WriteAt((base / "a" / "b.txt").string(), "the file in a");
        Click(kClearButton);
        SetBaseDirectory(base.string());
        if (c.loaded) {
            TestSupport::AddEntry(dialog->FileList(), String_cl(u"\\a\\b.txt"),
                                  String_cl(u"\\a\\b.txt"), CTL_ns::EntryOrigin::PathList);
            dialog->EnableControls();
        } else {
            ASSERT_TRUE(Drop({(base / "a\\b.txt").string()})) << c.name;
        }
        std::string script = (base.parent_path() / "copy.sh").string();
        MakeScript(script, 1);
        ASSERT_EQ(RunShell("cd '" + base.string() + "' && sh ../copy.sh"), 0) << c.name;
        EXPECT_EQ(TreeOf(base / "Out"), c.out) << c.name;

        fs::path output = base.parent_path() / "copied";
        fs::create_directories(output);
        Answer(output.string());
        Click(kCopyButton);
        EXPECT_EQ(TreeOf(output), c.out) << c.name << ": copy makes the same";
    }
}

// The script of every case at once, checked by shellcheck: nothing to report.
TEST_F(ShellScriptTest, ScriptPassesShellcheck) {
    ASSERT_EQ(RunShell("command -v shellcheck >/dev/null"), 0)
        << "shellcheck is missing (scripts/setup test installs it)";
    fs::path base = work.Path() / "base";
    int index = 0;
    for (const ScriptCase& c : kScriptCases) {
        ++index;
        fs::path caseBase = MakeBase(c, index);
        fs::create_directories((base / c.file).parent_path());
        fs::copy_file(caseBase / c.file, base / c.file, fs::copy_options::overwrite_existing);
    }
    SetBaseDirectory(base.string());
    for (const ScriptCase& c : kScriptCases)
        ASSERT_TRUE(Drop({(base / c.file).string()})) << c.name;
    std::string script = work / "all.sh";
    MakeScript(script, 1);
    ASSERT_TRUE(fs::exists(script));
    std::string report = work / "shellcheck.txt";
    int status =
        RunShell("shellcheck --shell=sh --severity=style '" + script + "' > '" + report + "' 2>&1");
    EXPECT_EQ(status, 0) << TestSupport::TempFolder::ReadFile(report);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(report), "");
    ASSERT_EQ(RunShell("cd '" + base.string() + "' && sh ../all.sh"), 0);
    for (const ScriptCase& c : kScriptCases)
        EXPECT_EQ(fs::exists(base / "Out" / c.file), c.reason == nullptr) << c.name;
}

// What a folder entry's replay is compared by: each thing's kind, bytes or
// link target, permission bits and modification time.
using Items = std::map<std::string, std::string>;

Items ItemsOf(const fs::path& root) {
    Items items;
    if (!fs::exists(root))
        return items;
    std::vector<fs::path> paths{root};
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        struct stat status {};
        lstat(path.c_str(), &status);
        std::string item;
        if (S_ISLNK(status.st_mode))
            item = "link to " + fs::read_symlink(path).string();
        else if (S_ISDIR(status.st_mode))
            item = "folder";
        else
            item = "file " + TestSupport::TempFolder::ReadFile(path);
        if (!S_ISLNK(status.st_mode))
            item += " mode " + std::to_string(status.st_mode & 07777) + " time " +
                    std::to_string(status.st_mtim.tv_sec) + "." +
                    std::to_string(status.st_mtim.tv_nsec);
        items[fs::relative(path, root.parent_path()).string()] = item;
    }
    return items;
}

// A folder entry is replayed by a whole-tree copy of the folder into its
// parent: run with sh, the script makes what "复制" makes, empty folders,
// hidden names, links and times included, beside a file entry as before.
TEST_F(ShellScriptTest, AFolderEntryIsCopiedWhole) {
    fs::path base = work.Path() / "folder-base";
    for (const char* file : {"a/proj/x.txt", "a/proj/deep/er/y.txt", "a/proj/.hidden", "z.txt"})
        TestSupport::TempFolder::WriteAt((base / file).string(), file);
    fs::create_directories(base / "a/proj/empty");
    fs::create_symlink("x.txt", base / "a/proj/link");
    chmod((base / "a/proj/x.txt").c_str(), 0640);
    for (const char* path : {"a/proj/deep/er/y.txt", "a/proj/deep/er", "a/proj/empty", "a/proj"}) {
        const timespec times[2] = {{1400000000, 0}, {1400000000, 5000}};
        utimensat(AT_FDCWD, (base / path).c_str(), times, 0);
    }
    Click(kClearButton);
    SetBaseDirectory(base.string());
    ASSERT_TRUE(Drop({(base / "a/proj").string(), (base / "z.txt").string()}));
    std::string script = (work.Path() / "folder.sh").string();
    MakeScript(script, 1);
    std::string bytes = TestSupport::TempFolder::ReadFile(script);
    EXPECT_TRUE(bytes.ends_with("mkdir -p -- 'Out'\n"
                                "mkdir -p -- 'Out/a'\n"
                                "cp -p -- 'z.txt' 'Out/z.txt'\n"
                                "cp -pR -- 'a/proj' 'Out/a/'\n"))
        << bytes;
    ASSERT_EQ(RunShell("cd '" + base.string() + "' && sh ../folder.sh"), 0);
    fs::path output = work.Path() / "folder-copied";
    fs::create_directories(output);
    Answer(output.string());
    Click(kCopyButton);
    EXPECT_EQ(ItemsOf(base / "Out/a/proj"), ItemsOf(output / "a/proj"));
    EXPECT_EQ(ItemsOf(base / "Out/a/proj"), ItemsOf(base / "a/proj"));
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(base / "Out/z.txt"), "z.txt");
}

} // namespace
