// FileTransfer on its own, without the dialog: which file an entry reads,
// where it goes, and what is passed over with which reason.
#include "app/transfer/FileTransfer.h"

#include "base/Error.h"
#include "platform/text/Text.h"
#include "support/AsNobody.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using App_ns::FileTransfer;
using Base_ns::String_cl;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

using Kind = FileTransfer::Kind;
using Origin = FileTransfer::Origin;

// Also carries bytes that are not UTF-8: the row with "caf\xE9.txt" passes only if this conversion
// keeps the stray byte apart from U+FFFD, since a file under the replacement name lies next to it.
String_cl S(const std::string& bytes) {
    return String_cl(Platform_ns::Utf8ToUtf16(bytes));
}

// Each search starts at the front again, so root must not itself contain "{root}". With root
// "/tmp/t", "base{root}/outside/f.txt" becomes "base/tmp/t/outside/f.txt", the place of a full
// path looked up below the base folder.
std::string Replaced(std::string text, const std::string& root) {
    for (size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}"))
        text.replace(at, 6, root);
    return text;
}

std::optional<std::string> ContentOf(const std::string& path) {
    // Asks about the name itself and not what it leads to, so a dangling link counts as present
    // instead of passing for an absent file.
    if (!fs::exists(fs::symlink_status(path)))
        return std::nullopt;
    return TempFolder::ReadFile(path);
}

// Serves both as a file to make and as a state to expect. Absence has a meaning only in
// Case::after: Run writes a nullopt content as an empty file.
struct File {
    std::string path;                   // below the tree's root; {root} stands for the root
    std::optional<std::string> content; // nullopt: absent
};

// One row: the files to lay out, the single entry to transfer, and what must hold afterwards. Only
// the paths named in after are looked at, so a file that must not appear needs a nullopt line of
// its own.
struct Case {
    const char* name;
    Kind kind;
    std::vector<File> before;
    std::string base; // below the root; empty for none
    Origin origin;
    // Decides the destination below the output folder, while fullPath names the source of a
    // dropped entry. The two differ in the dropped rows: "/a\\b.txt" against
    // "{root}/data/a\\b.txt".
    std::string display; // {root} stands for the root
    std::string fullPath;
    std::vector<File> after;
    std::string reason; // empty when the entry is handled
    // Called when the files of before and the out and cwd folders exist, but before the transfer
    // is built, so it can put links into out or change modes there.
    std::function<void(const std::string& root)> prepare = {};
};

class FileTransferTest : public testing::Test {
protected:
    // The current folder belongs to the whole process, and Run changes it for each row. Without
    // the way back in TearDown, later tests would start inside a folder of this one.
    void SetUp() override { previous_ = fs::current_path(); }
    void TearDown() override { fs::current_path(previous_); }

    // Runs one entry through a transfer into root/out; returns the reasons given.
    std::vector<std::string> Run(const Case& c, const std::string& root) {
        for (const File& file : c.before)
            TempFolder::WriteAt(root + "/" + Replaced(file.path, root), file.content.value_or(""));
        // May exist already, when a row puts a file such as out/x.txt in before;
        // create_directories accepts that.
        fs::create_directories(root + "/out");
        fs::create_directories(root + "/cwd");
        // Two rows plant a decoy here, cwd/a/x.txt and cwd/x.txt. A relative path handed to the
        // system unresolved would find it, and their after lists would show the file taken or
        // copied.
        fs::current_path(root + "/cwd"); // holds nothing an entry may name
        if (c.prepare)
            c.prepare(root);
        FileTransfer::Entry entry{S(Replaced(c.display, root)), S(Replaced(c.fullPath, root)),
                                  c.origin};
        // No base folder has to stay an empty string: joining root, "/" and an empty name would
        // give the root itself as the base.
        String_cl base = c.base.empty() ? String_cl() : S(root + "/" + c.base);
        FileTransfer transfer(c.kind, base, S(root + "/out"));
        transfer.Prepare({entry});
        Platform_ns::FolderCursor cursor = transfer.NewCursor();
        // The index is the entry's position in the list given to Prepare, here a list of one.
        transfer.TransferEntry(0, entry, cursor);
        std::vector<std::string> reasons;
        for (const auto& failure : transfer.Failures())
            reasons.push_back(Platform_ns::Utf16ToUtf8(failure.reason.Text().Std()));
        return reasons;
    }

private:
    fs::path previous_;
};

