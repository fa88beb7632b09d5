// "保存为压缩包…" through the dialog: when it is offered, the picker and the
// type, the remembered folder, cancel and failures.
#include "DialogFixture.h"

#include "app/progress/ProgressWindow.h"
#include "app/progress/TransferSeam.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
using TestSupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// Triggers the archive action of the dialog's list menu with a scripted picker answer, then judges
// the outcome from the files on disk, the recorded picker requests and the recorded message boxes.
// The fixture lays out a small source tree in data and an empty target folder out; a test drops
// entries, may install an entry hook, and calls Save. The hook runs on the writing thread, so
// there a test looks at the unfinished state, holds the writing back or asks for a cancel. It has
// to be set before Save, because the checks after Save expect the command to be over.
const std::u16string kCaption = u"保存为压缩包…";

// Waits on the writing thread until condition holds, for at most ten seconds.
template <typename Condition> bool WaitFor(Condition condition) {
    // 2000 rounds of 5 ms make up the ten seconds; the condition is tested before the sleep, so
    // one that already holds costs no wait.
    for (int round = 0; round < 2000; ++round) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The progress window's title and count line, read on the UI thread.
QStringList ProgressTexts() {
    // Captured by reference below, which works because get() keeps this frame alive until the UI
    // thread has set the value.
    std::promise<QStringList> result;
    QMetaObject::invokeMethod(
        qApp,
        [&result] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<App_ns::ProgressWindow*>(widget))
                    return result.set_value({window->windowTitle(), window->CountLabel()->text()});
            }
            // Without a progress window the answer is an empty list, so the caller's size check
            // fails instead of get() waiting forever.
            result.set_value({});
        },
        Qt::QueuedConnection);
    // Blocks until the queued call has run, so it must not be called on the UI thread, which would
    // then wait for its own event loop.
    return result.get_future().get();
}

int Shell(const std::string& command) {
    int status = std::system((command + " > /dev/null 2>&1").c_str());
    // A tool that is not installed comes back as the shell's 127 and so fails the check for 0; a
    // command ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveArchiveTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        data = work / "data";
        out = work / "out";
        fs::create_directories(out);
        // One file inside a folder and one beside it: two files in all, the number the summaries
        // below are counted from.
        TempFolder::WriteAt(data + "/一/a.txt", "a");
        TempFolder::WriteAt(data + "/二.txt", "two");
        // Entries are named relative to this folder, as in the “/f/x.zip” of the refusal message
        // further down.
        SetBaseDirectory(data);
    }

    void AddBoth() { ASSERT_TRUE(Drop({data + "/一", data + "/二.txt"})); }

    QAction* Action() {
        for (QAction* action : dialog->ListMenu()->actions()) {
            if (action->text() == QString::fromStdU16String(kCaption))
                return action;
        }
        // A fatal assertion needs a function returning void, so the failure is recorded here and
        // null is returned.
        ADD_FAILURE() << "no menu item";
        return nullptr;
    }

    void Save(const std::string& answer) {
        // The answer is laid ready first, since the picker asks for it while the action is being
        // triggered.
        Answer(answer);
        Action()->trigger();
        ProcessEvents();
    }

    String_cl Setting(const std::u16string& key) {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(key));
    }

    std::string data;
    std::string out;
};

