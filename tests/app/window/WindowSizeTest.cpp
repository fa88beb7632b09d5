// The main window can be resized: the list takes the room, the other controls
// keep their size and stay inside, and the size comes back at the next start.
#include "DialogFixture.h"

#include "app/window/ListStatusLine.h"
#include "res/MainDialogTemplate.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <map>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;

namespace {

class WindowSizeTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        dialog->show();
        ProcessEvents();
    }

    void ResizeTo(QSize size) {
        dialog->resize(size);
        ProcessEvents();
    }

    std::map<int, QRect> ControlRects() {
        std::map<int, QRect> rects;
        for (const auto& control : MainDialogTemplate().controls) {
            if (control.id >= 0)
                rects[control.id] = dialog->GetControl(control.id)->geometry();
        }
        return rects;
    }

    // Every control lies inside the window and no two overlap.
    void ExpectTidy(const char* when) {
        std::map<int, QRect> rects = ControlRects();
        for (const auto& [id, rect] : rects) {
            EXPECT_TRUE(dialog->rect().contains(rect)) << when << ": control " << id;
            for (const auto& [otherId, other] : rects) {
                if (otherId != id) {
                    EXPECT_FALSE(rect.intersects(other))
                        << when << ": controls " << id << " and " << otherId;
                }
            }
        }
    }

    static String_cl StoredSize() {
        return Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"窗口大小"));
    }
};