// Where a wrong lookup could go unnoticed, a row plants a second file with other bytes, so the
// content that arrives tells which one was read. The first row holds "in base" and "outside" under
// the same full path, once below the base folder and once at the path itself. Rows of Kind::Move
// can also show that the right source was taken away and the decoy left.
const Case kCases[] = {
    {"loaded root entry is found under the base folder first",
     Kind::Move,
     {{"base{root}/outside/f.txt", "in base"}, {"outside/f.txt", "outside"}},
     "base",
     Origin::PathList,
     "{root}/outside/f.txt",
     "{root}/outside/f.txt",
     {{"out{root}/outside/f.txt", "in base"},
      {"outside/f.txt", "outside"},
      {"base{root}/outside/f.txt", std::nullopt}},
     ""},
    {"loaded root entry the base folder lacks is its full path",
     Kind::Copy,
     {{"outside/f.txt", "outside"}, {"base/other.txt", "o"}},
     "base",
     Origin::PathList,
     "{root}/outside/f.txt",
     "{root}/outside/f.txt",
     {{"out{root}/outside/f.txt", "outside"}, {"outside/f.txt", "outside"}},
     ""},
    {"loaded entry in the Windows form",
     Kind::Copy,
     {{"base/a/x.txt", "x"}},
     "base",
     Origin::PathList,
     "\\a\\x.txt",
     "\\a\\x.txt",
     {{"out/a/x.txt", "x"}},
     ""},
    {"loaded relative entry without a base folder is passed over",
     Kind::Move,
     {{"cwd/a/x.txt", "in the current folder"}},
     "",
     Origin::PathList,
     "a\\x.txt",
     "a\\x.txt",
     {{"cwd/a/x.txt", "in the current folder"}, {"out/a/x.txt", std::nullopt}},
     "没有基础目录"},
    {"dropped backslash is part of the name",
     Kind::Move,
     {{"data/a\\b.txt", "backslash"}, {"data/a/b.txt", "slash"}},
     "data",
     Origin::Drop,
     "/a\\b.txt",
     "{root}/data/a\\b.txt",
     {{"out/a\\b.txt", "backslash"},
      {"data/a\\b.txt", std::nullopt},
      {"data/a/b.txt", "slash"},
      {"out/a/b.txt", std::nullopt}},
     ""},
    {"dropped name that is not UTF-8",
     Kind::Move,
     {{"data/caf\xE9.txt", "latin-1"}, {"data/caf\xEF\xBF\xBD.txt", "replacement"}},
     "data",
     Origin::Drop,
     "/caf\xE9.txt",
     "{root}/data/caf\xE9.txt",
     {{"out/caf\xE9.txt", "latin-1"},
      {"data/caf\xEF\xBF\xBD.txt", "replacement"},
      {"out/caf\xEF\xBF\xBD.txt", std::nullopt}},
     ""},
    {"dropped file that is gone is not looked up elsewhere",
     Kind::Move,
     {{"cwd/x.txt", "current folder"}, {"base/x.txt", "base folder"}},
     "base",
     Origin::Drop,
     "/x.txt",
     "{root}/gone/x.txt",
     {{"cwd/x.txt", "current folder"}, {"base/x.txt", "base folder"}, {"out/x.txt", std::nullopt}},
     "源文件不存在"},
    {"link to a folder inside the output tree",
     Kind::Copy,
     {{"data/a/x.txt", "x"}, {"elsewhere/keep.txt", "k"}},
     "data",
     Origin::Drop,
     "/a/x.txt",
     "{root}/data/a/x.txt",
     {{"elsewhere/x.txt", std::nullopt}},
     "输出目录中有符号链接",
     [](const std::string& root) {
         // Following the link would create elsewhere/x.txt, which is the path the row expects to
         // be absent. The file keep.txt is there so that the link leads to a real folder.
         fs::create_directory_symlink(root + "/elsewhere", root + "/out/a");
     }},
    {"link at the final name inside the output tree",
     Kind::Copy,
     {{"data/x.txt", "new"}, {"elsewhere/x.txt", "outside"}},
     "data",
     Origin::Drop,
     "/x.txt",
     "{root}/data/x.txt",
     {{"elsewhere/x.txt", "outside"}},
     "输出目录中有符号链接",
     [](const std::string& root) {
         // The link's target holds other bytes than the source, so a copy written through the link
         // would turn "outside" into "new".
         fs::create_symlink(root + "/elsewhere/x.txt", root + "/out/x.txt");
     }},
    {"read-only file at the destination",
     Kind::Copy,
     {{"data/x.txt", "new"}, {"out/x.txt", "old"}},
     "data",
     Origin::Drop,
     "/x.txt",
     "{root}/data/x.txt",
     {{"out/x.txt", "old"}},
     "目标文件只读",
     [](const std::string& root) { chmod((root + "/out/x.txt").c_str(), 0444); }},
    {"two-dot entry",
     Kind::Move,
     {{"secret.txt", "s"}},
     "base",
     Origin::PathList,
     "\\..\\secret.txt",
     "\\..\\secret.txt",
     {{"secret.txt", "s"}, {"out/secret.txt", std::nullopt}},
     "路径含有“..”",
     [](const std::string& root) { fs::create_directories(root + "/base"); }},
};