TEST_F(SaveArchiveTest, OfferedExactlyWhenTheListHasEntriesAndNotWhileACommandRuns) {
    ASSERT_NE(Action(), nullptr);
    EXPECT_EQ(Action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_FALSE(Action()->isEnabled());
    AddBoth();
    EXPECT_TRUE(Action()->isEnabled());
    // Starts as true, so the check after Save also fails if the hook did not run; atomic because
    // the hook writes it from another thread.
    std::atomic<bool> enabledWhileRunning{true};
    dialog->Transfers().SetEntryHook([&](int) { enabledWhileRunning = Action()->isEnabled(); });
    Save(out + "/x.zip");
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_TRUE(Action()->isEnabled());
    Click(kClearButton);
    EXPECT_FALSE(Action()->isEnabled());
}

TEST_F(SaveArchiveTest, WritesTheArchiveAndRemembersItsFolderUnderAKeyOfItsOwn) {
    AddBoth();
    Save(out + "/备份");
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].kind, "save");
    EXPECT_EQ(asked[0].request.defaultExtension, u"zip");
    EXPECT_NE(asked[0].request.filter.find(u"*.tar.zst"), std::u16string::npos);
    // Typed without an ending, the name gets the chosen type's.
    ASSERT_TRUE(fs::exists(out + "/备份.zip"));
    // The UTF-8 locale lets unzip deal with the Chinese names, both the archive's and its
    // members'.
    EXPECT_EQ(Shell("LC_ALL=C.UTF-8 unzip -tq '" + out + "/备份.zip'"), 0);
    EXPECT_EQ(TempFolder::ReadFile(out + "/备份.zip").substr(0, 2), "PK");
    EXPECT_EQ(Setting(u"压缩包目录").Std(), U16(out));
    // The folders remembered under these two other keys must stay untouched by saving an archive.
    EXPECT_TRUE(Setting(u"输出目录").IsEmpty());
    EXPECT_TRUE(Setting(u"批处理文件目录").IsEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());

    // The next picker starts there.
    Save(out + "/again.zip");
    ASSERT_EQ(asked.size(), 2U);
    // What is remembered is the folder alone, without the file name.
    EXPECT_EQ(asked[1].request.start, U16(out));
}

struct EndingCase {
    std::string name;
    std::string magic;
};

class SaveArchiveEndingTest : public SaveArchiveTest,
                              public testing::WithParamInterface<EndingCase> {};

TEST_P(SaveArchiveEndingTest, TheNamesEndingDecidesTheType) {
    AddBoth();
    Save(out + "/" + GetParam().name);
    std::string bytes = TempFolder::ReadFile(out + "/" + GetParam().name);
    // Compares just as many leading bytes as the row gives, so rows may have magics of different
    // length.
    EXPECT_EQ(bytes.substr(0, GetParam().magic.size()), GetParam().magic);
    // bsdtar recognises the format from the content, so one command can list all four types.
    EXPECT_EQ(Shell("LC_ALL=C.UTF-8 bsdtar -tf '" + out + "/" + GetParam().name + "'"), 0);
}

// The upper-case row shows that the ending is matched without regard to case. The xz bytes are
// split into two literals because a hex escape would take the following 7 as one more digit.
INSTANTIATE_TEST_SUITE_P(Endings, SaveArchiveEndingTest,
                         testing::Values(EndingCase{"a.zip", "PK\3\4"},
                                         EndingCase{"a.tar.gz", "\x1f\x8b"},
                                         EndingCase{"a.tar.xz", "\xfd"
                                                                "7zXZ"},
                                         EndingCase{"a.TAR.ZST", "\x28\xb5\x2f\xfd"}));

TEST_F(SaveArchiveTest, TheCopysProgressWindowShowsAfterASecondWithFilesAndBytes) {
    // Time stands still unless the hook moves it, so the one-second limit is tested to the
    // millisecond without depending on the machine's speed.
    std::atomic<long> clockMs{0};
    auto& seam = dialog->Transfers();
    seam.SetClock([&clockMs] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs.load()));
    });
    // One megabyte beside files of 1 and 3 bytes, so that the byte count rounds to 1.0 MB.
    TempFolder::WriteAt(data + "/一/b.bin", std::string(size_t{1024} * 1024, 'b'));
    AddBoth();
    // Starts as true, so that a hook that was not reached fails the test.
    bool shownEarly = true;
    QStringList texts;
    seam.SetEntryHook([&](int index) {
        if (index != 1)
            return;
        int seen = seam.Ticks();
        clockMs = 999;
        // A tick already under way may have read the old time; the second one after the change has
        // surely seen 999 ms.
        WaitFor([&] { return seam.Ticks() >= seen + 2; });
        shownEarly = seam.ProgressShown();
        clockMs = 1000;
        // A failure here leaves just the hook; the texts then stay empty and the size check after
        // Save fails the test.
        ASSERT_TRUE(WaitFor([&] { return seam.ProgressShown(); }));
        // The total is counted beside the writing; the window shows it once known.
        WaitFor([&] {
            seen = seam.Ticks();
            // Waiting for a new tick gives the window a chance to refresh its texts before they
            // are read.
            WaitFor([&] { return seam.Ticks() >= seen + 1; });
            texts = ProgressTexts();
            return texts.size() == 2 && texts[1].contains(QStringLiteral("/ 3 个文件"));
        });
    });
    Save(out + "/x.zip");
    EXPECT_FALSE(shownEarly);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("保存为压缩包"));
    // At index 1 the folder's two files, the megabyte among them, are already done and “二.txt” is
    // still to come.
    EXPECT_EQ(texts[1], QStringLiteral("已完成 2 / 3 个文件，1.0 / 1.0 MB"));
    EXPECT_FALSE(seam.ProgressShown()) << "the window goes with the command";
}