TEST_F(WindowSizeTest, StartsAtTheTemplatesSizeAndCanBeMaximised) {
    EXPECT_EQ(dialog->size(), dialog->TemplateSize());
    EXPECT_NE(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    ExpectTidy("at the start");
}

TEST_F(WindowSizeTest, TheListTakesTheRoomAndButtonsKeepTheirSizeAndOrder) {
    std::map<int, QRect> before = ControlRects();
    const QSize growth(150, 120);
    ResizeTo(dialog->size() + growth);
    std::map<int, QRect> larger = ControlRects();
    ExpectTidy("larger");
    EXPECT_EQ(larger[kFileList].size(), before[kFileList].size() + growth);
    EXPECT_EQ(larger[kBaseDirectoryBox].width(),
              before[kBaseDirectoryBox].width() + growth.width());
    EXPECT_EQ(larger[kBrowseBaseButton].size(), before[kBrowseBaseButton].size());
    // The two columns of buttons share the new width evenly and keep the gap
    // between them.
    const int half = growth.width() / 2;
    for (auto [left, right] :
         {std::pair{kOutputPathsButton, kClearButton}, std::pair{kCopyButton, kMoveButton},
          std::pair{kLoadPathsButton, kMakeBatchButton}, std::pair{kVersionButton, kCloseButton}}) {
        EXPECT_EQ(larger[left].size(), before[left].size() + QSize(half, 0)) << "button " << left;
        EXPECT_EQ(larger[right].size(), before[right].size() + QSize(growth.width() - half, 0))
            << "button " << right;
        EXPECT_EQ(larger[right].left() - larger[left].right(),
                  before[right].left() - before[left].right())
            << "buttons " << left << " and " << right;
        EXPECT_EQ(larger[left].left(), before[left].left());
        EXPECT_EQ(dialog->width() - larger[right].right(),
                  dialog->TemplateSize().width() - before[right].right());
    }
    // The rows under the list keep their order, top to bottom and left to right.
    for (auto [upper, lower] :
         {std::pair{kOutputPathsButton, kCopyButton}, std::pair{kCopyButton, kLoadPathsButton},
          std::pair{kLoadPathsButton, kVersionButton}}) {
        EXPECT_LT(larger[upper].bottom(), larger[lower].top());
        EXPECT_GT(larger[upper].top(), larger[kFileList].bottom());
    }
    EXPECT_LT(larger[kCopyButton].right(), larger[kMoveButton].left());

    ResizeTo(dialog->TemplateSize() + QSize(10, 10));
    ExpectTidy("smaller again");
    EXPECT_EQ(ControlRects()[kFileList].size(), before[kFileList].size() + QSize(10, 10));
    ResizeTo(dialog->TemplateSize());
    EXPECT_EQ(ControlRects(), before);
}

// The window can be made as small as its controls allow, and no smaller: the
// list gives up its room down to a few rows, and every button keeps room for
// its caption. At twice the scale the whole window then fits a 1280×1024
// screen, title bar and all.
TEST_F(WindowSizeTest, TheSmallestWindowKeepsEveryControlWhole) {
    const QSize smallest = dialog->minimumSize();
    EXPECT_LT(smallest.height(), dialog->TemplateSize().height());
    EXPECT_LE(smallest.width(), dialog->TemplateSize().width());
    const int titleBar = 40;
    EXPECT_LE(smallest.width(), 1280 / 2);
    EXPECT_LE(smallest.height() + titleBar, 1024 / 2);
    ResizeTo(QSize(1, 1));
    EXPECT_EQ(dialog->size(), smallest);
    ExpectTidy("at the smallest");
    for (int id : {kOutputPathsButton, kClearButton, kCopyButton, kMoveButton, kLoadPathsButton,
                   kMakeBatchButton, kVersionButton, kCloseButton, kListStatus, kFileList}) {
        const QWidget* widget = dialog->GetControl(id);
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << "control " << id;
    }
    const QWidget* list = dialog->GetControl(kFileList);
    EXPECT_GE(list->height(), 3 * list->fontMetrics().height()) << "a few rows of the list";
}

// The status line cuts its text short before the offer beside it, never runs
// under it, and gives the whole text in its tooltip; at its smallest a few
// characters of the text remain.
TEST(StatusLineTest, TheTextGivesWayToTheOffer) {
    App_ns::ListStatusLine line;
    line.ShowSummary(123456, 7890123456, 54321);
    line.ShowSaveFailure(u"磁盘空间不足，请在其他位置腾出空间后再试一次");
    line.ShowOffer(98765);
    line.show();
    const int height = line.sizeHint().height();
    for (int width : {320, line.minimumSizeHint().width()}) {
        line.resize(width, height);
        QApplication::processEvents();
        const int shown = line.fontMetrics().horizontalAdvance(line.text());
        const QRect offer = line.OfferButton()->geometry();
        EXPECT_TRUE(line.rect().contains(offer)) << width;
        EXPECT_LT(line.contentsRect().left() + shown, offer.left()) << width;
        EXPECT_GT(line.text().size(), 1) << width;
        EXPECT_TRUE(line.text().endsWith(QChar(0x2026))) << width;
        EXPECT_EQ(line.toolTip(), line.SummaryText()) << width;
    }
    line.ShowSaveFailure(u"");
    line.ShowSummary(1, 6, 0);
    line.ShowOffer(0);
    EXPECT_EQ(line.text(), line.SummaryText()) << "whole where it fits";
    EXPECT_TRUE(line.toolTip().isEmpty());
}

TEST_F(WindowSizeTest, TheSizeComesBackAtTheNextStart) {
    const QSize chosen = dialog->TemplateSize() + QSize(40, 30);
    ResizeTo(chosen);
    CloseDialog();
    OpenDialog();
    EXPECT_EQ(
        StoredSize(),
        String_cl(
            QStringLiteral("%1x%2").arg(chosen.width()).arg(chosen.height()).toStdU16String()));
    EXPECT_EQ(dialog->size(), chosen);
    dialog->show();
    ProcessEvents();
    ExpectTidy("restored");
}

TEST_F(WindowSizeTest, AMaximisedWindowKeepsItsNormalSize) {
    const QSize chosen = dialog->TemplateSize() + QSize(20, 10);
    ResizeTo(chosen);
    dialog->showMaximized();
    ProcessEvents();
    ASSERT_TRUE(dialog->isMaximized());
    CloseDialog();
    OpenDialog();
    EXPECT_EQ(dialog->size(), chosen);
}

TEST_F(WindowSizeTest, AnUnchangedSizeIsNotStored) {
    CloseDialog();
    OpenDialog();
    EXPECT_TRUE(StoredSize().IsEmpty());
}

TEST_F(WindowSizeTest, AKeptSizeIsClampedToTheScreen) {
    CloseDialog();
    Storage_ns::InitFileStorage(String_cl(u"Plovane"));
    Storage_ns::GetCustomFromFile()->SetCustom(String_cl(u"窗口大小"), String_cl(u"20000x20000"));
    Storage_ns::CloseFileStorage();
    OpenDialog();
    QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(dialog->width(), std::max(screen.width(), dialog->minimumWidth()));
    EXPECT_EQ(dialog->height(), std::max(screen.height(), dialog->minimumHeight()));
}

TEST_F(WindowSizeTest, AMalformedKeptSizeLeavesTheTemplatesSize) {
    CloseDialog();
    for (const char16_t* kept : {u"", u"x", u"abc", u"100", u"0x0", u"-5x-5"}) {
        Storage_ns::InitFileStorage(String_cl(u"Plovane"));
        Storage_ns::GetCustomFromFile()->SetCustom(String_cl(u"窗口大小"), String_cl(kept, 64));
        Storage_ns::CloseFileStorage();
        OpenDialog();
        EXPECT_EQ(dialog->size(), dialog->TemplateSize()) << U8(kept);
        CloseDialog();
    }
}

} // namespace
