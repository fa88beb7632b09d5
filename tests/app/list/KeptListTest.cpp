// The list outlives the window: what a window held is offered at the next
// start and comes back exactly; 清空 can be undone once; files a start names
// that do not exist are named in one box.
#include "DialogFixture.h"

#include "CTL/ComboBox.h"
#include "app/list/ListKeeper.h"
#include "app/window/ListStatusLine.h"
#include "res/Resource.h"
#include "support/ListEntries.h"
#include "support/ListKeeperProbe.h"
#include "support/ScratchDisk.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace AppTest;
using Base_ns::String_cl;
using Resource_ns::kClearButton;

namespace {

class KeptListTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        work.WriteFile("base/a.txt", "a");
        work.WriteFile("base/sub/b.txt", "bb");
        work.WriteFile("elsewhere/c.txt", "ccc");
        work.WriteFile("base/odd\nname\\.txt", "d");
    }

    // What the status line offers once the kept list has been looked at.
    std::size_t Offered() {
        QPushButton* offer = dialog->StatusLine().OfferButton();
        QDeadlineTimer guard(30000); // a hang guard
        while (!App_ns::ListKeeperProbe::OfferChecked(*dialog->Keeper()) && !guard.hasExpired()) {
            ProcessEvents();
            QThread::msleep(5);
        }
        ProcessEvents();
        EXPECT_EQ(offer->isVisibleTo(dialog.get()), dialog->Keeper()->OfferedCount() > 0);
        return dialog->Keeper()->OfferedCount();
    }

    struct Listed {
        std::vector<std::u16string> displays;
        std::vector<std::u16string> paths;
        std::vector<CTL_ns::EntryOrigin> origins;
        std::u16string base;
        bool operator==(const Listed&) const = default;
    };

    Listed Now() {
        Listed listed{DisplayTexts(), FullPaths(), {}, dialog->BaseDirectoryBox().GetText().Std()};
        for (int index = 0; index < dialog->FileList().GetCount(); ++index)
            listed.origins.push_back(dialog->FileList().GetOrigin(index));
        return listed;
    }

    void FillList() {
        SetBaseDirectory(work / "base/");
        ASSERT_TRUE(Drop({work / "base/a.txt", work / "base/sub/b.txt", work / "elsewhere/c.txt",
                          work / "base/odd\nname\\.txt"}));
        TestSupport::AddEntry(dialog->FileList(), String_cl(u"\\loaded\\entry.txt"),
                              String_cl(u"\\loaded\\entry.txt"), CTL_ns::EntryOrigin::PathList);
        TestSupport::AddEntry(dialog->FileList(), String_cl(u"shown"),
                              String_cl(U16(work / "base/a.txt")));
        ProcessEvents();
    }
};

TEST_F(KeptListTest, TheNextStartOffersTheListAndBringsItBackExactly) {
    OpenDialog();
    EXPECT_EQ(Offered(), 0u) << "a first run has nothing to offer";
    FillList();
    const Listed before = Now();
    ASSERT_EQ(before.displays.size(), 6u);
    // However the window ends (here Escape, which ends the program).
    CloseDialog();
    OpenDialog();
    EXPECT_TRUE(DisplayTexts().empty()) << "the program starts with an empty list";
    ASSERT_EQ(Offered(), 6u);
    EXPECT_EQ(dialog->StatusLine().OfferButton()->text().toStdU16String(),
              u"恢复上次的列表（6 项）");
    dialog->StatusLine().OfferButton()->click();
    ProcessEvents();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Offered(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(KeptListTest, ClearingCanBeUndoneOnce) {
    OpenDialog();
    FillList();
    const Listed before = Now();
    Click(kClearButton);
    EXPECT_TRUE(DisplayTexts().empty());
    ASSERT_EQ(Offered(), 6u);
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String(), u"共 0 项");
    // The cleared list is still offered by the next start...
    CloseDialog();
    OpenDialog();
    ASSERT_EQ(Offered(), 6u);
    dialog->OnRestoreList();
    EXPECT_EQ(Now(), before);
}

TEST_F(KeptListTest, TheStatusLineCountsTheEntries) {
    OpenDialog();
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String(), u"共 0 项");
    FillList();
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String().substr(0, 5), u"共 6 项");
}

