// "添加 Git 改动…" and "添加有改动的文件…" through the main window's context
// menu: the small window answered by the test as a user would fill it, the
// list filled as a drop of the paths would fill it, and the boxes the user
// reads afterwards.
#include "DialogFixture.h"

#include "CTL/ComboBox.h"
#include "TestRepository.h"
#include "app/gather/LastCopyTimes.h"
#include "app/window/ChangedSinceDialog.h"
#include "app/window/GatherChangesDialog.h"
#include "res/Resource.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace AppTest;
using namespace Resource_ns;
using App_ns::ChangedSinceDialog;
using App_ns::GatherChangesDialog;

namespace {

using Texts = std::vector<std::u16string>;

// "{w}" in a case's texts stands for the work folder.
std::string Expand(const std::string& text, const std::string& work) {
    // Text without the mark comes back unchanged, so a case with an empty base passes "" through.
    // With a work folder /tmp/t, "{w}/repo/" becomes "/tmp/t/repo/".
    std::string expanded = text;
    // The search restarts at the beginning after each replacement, so the loop ends only as long
    // as the work folder's own path does not contain "{w}".
    for (std::size_t at; (at = expanded.find("{w}")) != std::string::npos;)
        expanded.replace(at, 3, work);
    return expanded;
}

// Sets a file's access and modification times to the same whole second, with no nanoseconds, so
// that a file can be placed exactly before or after a chosen time. A failed assertion leaves this
// helper only; the calling test goes on, marked as failed.
void SetModified(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // The flag makes the call act on a symbolic link itself rather than on the file it points to.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The two small windows take their answers through static functions, so an answer belongs to the
// whole process and not to one test. The fixture therefore has to withdraw it after every test.
class GatherChangesTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        dialog->show();
    }
    // The answers are lambdas that hold references to locals of the test body. They are withdrawn
    // before the main window is torn down, so that none can be called after those locals are gone.
    void TearDown() override {
        GatherChangesDialog::SetAnswer(nullptr);
        ChangedSinceDialog::SetAnswer(nullptr);
        DialogFixture::TearDown();
    }

    // A repository at {w}/repo: a rename staged, a file deleted, a Chinese
    // name changed, a new untracked folder; tagged v1 at its only commit.
    void MakeRepository() {
        TestRepository repository(work / "repo");
        // The same text is written to new.txt further down; equal content is what lets Git pair
        // the two paths as a rename.
        repository.Write("old.txt", "a file long enough to be found again after its rename\n");
        repository.Write("gone.txt", "soon deleted\n");
        repository.Write("网页/首页.html", "<p>旧</p>\n");
        repository.StageAll();
        repository.Commit("first");
        repository.Tag("v1");
        repository.Write("new.txt", "a file long enough to be found again after its rename\n");
        repository.Remove("old.txt");
        // Staging at this point divides the changes: the rename is in the index, while the
        // deletion, the edit and the new folder made below exist in the working tree alone. The
        // tests thus cover staged, unstaged and untracked changes together.
        repository.StageAll();
        repository.Remove("gone.txt");
        repository.Write("网页/首页.html", "<p>新</p>\n");
        repository.Write("新/深/文件.txt", "in a new folder\n");
    }
};