TEST_F(FileTransferTest, EachEntryReadsOnlyItsFileAndWritesBelowTheOutputFolder) {
    for (const Case& c : kCases) {
        TempFolder tree;
        std::string root = tree.Path().string();
        std::vector<std::string> reasons = Run(c, root);
        // A handled entry must leave no reason at all. A refused one must leave exactly one, so a
        // second reason for the same entry fails too.
        if (c.reason.empty())
            EXPECT_TRUE(reasons.empty()) << c.name << ": " << (reasons.empty() ? "" : reasons[0]);
        else
            EXPECT_EQ(reasons, std::vector<std::string>{c.reason}) << c.name;
        for (const File& file : c.after)
            EXPECT_EQ(ContentOf(root + "/" + Replaced(file.path, root)), file.content)
                << c.name << ": " << file.path;
    }
}

// Calls Prepare alone, so it shows both when the base folder is checked and that the check comes
// before anything is moved. Only lists with loaded entries depend on that folder.
TEST_F(FileTransferTest, LoadedEntriesNeedABaseFolderThatCanBeEntered) {
    const struct {
        const char* name;
        const char* base; // below the root
        Origin origin;
        bool refused;
    } cases[] = {
        {"missing folder", "missing", Origin::PathList, true},
        {"a file, not a folder", "file.txt", Origin::PathList, true},
        {"an existing folder", "data", Origin::PathList, false},
        {"dropped entries do not need it", "missing", Origin::Drop, false},
    };
    for (const auto& c : cases) {
        TempFolder tree;
        std::string root = tree.Path().string();
        TempFolder::WriteAt(root + "/file.txt", "f");
        TempFolder::WriteAt(root + "/data/x.txt", "x");
        // A decoy: if a missing base folder were ignored, "/x.txt" could be mistaken for a file at
        // the root. As the kind is Move, taking it would also remove it, which the check at the
        // end of the loop would notice.
        TempFolder::WriteAt(root + "/x.txt", "at the root");
        fs::create_directories(root + "/out");
        FileTransfer transfer(Kind::Move, S(root + "/" + c.base), S(root + "/out"));
        std::vector<FileTransfer::Entry> entries{{S("/x.txt"), S("/x.txt"), c.origin}};
        // Kept optional so that an error with an empty text still counts as a refusal.
        std::optional<std::string> error;
        try {
            transfer.Prepare(entries);
        } catch (const Base_ns::Error_cl& raised) {
            error = Platform_ns::Utf16ToUtf8(raised.GetDescription().Std());
            // The refusal has to come as a message of the program's own and not as a system error.
            EXPECT_FALSE(raised.IsSysError()) << c.name;
        }
        EXPECT_EQ(error.has_value(), c.refused) << c.name;
        if (error) {
            EXPECT_EQ(*error, "无法进入基础目录。\r\n" + root + "/" + c.base) << c.name;
        }
        EXPECT_EQ(TempFolder::ReadFile(root + "/x.txt"), "at the root") << c.name;
        // Holds for the accepted rows too: Prepare by itself puts nothing into the output folder.
        EXPECT_TRUE(fs::is_empty(root + "/out")) << c.name << ": nothing touched";
    }
}

// What Prepare raised, or an empty text.
std::string PrepareRefusal(FileTransfer& transfer,
                           const std::vector<FileTransfer::Entry>& entries) {
    // An empty text stands for acceptance, so the result fits the plain string that RunAsNobody
    // hands back from its callback. Exceptions other than Error_cl pass through.
    try {
        transfer.Prepare(entries);
    } catch (const Base_ns::Error_cl& raised) {
        return Platform_ns::Utf16ToUtf8(raised.GetDescription().Std());
    }
    return {};
}

