// How 复制, 移动, 保存为压缩包… and 生成批处理文件 end: all done, a line under
// the list saying what and where; less done, or cancelled, a report titled by
// what happened, counting what arrived and what did not, with every name in
// its details.
#include "DialogFixture.h"

#include "app/window/CommandEnding.h"
#include "app/window/ListStatusLine.h"
#include "platform/desktop/DesktopHandler.h"
#include "res/Resource.h"
#include "support/ListEntries.h"
#include "support/OpenedFolders.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

enum class Command { Copy, Move, Archive, Script, Batch };
enum class Ending { Success, Partly, Cancel };

struct EndingCase {
    const char* name;
    Command command;
    Ending ending;
    // The report's title; empty: no report, the line under the list tells.
    std::u16string title;
    // The report's first line, or the line under the list with "<to>" for
    // where the command wrote.
    std::u16string said;
};

const EndingCase kEndingCases[] = {
    {"copy", Command::Copy, Ending::Success, u"", u"已复制 3 个文件（3 B）到 <to>"},
    {"copy, one missing", Command::Copy, Ending::Partly, u"复制未全部完成",
     u"已复制 3 个，未复制 1 个"},
    {"copy cancelled", Command::Copy, Ending::Cancel, u"已取消复制", u"已复制 2 个，未复制 1 个"},
    {"move", Command::Move, Ending::Success, u"", u"已移动 3 个文件到 <to>"},
    {"move, one missing", Command::Move, Ending::Partly, u"移动未全部完成",
     u"已移动 3 个，未移动 1 个"},
    {"move cancelled", Command::Move, Ending::Cancel, u"已取消移动", u"已移动 2 个，未移动 1 个"},
    {"archive", Command::Archive, Ending::Success, u"", u"已存入 3 个文件到 <to>"},
    {"archive, one missing", Command::Archive, Ending::Partly, u"压缩包未包含全部文件",
     u"已存入 3 个，未存入 1 个"},
    // Nothing is written, so there is nothing to list or open.
    {"archive cancelled", Command::Archive, Ending::Cancel, u"",
     u"已取消保存压缩包，未写入任何文件"},
    {"script", Command::Script, Ending::Success, u"", u"已写入 3 个路径到 <to>"},
    {"script, one left out", Command::Script, Ending::Partly, u"脚本未包含全部路径",
     u"已写入 3 个路径，未写入 1 个"},
    {"batch file", Command::Batch, Ending::Success, u"", u"已写入 3 个路径到 <to>"},
    {"batch file, one left out", Command::Batch, Ending::Partly, u"批处理文件未包含全部路径",
     u"已写入 3 个路径，未写入 1 个"},
};

class CommandEndingTest : public DialogFixture {
protected:
    // A fresh dialog listing a.txt, b.txt and c.txt of a fresh folder, and
    // for a partial ending a fourth entry that cannot be done.
    void ListFiles(const std::string& folder, Command command, Ending ending) {
        OpenDialog();
        for (const char* name : {"a", "b", "c"})
            work.WriteFile(folder + "/data/" + name + ".txt", name);
        const std::string data = work / (folder + "/data");
        SetBaseDirectory(data);
        ASSERT_TRUE(Drop({data + "/a.txt", data + "/b.txt", data + "/c.txt"}));
        if (ending != Ending::Partly)
            return;
        // The scripts leave out a name with a line break; the others miss a
        // file that is gone.
        const bool script = command == Command::Script || command == Command::Batch;
        const std::u16string display = script ? u"/d\nx.txt" : u"/gone.txt";
        TestSupport::AddEntry(dialog->FileList(), String_cl(display),
                              String_cl(U16(data) + display));
        dialog->EnableControls();
    }

    // Runs the command; returns where it wrote.
    std::string Run(const std::string& folder, Command command, Ending ending) {
        if (ending == Ending::Cancel) {
            dialog->Transfers().SetWorkers(1);
            dialog->Transfers().SetEntryHook([this](int index) {
                if (index == 1)
                    dialog->Transfers().RequestCancel();
            });
        }
        std::string out = work / (folder + "/out");
        fs::create_directories(out);
        switch (command) {
        case Command::Copy:
        case Command::Move:
            Answer(out);
            Click(command == Command::Copy ? kCopyButton : kMoveButton);
            return out;
        case Command::Archive:
            Answer(out + "/x.zip");
            Trigger(u"保存为压缩包…");
            ProcessEvents();
            return out + "/x.zip";
        case Command::Script:
        case Command::Batch:
            std::string file = out + (command == Command::Script ? "/copy.sh" : "/copy.bat");
            Answer(file);
            Click(kMakeBatchButton);
            return file;
        }
        return {};
    }

    std::u16string StatusLine() { return dialog->StatusLine().SummaryText().toStdU16String(); }

    TestSupport::OpenedFolders openedFolders;
    std::vector<std::string>& opened = openedFolders.opened;
};