// Checks the busy state twice: the menu items must be off, and the handler called directly must
// refuse as well. RunCommand has to switch the items on again by itself, since the test does not
// call EnableControls.
TEST_F(GatherChangesTest, MenuItemsHaveTheirKeyAndAreOffWhileACommandRuns) {
    QAction* git = MenuItem(u"添加 Git 改动…");
    QAction* changed = MenuItem(u"添加有改动的文件…");
    ASSERT_TRUE(git && changed);
    EXPECT_EQ(git->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    bool windowShown = false;
    // The assignment is also the returned value, so a window that did open would be noted and
    // accepted at once instead of waiting for a user.
    GatherChangesDialog::SetAnswer([&](GatherChangesDialog&) { return windowShown = true; });
    dialog->RunCommand([&] {
        dialog->DisableControls();
        EXPECT_FALSE(git->isEnabled());
        EXPECT_FALSE(changed->isEnabled());
        // Calling the handler goes around the disabled menu item, so this exercises the handler's
        // own check.
        dialog->OnAddGitChanges();
    });
    EXPECT_FALSE(windowShown) << "the key reached a busy window";
    EXPECT_TRUE(git->isEnabled());
    EXPECT_TRUE(changed->isEnabled());
}

// One run of the Git command: the state before, the user's answer and everything visible
// afterwards. The texts in base, baseAfter, boxLines and picked may contain "{w}"; those in listed
// are compared as they stand, relative to the base folder.
struct GitCase {
    const char* name;
    const char* base; // the base folder box before
    // Plays the user in the small window: true accepts it, false cancels it.
    std::function<bool(GatherChangesDialog&, const std::string& work)> answer;
    const char* baseAfter;
    Texts listed;
    std::vector<std::string> boxLines; // each line a box shows, in order; none: no box
    const char* picked = nullptr;      // the "..." picker's answer
};

// Fills the window as a typing user would and accepts it. A null reference chooses the uncommitted
// changes. With a reference the "since" choice is not set here, so those cases also rely on the
// typed text selecting it.
bool Gather(GatherChangesDialog& ask, const std::string& folder, const char* reference) {
    ask.FolderField()->setText(QString::fromStdString(folder));
    // Qt sends editingFinished for a user's input but not for setText, so the signal is sent by
    // hand to make the window take note of the folder.
    emit ask.FolderField()->editingFinished();
    if (reference != nullptr)
        ask.ReferenceBox()->setEditText(QString::fromUtf8(reference));
    else
        ask.UncommittedChoice()->setChecked(true);
    return true;
}

// Runs every case in the same main window. The first two differ in what counts as a change:
// uncommitted changes include the untracked 新/深/文件.txt, changes since v1 do not. Both report
// gone.txt and old.txt as deleted, because a file that no longer exists cannot be listed.
TEST_F(GatherChangesTest, GitChangesFillTheListAsADropWould) {
    MakeRepository();
    // This folder lies beside the repository and not inside it, so looking upwards from it must
    // not find repo.
    TestSupport::TempFolder::WriteAt(work / "plain/a.txt", "no repository\n");
    const GitCase cases[] = {
        {"uncommitted, the empty base box gets the top folder",
         "",
         [](GatherChangesDialog& ask, const std::string& w) {
             // The folder given is below the top of the repository. The changes of the whole
             // repository are still expected, and the base becomes {w}/repo/ rather than the
             // subfolder.
             return Gather(ask, w + "/repo/网页", nullptr);
         },
         "{w}/repo/",
         {u"new.txt", u"新/深/文件.txt", u"网页/首页.html"},
         {"有 2 个改动未加入列表：", "{w}/repo/gone.txt（已删除，未添加）",
          "{w}/repo/old.txt（已删除，未添加）"}},
        {"since a tag, the base above the repository",
         "{w}/",
         [](GatherChangesDialog& ask, const std::string& w) {
             // The base box is already filled and must be kept, so the paths are shown from there:
             // repo/new.txt instead of new.txt.
             return Gather(ask, w + "/repo", "v1");
         },
         "{w}/",
         {u"repo/new.txt", u"repo/网页/首页.html"},
         {"有 2 个改动未加入列表：", "{w}/repo/gone.txt（已删除，未添加）",
          "{w}/repo/old.txt（已删除，未添加）"}},
        {"the folder from the picker",
         "{w}/repo/",
         [](GatherChangesDialog& ask, const std::string&) {
             // No folder is typed and no choice is made: the picker's answer and the default
             // choice have to be enough.
             ask.BrowseButton()->click();
             return true;
         },
         "{w}/repo/",
         {u"new.txt", u"新/深/文件.txt", u"网页/首页.html"},
         {"有 2 个改动未加入列表：", "{w}/repo/gone.txt（已删除，未添加）",
          "{w}/repo/old.txt（已删除，未添加）"},
         "{w}/repo"},
        {"a name that is no commit",
         "",
         [](GatherChangesDialog& ask, const std::string& w) {
             // The folder alone would have been good for filling the base box. It stays empty, so
             // a failed gathering must not change it.
             return Gather(ask, w + "/repo", "nosuch");
         },
         "",
         {},
         {"“nosuch”不是一个提交，未添加任何文件。"}},
        {"a folder outside any repository",
         "",
         [](GatherChangesDialog& ask, const std::string& w) {
             return Gather(ask, w + "/plain", nullptr);
         },
         "",
         {},
         {"“{w}/plain”不在任何 Git 仓库中，未添加任何文件。"}},
        {"cancelled",
         "",
         [](GatherChangesDialog& ask, const std::string& w) {
             // Everything is filled in as in a successful run before the window is cancelled, so
             // an empty list and an empty base prove that the input was dropped.
             Gather(ask, w + "/repo", nullptr);
             return false;
         },
         "",
         {},
         {}},
    };
    const std::string root = work.Path().string();
    for (const GitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Click(kClearButton);
        SetBaseDirectory(Expand(c.base, root));
        // Boxes pile up over the cases, so each case compares with the count before it: the second
        // case starts at 1 and must end at 2.
        const std::size_t boxesBefore = boxes.Boxes().size();
        asked.clear();
        if (c.picked != nullptr)
            Answer(Expand(c.picked, root));
        // The lambda refers to the current case and to root; Trigger runs it within the same round
        // of the loop, while both exist.
        GatherChangesDialog::SetAnswer(
            [&](GatherChangesDialog& ask) { return c.answer(ask, root); });
        Trigger(u"添加 Git 改动…");
        EXPECT_EQ(DisplayTexts(), c.listed);
        EXPECT_EQ(U8(dialog->BaseDirectoryBox().GetText().Std()), Expand(c.baseAfter, root));
        if (c.boxLines.empty()) {
            EXPECT_EQ(boxes.Boxes().size(), boxesBefore);
        } else {
            // Has to stop the test when it fails, because back() below needs at least one box.
            ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
            // The expected lines are joined by "\r\n" with none after the last, so the whole text
            // of the box is compared, and an extra line would fail too.
            std::string expected;
            for (const std::string& line : c.boxLines)
                expected += (expected.empty() ? "" : "\r\n") + Expand(line, root);
            EXPECT_EQ(U8(boxes.Boxes().back().text), expected);
        }
        // A picker may appear only in the case that supplies an answer for it; in the others even
        // one request is a failure.
        ASSERT_EQ(asked.size(), c.picked != nullptr ? 1u : 0u);
        for (const AskedPicker& picker : asked) {
            EXPECT_EQ(picker.request.title, u"请选择仓库文件夹：");
            EXPECT_EQ(U8(picker.request.start), Expand(c.base, root)) << "starts at the base";
        }
    }
}

// The repository has one branch, one tag and one commit, so the field must offer three entries in
// that order. Picking the last then shows that an entry chosen from the list works as a reference.
TEST_F(GatherChangesTest, TheCommitFieldCompletesBranchesTagsAndCommits) {
    MakeRepository();
    SetBaseDirectory(work / "repo/");
    std::vector<std::string> offered;
    GatherChangesDialog::SetAnswer([&](GatherChangesDialog& ask) {
        // The entries are copied out while the window is open and compared after the command has
        // ended.
        for (int index = 0; index < ask.ReferenceBox()->count(); ++index)
            offered.push_back(ask.ReferenceBox()->itemText(index).toStdString());
        EXPECT_TRUE(ask.UncommittedChoice()->isChecked()) << "the default choice";
        // Choosing the commit from the list gathers since it.
        ask.ReferenceBox()->setCurrentIndex(ask.ReferenceBox()->count() - 1);
        // The test has only picked an entry; the window itself must have moved the choice from
        // "uncommitted" to "since".
        EXPECT_TRUE(ask.SinceChoice()->isChecked());
        return true;
    });
    Trigger(u"添加 Git 改动…");
    ASSERT_EQ(offered.size(), 3u);
    // The name of the first branch depends on the Git settings of the machine, so both usual names
    // are accepted.
    EXPECT_TRUE(offered[0] == "master" || offered[0] == "main") << offered[0];
    EXPECT_EQ(offered[1], "v1");
    // What stands before the first space is not compared; the rest must be the commit's message,
    // "first".
    EXPECT_EQ(offered[2].substr(offered[2].find(' ')), " first");
    EXPECT_EQ(DisplayTexts(), (Texts{u"new.txt", u"网页/首页.html"})) << "since the commit chosen";
}

// Files are set one minute before or after the given time, so neither rounding nor the speed of
// the test can change the result.
TEST_F(GatherChangesTest, ChangedFilesAreThoseLaterThanTheTimeGiven) {
    const time_t then = 1700000000;
    for (const char* name : {"old.txt", "sub/old.txt"}) {
        work.WriteFile(name, "old");
        SetModified(work / name, then - 60);
    }
    // All of these are late enough to be listed. Only their folders keep .git/HEAD,
    // sub/.svn/entries and sub/.hg/store out, while .gitx shows that a name merely beginning with
    // .git is not excluded.
    for (const char* name : {"new.txt", "sub/deep/new.txt", ".gitx/kept.txt", ".git/HEAD",
                             "sub/.svn/entries", "sub/.hg/store"}) {
        work.WriteFile(name, "new");
        SetModified(work / name, then + 60);
    }
    // The link is made now, well after the given time, and points to a listed file; it is still
    // expected to be left out.
    ASSERT_EQ(::symlink("new.txt", (work / "link").c_str()), 0);
    SetBaseDirectory(work.Path().string() + "/");
    ChangedSinceDialog::SetAnswer([&](ChangedSinceDialog& ask) {
        EXPECT_EQ(U8(ask.Folder().Std()), work.Path().string() + "/")
            << "the base folder by default";
        ask.TimeField()->setDateTime(QDateTime::fromSecsSinceEpoch(then));
        return true;
    });
    Trigger(u"添加有改动的文件…");
    EXPECT_EQ(DisplayTexts(), (Texts{u".gitx/kept.txt", u"new.txt", u"sub/deep/new.txt"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Copies from a base folder, edits some files and accepts the offered time unchanged. The search
// covers the whole base folder, not just what was copied: unchanged.txt was not dropped, and stays
// off the list because it is older than the copy.
TEST_F(GatherChangesTest, TheDefaultTimeIsTheLastSuccessfulCopyFromTheBaseFolder) {
    const std::string source = work / "site";
    for (const char* name : {"index.html", "css/site.css", "unchanged.txt"})
        TestSupport::TempFolder::WriteAt(source + '/' + name, name);
    SetBaseDirectory(source + "/");
    ASSERT_TRUE(Drop({source + "/index.html", source + "/css"}));
    ProcessEvents();
    std::filesystem::create_directory(work / "out");
    Answer(work / "out");
    Click(kCopyButton);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(boxes.Boxes().empty()) << U8(boxes.Boxes().front().text);
    // The time is looked up by the base folder exactly as it was set, with its closing slash.
    const auto copied = App_ns::LastCopyTimes::Of(Base_ns::String_cl(U16(source + "/")));
    ASSERT_TRUE(copied.has_value()) << "a successful copy records its time";
    // Edited after the copy: one file now, one an hour later; one left as it was.
    TestSupport::TempFolder::WriteAt(source + "/index.html", "edited");
    SetModified(source + "/css/site.css", std::time(nullptr) + 3600);
    Click(kClearButton);
    ChangedSinceDialog::SetAnswer([&](ChangedSinceDialog& ask) {
        // Whole seconds are compared here. The files may have been written within the same second
        // as the copy, and then unchanged.txt stays out only if the finer part of the recorded
        // time counts too.
        EXPECT_EQ(ask.TimeField()->dateTime().toSecsSinceEpoch(), copied->tv_sec);
        return true;
    });
    Trigger(u"添加有改动的文件…");
    EXPECT_EQ(DisplayTexts(), (Texts{u"css/site.css", u"index.html"}));
}

TEST_F(GatherChangesTest, ACancelledOrUnfinishedCopyRecordsNoTime) {
    const std::string source = work / "site";
    TestSupport::TempFolder::WriteAt(source + "/a.txt", "a");
    SetBaseDirectory(source + "/");
    // The drop takes the missing path without complaint, so the failure comes during the copy:
    // a.txt can be copied and missing.txt cannot.
    ASSERT_TRUE(Drop({source + "/a.txt", source + "/missing.txt"}));
    ProcessEvents();
    std::filesystem::create_directory(work / "out");
    Answer(work / "out");
    Click(kCopyButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(U16("missing.txt")), std::u16string::npos);
    // One file that failed is enough to leave the folder without a time; otherwise the next search
    // would start from a copy that was not complete.
    EXPECT_FALSE(App_ns::LastCopyTimes::Of(Base_ns::String_cl(U16(source + "/"))).has_value());
}

} // namespace