TEST_F(KeptListTest, PathsThatDoNotExistAreNamedInOneBox) {
    OpenDialog();
    dialog->AddStartFiles({String_cl(U16(work / "base/a.txt")), String_cl(U16(work / "gone.txt")),
                           String_cl(U16(work / "base/also gone"))});
    ProcessEvents();
    EXPECT_EQ(FullPaths(), std::vector<std::u16string>{U16(work / "base/a.txt")});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"以下路径不存在，未加入列表：\r\n" + U16(work / "gone.txt") +
                                         u"\r\n" + U16(work / "base/also gone"));
}

// A state folder too full for the list: the status line says so, the file
// the failed save should have replaced does not stay to be offered as the
// last list, and the line clears once a save succeeds again.
TEST_F(KeptListTest, AListTheFullStateFolderCannotHoldIsToldAndNeverOfferedLater) {
    TestSupport::ScratchDisk disk(TestSupport::ScratchDisk::Kind::Tmpfs, work / "disk", 1);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.SkipReason();
    setenv("XDG_STATE_HOME", disk.MountPoint().c_str(), 1);
    auto status = [this] { return dialog->StatusLine().SummaryText().toStdU16String(); };
    // About two megabytes of paths, for a disk of one.
    auto addMany = [this] {
        CTL_ns::FileListBox_cl::NewEntries many;
        const std::u16string folder = U16(work / "base/") + std::u16string(40, u'f') + u"/";
        for (int index = 0; index < 30000; ++index)
            many.Add(String_cl(folder + U16(std::to_string(index))), 0, CTL_ns::EntryOrigin::Drop);
        dialog->FileList().AddEntries(std::move(many));
    };
    auto save = [this] {
        ProcessEvents();
        dialog->Keeper()->SaveNow();
        ProcessEvents();
    };
    OpenDialog();
    FillList();
    save();
    EXPECT_TRUE(status().starts_with(u"共 6 项")) << U8(status());
    addMany();
    save();
    EXPECT_TRUE(status().ends_with(u" · 列表未能保存：磁盘空间不足")) << U8(status());
    // Emptied: the large list cannot be kept for the offer either, and the
    // empty one is saved.
    Click(kClearButton);
    save();
    EXPECT_EQ(Offered(), 0u);
    EXPECT_EQ(status(), u"共 0 项");
    // A list that was saved, then one too large for the disk; the window ends
    // before a save succeeds again.
    FillList();
    save();
    addMany();
    save();
    EXPECT_TRUE(status().ends_with(u" · 列表未能保存：磁盘空间不足")) << U8(status());
    CloseDialog();
    OpenDialog();
    EXPECT_EQ(Offered(), 0u) << "the older list is offered as the last one";
    CloseDialog();
}

struct SummaryCase {
    std::size_t count;
    std::int64_t bytes;
    std::size_t missing;
    const char16_t* text;
};

TEST(ListStatusLineTest, TheSummaryReadsAsWritten) {
    const SummaryCase cases[] = {
        {0, -1, 0, u"共 0 项"},
        {1234, -1, 0, u"共 1,234 项"},
        {1234, 2469606195, 3, u"共 1,234 项，2.3 GB · 3 项不存在"},
        {1, 0, 0, u"共 1 项，0 B"},
        {2, 1023, 0, u"共 2 项，1,023 B"},
        {2, 1024, 0, u"共 2 项，1.0 KB"},
        {2, 1048524, 0, u"共 2 项，1023.9 KB"},
        {2, 1048525, 0, u"共 2 项，1.0 MB"},
        {1000000, 5497558138880, 1000, u"共 1,000,000 项，5.0 TB · 1,000 项不存在"},
    };
    for (const SummaryCase& c : cases)
        EXPECT_EQ(App_ns::ListStatusLine::SummaryOf(c.count, c.bytes, c.missing), c.text)
            << c.count << " " << c.bytes;
}

} // namespace