TEST_F(CommandEndingTest, EachCommandEndsWithItsLineOrItsReport) {
    int index = 0;
    for (const EndingCase& c : kEndingCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "case" + std::to_string(++index);
        ListFiles(folder, c.command, c.ending);
        const std::string to = Run(folder, c.command, c.ending);
        if (c.title.empty()) {
            EXPECT_TRUE(boxes.Boxes().empty());
            std::u16string said = c.said;
            if (const std::size_t at = said.find(u"<to>"); at != std::u16string::npos)
                said.replace(at, 4, U16(to));
            EXPECT_EQ(StatusLine(), said);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            const TestSupport::ShownBox& box = boxes.Boxes()[0];
            EXPECT_EQ(box.title, c.title);
            EXPECT_TRUE(box.warning);
            EXPECT_EQ(box.text.substr(0, box.text.find(u"\r\n")), c.said) << U8(box.text);
            // Whatever did not arrive is named in the details, one a line.
            EXPECT_FALSE(box.details.empty());
            EXPECT_TRUE(box.details.ends_with(u"\n"));
            EXPECT_TRUE(StatusLine().starts_with(u"共 ")) << "a report, not a line";
        }
        CloseDialog();
        boxes.Clear();
    }
}

// The line offers "打开" for the folder written to, is what a screen reader
// reads as the line's name, and goes when the list changes.
TEST_F(CommandEndingTest, SuccessLineOpensTheDestinationAndLastsUntilTheListChanges) {
    ListFiles("open", Command::Copy, Ending::Success);
    QPushButton* open = dialog->StatusLine().OpenButton();
    ASSERT_NE(open, nullptr);
    dialog->show();
    EXPECT_FALSE(open->isVisible());
    const std::string out = Run("open", Command::Copy, Ending::Success);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->text(), QStringLiteral("打开"));
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(&dialog->StatusLine());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name).toStdU16String(), StatusLine());
    // Shortened in the middle where the window is narrow, the line as shown
    // ends before its link begins.
    ProcessEvents();
    const QString shown = dialog->StatusLine().text();
    EXPECT_LE(dialog->StatusLine().fontMetrics().horizontalAdvance(shown), open->x())
        << shown.toStdString();
    open->click();
    EXPECT_EQ(opened, std::vector<std::string>{out});

    // The line of a script opens the folder that holds it.
    opened.clear();
    const std::string script = Run("open", Command::Script, Ending::Success);
    open->click();
    EXPECT_EQ(opened, std::vector<std::string>{fs::path(script).parent_path().string()});

    work.WriteFile("open/data/d.txt", "d");
    ASSERT_TRUE(Drop({work / "open/data/d.txt"}));
    EXPECT_TRUE(StatusLine().starts_with(u"共 4 项")) << U8(StatusLine());
    EXPECT_FALSE(open->isVisible());
}

// A folder moved in one rename brings its files, each counted; one copied
// file by file counts the same.
TEST_F(CommandEndingTest, AFolderCountsTheFilesItBrought) {
    for (const int button : {kCopyButton, kMoveButton}) {
        const std::string folder = button == kCopyButton ? "copied" : "moved";
        OpenDialog();
        for (const char* name : {"dir/a.txt", "dir/b.txt", "dir/sub/c.txt"})
            work.WriteFile(folder + "/data/" + name, name);
        const std::string data = work / (folder + "/data");
        const std::string out = work / (folder + "/out");
        fs::create_directories(out);
        SetBaseDirectory(data);
        ASSERT_TRUE(Drop({data + "/dir"}));
        Answer(out);
        Click(button);
        EXPECT_TRUE(fs::exists(out + "/dir/sub/c.txt")) << folder;
        EXPECT_TRUE(StatusLine().starts_with(button == kCopyButton ? u"已复制 3 个文件"
                                                                   : u"已移动 3 个文件"))
            << U8(StatusLine());
        CloseDialog();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A copy of only changed files counts the files it found up to date apart
// from those it copied, in the line and in the report alike.
TEST(CommandEndingUpToDateTest, FilesFoundUpToDateAreCountedApart) {
    using App_ns::CommandEnding;
    CommandEnding done(CommandEnding::Command::Copy, 1, 5, u"/out", App_ns::PassedOverList(),
                       false);
    done.SetUpToDate(2);
    EXPECT_FALSE(done.NeedsReport());
    EXPECT_EQ(done.SuccessLine(), u"已复制 1 个文件（5 B）到 /out，2 个文件已是最新");

    App_ns::PassedOverList missing;
    missing.Add(String_cl(u"/gone.txt"), String_cl(u"源文件不存在"));
    CommandEnding partly(CommandEnding::Command::Copy, 1, 5, u"/out", missing, false);
    partly.SetUpToDate(0);
    EXPECT_EQ(partly.FirstLine(), u"已复制 1 个，0 个已是最新，未复制 1 个");

    // Without the choice nothing is said of it.
    CommandEnding plain(CommandEnding::Command::Copy, 1, 5, u"/out", App_ns::PassedOverList(),
                        false);
    EXPECT_EQ(plain.SuccessLine(), u"已复制 1 个文件（5 B）到 /out");
}

struct ElideCase {
    std::u16string name;
    std::size_t most;
    std::u16string shown;
};

TEST(CommandEndingElideTest, LongNamesLoseTheirMiddleNeverHalfACharacter) {
    const ElideCase cases[] = {
        {u"/short.txt", 60, u"/short.txt"},
        {u"/abcdefghij", 11, u"/abcdefghij"},
        {u"/abcdefghijk", 11, u"/abcd…ghijk"},
        // A character beyond the basic plane is two units: kept whole or left
        // out whole, at either end.
        {u"/ab\U0001F600cdefgh", 9, u"/ab…efgh"},
        {u"/abcde\U0001F600fgh", 9, u"/abc…fgh"},
    };
    for (const ElideCase& c : cases)
        EXPECT_EQ(App_ns::CommandEnding::ElidedInMiddle(c.name, c.most), c.shown)
            << U8(c.name) << " in " << c.most;
}

} // namespace
