// The main window can be resized: the list takes the room, the other controls
// keep their size and stay inside, and the size comes back at the next start.
#include "DialogFixture.h"

#include "res/MainDialogTemplate.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;

namespace {

// Checks how the dialog's layout and its stored size follow resizing, closing and reopening. SetUp
// leaves a dialog shown at its starting size; a test then resizes it through ResizeTo and compares
// geometries from ControlRects, or closes and reopens it to see which size returns. The size
// passes between two openings as text in the file storage, which StoredSize reads and two tests
// write themselves while the dialog is closed.
class WindowSizeTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        dialog->show();
        ProcessEvents();
    }

    // Events are processed before returning, so that callers read geometries after the layout has
    // reacted.
    void ResizeTo(QSize size) {
        dialog->resize(size);
        ProcessEvents();
    }

    std::map<int, QRect> ControlRects() {
        std::map<int, QRect> rects;
        for (const auto& control : MainDialogTemplate().controls) {
            // Controls with a negative id get no entry, so ExpectTidy doesn't check them either.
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
            // Each pair is met twice, once from either side. Rectangles that merely touch don't
            // intersect, so adjoining controls pass.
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
    EXPECT_EQ(dialog->minimumSize(), dialog->TemplateSize());
    // A window of fixed size would have equal minimum and maximum sizes.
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
    // The list gains the full 150 by 120, while the base directory box gains only the 150 in
    // width.
    EXPECT_EQ(larger[kFileList].size(), before[kFileList].size() + growth);
    EXPECT_EQ(larger[kBaseDirectoryBox].width(),
              before[kBaseDirectoryBox].width() + growth.width());
    for (int id : {kOutputPathsButton, kClearButton, kCopyButton, kMoveButton, kLoadPathsButton,
                   kMakeBatchButton, kVersionButton, kCloseButton, kBrowseBaseButton}) {
        EXPECT_EQ(larger[id].size(), before[id].size()) << "button " << id;
    }
    // The rows under the list keep their order, top to bottom and left to right.
    for (auto [upper, lower] :
         {std::pair{kOutputPathsButton, kCopyButton}, std::pair{kCopyButton, kLoadPathsButton},
          std::pair{kLoadPathsButton, kVersionButton}}) {
        // QRect's bottom() is the last row inside the rectangle, so the strict comparison means
        // the two rows share no pixel line.
        EXPECT_LT(larger[upper].bottom(), larger[lower].top());
        EXPECT_GT(larger[upper].top(), larger[kFileList].bottom());
    }
    EXPECT_LT(larger[kCopyButton].right(), larger[kMoveButton].left());

    // Measured from the template, not from the enlarged window, so the list must end 10 by 10
    // above its first size with nothing left of the earlier growth.
    ResizeTo(dialog->TemplateSize() + QSize(10, 10));
    ExpectTidy("smaller again");
    EXPECT_EQ(ControlRects()[kFileList].size(), before[kFileList].size() + QSize(10, 10));
    // Qt holds a resize to the minimum size, so asking for 50 less each way gives the template's
    // size and every control returns to its first rectangle.
    ResizeTo(dialog->TemplateSize() - QSize(50, 50));
    EXPECT_EQ(dialog->size(), dialog->TemplateSize()) << "no smaller than the template";
    EXPECT_EQ(ControlRects(), before);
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
    // SetUp showed only the first dialog; this reopened one must be shown before its controls'
    // geometry is checked.
    dialog->show();
    ProcessEvents();
    ExpectTidy("restored");
}

TEST_F(WindowSizeTest, AMaximisedWindowKeepsItsNormalSize) {
    // Differs from the template's size, so a lost size can't pass as a restored one.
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
    // The value is written between closing and reopening, and the storage is closed again before
    // OpenDialog, which must find it there.
    Storage_ns::InitFileStorage(String_cl(u"Plovane"));
    Storage_ns::GetCustomFromFile()->SetCustom(String_cl(u"窗口大小"), String_cl(u"20000x20000"));
    Storage_ns::CloseFileStorage();
    OpenDialog();
    QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The template wins on a small screen: with a template 500 wide, a screen of 800 gives 800 and
    // one of 400 gives 500.
    EXPECT_EQ(dialog->width(), std::max(screen.width(), dialog->TemplateSize().width()));
    EXPECT_EQ(dialog->height(), std::max(screen.height(), dialog->TemplateSize().height()));
}

TEST_F(WindowSizeTest, AMalformedKeptSizeLeavesTheTemplatesSize) {
    CloseDialog();
    // Covers an empty text, missing numbers, a missing height, zeros and negatives; each round
    // ends with the dialog closed so the next can write its value.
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