// An output folder the user may not enter is refused once, by Prepare, with
// the folder and the reason, before any entry is tried.
TEST_F(FileTransferTest, OutputFolderWithoutPermissionIsRefusedByPrepare) {
    TempFolder tree;
    std::string root = tree.Path().string();
    TempFolder::WriteAt(root + "/x.txt", "x");
    fs::create_directories(root + "/out");
    // Only the tests' own folders are opened for passing through.
    if (geteuid() == 0) {
        // Mode 0711 lets other users pass through without listing. When the private root is /tmp
        // itself, a folder shared with other programs, its mode is left alone.
        if (TestSupport::PrivateRoot() != "/tmp")
            chmod(TestSupport::PrivateRoot().c_str(), 0711);
        chmod(root.c_str(), 0711);
    }
    // Comes after the parents are opened: otherwise the refusal could stem from a folder above and
    // prove nothing about out.
    ASSERT_EQ(chmod((root + "/out").c_str(), 0), 0);
    std::vector<FileTransfer::Entry> entries{{S("/x.txt"), S(root + "/x.txt"), Origin::Drop},
                                             {S("/y.txt"), S(root + "/x.txt"), Origin::Drop}};
    // Root enters a folder whatever its mode: the user the mode applies to
    // tries it.
    std::string refusal = TestSupport::RunAsNobody([&] {
        // Built inside the callback so that the constructor, like Prepare, runs as the user the
        // mode applies to.
        FileTransfer transfer(Kind::Copy, String_cl(), S(root + "/out"));
        return PrepareRefusal(transfer, entries);
    });
    EXPECT_EQ(refusal, "无法打开输出目录。\r\n" + root + "/out（权限不足）");
    // Without this a user other than root could not list the folder for the check that follows.
    chmod((root + "/out").c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(root + "/out"));
    // Once it may be entered, the same run goes ahead.
    FileTransfer transfer(Kind::Copy, String_cl(), S(root + "/out"));
    EXPECT_EQ(PrepareRefusal(transfer, entries), "");
}