TEST_F(SaveArchiveTest, CancelLeavesTheOldArchiveAsItWasAndNothingElse) {
    AddBoth();
    TempFolder::WriteAt(out + "/old.zip", "the old archive");
    dialog->Transfers().SetEntryHook([this](int index) {
        // Cancels at the second entry, when the writing has already begun.
        if (index == 1)
            dialog->Transfers().RequestCancel();
    });
    Save(out + "/old.zip");
    // The old content must survive, so the new archive may not be written straight over the
    // target.
    EXPECT_EQ(TempFolder::ReadFile(out + "/old.zip"), "the old archive");
    int files = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(out))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary left behind";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SaveArchiveTest, ASourceThatCannotBeReadIsListedInTheSummary) {
    AddBoth();
    // Deleted after it was listed: the entry is still in the list when its file can no longer be
    // opened.
    fs::remove(data + "/二.txt");
    Save(out + "/x.zip");
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].title, u"压缩包未包含全部文件");
    EXPECT_TRUE(boxes.Boxes()[0].text.starts_with(u"已存入 1 个，未存入 1 个\r\n"));
    EXPECT_NE(boxes.Boxes()[0].details.find(u"二.txt"), std::u16string::npos);
    // The archive must be complete and readable even though one source was left out.
    EXPECT_EQ(Shell("LC_ALL=C.UTF-8 unzip -tq '" + out + "/x.zip'"), 0);
}

TEST_F(SaveArchiveTest, AFolderThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    AddBoth();
    Save(out + "/missing/x.zip");
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_NE(boxes.Boxes()[0].text.find(u"未能写入压缩包"), std::u16string::npos);
    // The missing target folder must not be created on the way to the failure.
    EXPECT_FALSE(fs::exists(out + "/missing"));
}

// Chosen as the archive's own target, a listed file would be replaced by an
// archive that leaves it out: the answer to the picker is refused at once,
// before anything is written.
TEST_F(SaveArchiveTest, ATargetThatIsAListedFileIsRefusedAsSoonAsItIsChosen) {
    TempFolder::WriteAt(data + "/f/x.zip", "the listed archive");
    ASSERT_TRUE(Drop({data + "/f/x.zip", data + "/二.txt"}));
    std::atomic<bool> started{false};
    dialog->Transfers().SetEntryHook([&started](int) { started = true; });
    Save(data + "/f/x.zip");
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, u"未能写入压缩包“" + U16(data + "/f/x.zip") +
                                         u"”：它就是列表中的“/f/x.zip”，会被压缩包替换");
    EXPECT_EQ(TempFolder::ReadFile(data + "/f/x.zip"), "the listed archive");
    // The listed file is alone in its folder, so the refusal left no temporary beside it.
    EXPECT_EQ(TempFolder::NamesIn(data + "/f"), std::vector<std::string>{"x.zip"});
}

// A name whose bytes are not UTF-8 cannot be a zip member's: it is listed
// with its reason, and the rest of the archive is written.
TEST_F(SaveArchiveTest, ANameThatIsNotUtf8IsListedInTheSummaryOfAZip) {
    // The byte 0xFF cannot occur in UTF-8, yet it is allowed in a Linux file name.
    TempFolder::WriteAt(data + "/一/bad\xffname.txt", "not utf-8");
    AddBoth();
    Save(out + "/x.zip");
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    // The two stored are “a.txt” and “二.txt”; the bad name costs just its own file.
    EXPECT_TRUE(boxes.Boxes()[0].text.starts_with(u"已存入 2 个，未存入 1 个\r\n"));
    EXPECT_NE(boxes.Boxes()[0].details.find(u"文件名不是有效的 UTF-8 文本"), std::u16string::npos);
    EXPECT_EQ(Shell("LC_ALL=C.UTF-8 unzip -tq '" + out + "/x.zip'"), 0);
}

} // namespace