// The same text gives different parts by origin: "/a\\b/c.txt" dropped is "a\\b" and "c.txt",
// while a loaded line splits at both kinds of slash. Leading and doubled separators yield no empty
// part.
TEST_F(FileTransferTest, DestinationSplitsAtSlashesOnlyForDroppedEntries) {
    const struct {
        const char* name;
        Origin origin;
        const char* display;
        std::vector<std::u16string> components;
    } cases[] = {
        {"dropped", Origin::Drop, "/a\\b/c.txt", {u"a\\b", u"c.txt"}},
        {"dropped full path", Origin::Drop, "/x/y.txt", {u"x", u"y.txt"}},
        {"loaded", Origin::PathList, "\\a\\b/c.txt", {u"a", u"b", u"c.txt"}},
        {"doubled separators", Origin::PathList, "\\a//b\\\\c.txt", {u"a", u"b", u"c.txt"}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> components;
        for (const String_cl& component :
             FileTransfer::DestinationOf({S(c.display), S(c.display), c.origin}))
            components.push_back(component.Std());
        EXPECT_EQ(components, c.components) << c.name;
    }
}

// After a cancel the box counts what arrived: entries handled in vain are not
// among them.
TEST_F(FileTransferTest, CancelNamesTheEntriesNotHandled) {
    TempFolder tree;
    fs::create_directories(tree / "out");
    // Only this source exists, so the entry for /b fails as missing; /c and /d are never tried.
    TempFolder::WriteAt(tree / "a", "a");
    FileTransfer transfer(Kind::Copy, String_cl(), S(tree / "out"));
    std::vector<FileTransfer::Entry> entries;
    // The name without its slash is joined to the tree, while the display text keeps the slash.
    for (const char* name : {"/a", "/b", "/c", "/d"})
        entries.push_back({S(name), S(tree / (name + 1)), Origin::Drop});
    Platform_ns::FolderCursor cursor = transfer.NewCursor();
    transfer.TransferEntry(0, entries[0], cursor);
    transfer.TransferEntry(1, entries[1], cursor);
    // The 2 is the index of the first entry not tried, so entries 2 and 3 get the cancelled reason
    // and /b keeps its own.
    transfer.NoteCancelled(entries, 2);
    EXPECT_EQ(TempFolder::ReadFile(tree / "out/a"), "a");
    EXPECT_TRUE(transfer.WasCancelled());
    EXPECT_EQ(transfer.Arrived(), 1u);
    std::vector<std::u16string> notDone;
    // Held in a named object because Entries() may refer into the list, and a temporary could be
    // gone before the loop body runs.
    const App_ns::PassedOverList listed = transfer.NotDone();
    for (const auto& entry : listed.Entries())
        notDone.push_back(entry.text.Std() + u"（" + entry.reason.Std() + u"）");
    EXPECT_EQ(notDone, (std::vector<std::u16string>{u"/b（源文件不存在）", u"/c（已取消，未处理）",
                                                    u"/d（已取消，未处理）"}));
}

// Prepare undoes what the journal of a killed run names, and nothing that only
// looks like a temporary.
TEST_F(FileTransferTest, PrepareRemovesTemporariesAKilledRunLeft) {
    TempFolder tree;
    std::string journals = tree / "state/journal";
    TempFolder::WriteAt(tree / "out/a/.plovane-tmp-XyZ789", "half");
    // Has the same prefix and the same length of ending as the leftover above, so removing by the
    // look of the name would take it too. Only the journal tells them apart.
    TempFolder::WriteAt(tree / "out/.plovane-tmp-notes1", "the user's");
    TempFolder::WriteAt(tree / "out/.plovane-config", "the user's");
    // A separate process is needed because the journal must belong to a run that has ended when
    // Prepare reads it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies with its journal open, as a killed run does.
        auto* journal = new Platform_ns::TemporaryJournal(journals);
        int folder = open((tree / "out/a").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            _exit(1);
        // _exit runs no destructors or exit handlers, and the journal is never deleted, so nothing
        // tidies it up. The codes tell a folder that could not be opened (1) from a record that
        // failed (2).
        _exit(journal->Record(folder, ".plovane-tmp-XyZ789",
                              Platform_ns::TemporaryJournal::Kind::Temporary) == 0
                  ? 0
                  : 2);
    }
    int status = 0;
    // The child must be gone before Prepare runs; a status of 0 means it ended by itself with code
    // 0, so the record was made.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    FileTransfer transfer(Kind::Copy, String_cl(), S(tree / "out"), journals);
    // The entry leads to out/b, so the leftover in out/a is found through the journal and not by
    // visiting the entry's own folder. Its source is never made, as no entry is transferred here.
    transfer.Prepare({{S("/b/x.txt"), S(tree / "x.txt"), Origin::Drop}});
    EXPECT_FALSE(fs::exists(tree / "out/a/.plovane-tmp-XyZ789"));
    EXPECT_TRUE(fs::exists(tree / "out/.plovane-tmp-notes1"));
    EXPECT_TRUE(fs::exists(tree / "out/.plovane-config"));
}

// A worker walks the whole list with one cursor, keeping the folders the entry
// before went into open; a folder removed behind its back is made again.
TEST_F(FileTransferTest, AFolderRemovedDuringTheListIsMadeAgain) {
    for (Kind kind : {Kind::Copy, Kind::Move}) {
        const char* name = kind == Kind::Copy ? "copy" : "move";
        TempFolder tree;
        std::vector<FileTransfer::Entry> entries;
        // The order makes the cursor stay in a folder, change to its neighbour and come back: a/b,
        // a/b, a/c, a/b. Each file holds its own path as content, so one written under another's
        // name shows.
        for (const char* path : {"/a/b/1.txt", "/a/b/2.txt", "/a/c/3.txt", "/a/b/4.txt"}) {
            TempFolder::WriteAt(tree / ("src" + std::string(path)), path);
            entries.push_back({S(path), S(tree / ("src" + std::string(path))), Origin::Drop});
        }
        fs::create_directories(tree / "out");
        FileTransfer transfer(kind, String_cl(), S(tree / "out"));
        transfer.Prepare(entries);
        Platform_ns::FolderCursor cursor = transfer.NewCursor();
        transfer.TransferEntry(0, entries[0], cursor);
        // Takes away both a and b while the cursor has been in a/b. On Linux a removed folder that
        // is still open accepts no new names, so the second entry succeeds only if both levels are
        // made again.
        fs::remove_all(tree / "out/a");
        for (size_t index = 1; index < entries.size(); ++index)
            transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
        EXPECT_TRUE(transfer.Failures().empty()) << name;
        // The folder is made again but not its earlier content: the first entry is not transferred
        // a second time.
        EXPECT_FALSE(fs::exists(tree / "out/a/b/1.txt")) << name << ": removed with its folder";
        for (const char* path : {"/a/b/2.txt", "/a/c/3.txt", "/a/b/4.txt"})
            EXPECT_EQ(ContentOf(tree / ("out" + std::string(path))), path) << name;
    }
}

} // namespace
