// A resizable template: the window starts at the template's size, cannot be
// made smaller, and each control follows the edges it is anchored to; its
// texts are translated under the template's context.
#include "platform/qt/Dialog.h"
#include "platform/text/Translation.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>

namespace {

using Platform_ns::ControlKind;
using Platform_ns::Dialog;
using Platform_ns::DialogTemplate;
using namespace Platform_ns; // the anchors

// One set of anchors and what it does to the control when the window grows. A factor of 1 means
// the full growth along that axis, 0 none.
struct AnchorCase {
    const char* name;
    unsigned anchors;
    QPoint moved;    // by the growth, in units of (grow x, grow y)
    QSize stretched; // by the growth, in the same units
};

DialogTemplate ResizableTemplate(unsigned anchors) {
    DialogTemplate dialogTemplate{120, 100, u"可调", 9, {}};
    // The single control, with id 7, lies away from every edge of the window, so a move and a
    // stretch are both visible in its geometry.
    dialogTemplate.controls.push_back({7, ControlKind::PushButton, u"甲", 20, 30, 40, 14, anchors});
    dialogTemplate.resizable = true;
    return dialogTemplate;
}

TEST(DialogResizeTest, ControlsFollowTheirAnchors) {
    // A control anchored to one side keeps its size and its distance to that side; anchored to two
    // opposite sides it keeps both distances and stretches. In the last case, without the left
    // anchor, it moves 70 to the right and grows 40 in height.
    const AnchorCase cases[] = {
        {"left top stays", kAnchorLeft | kAnchorTop, {0, 0}, {0, 0}},
        {"right bottom moves", kAnchorRight | kAnchorBottom, {1, 1}, {0, 0}},
        {"left right stretches across", kAnchorLeft | kAnchorRight | kAnchorTop, {0, 0}, {1, 0}},
        {"all four stretch",
         kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
         {0, 0},
         {1, 1}},
        {"top bottom stretches down, right moves",
         kAnchorTop | kAnchorBottom | kAnchorRight,
         {1, 0},
         {0, 1}},
    };
    // Width and height grow by different amounts, so a mix-up of the axes cannot pass.
    const QSize growth(70, 40);
    for (const AnchorCase& c : cases) {
        Dialog dialog(ResizableTemplate(c.anchors));
        dialog.Create();
        dialog.show();
        QApplication::processEvents();
        const QRect start = dialog.GetControl(7)->geometry();
        // ControlRect gives the rectangle converted from the template, which a window at its
        // starting size has to show unchanged.
        EXPECT_EQ(start, dialog.ControlRect(7)) << c.name;
        dialog.resize(dialog.size() + growth);
        QApplication::processEvents();
        const QRect grown = dialog.GetControl(7)->geometry();
        EXPECT_EQ(grown.topLeft() - start.topLeft(),
                  QPoint(c.moved.x() * growth.width(), c.moved.y() * growth.height()))
            << c.name;
        EXPECT_EQ(grown.size() - start.size(), QSize(c.stretched.width() * growth.width(),
                                                     c.stretched.height() * growth.height()))
            << c.name;
        // Shrinking back has to restore the exact rectangle, so no offset may be left over from
        // the earlier resize.
        dialog.resize(dialog.TemplateSize());
        QApplication::processEvents();
        EXPECT_EQ(dialog.GetControl(7)->geometry(), start) << c.name << ": back at the start";
    }
}

TEST(DialogResizeTest, StartsAtTheTemplateSizeAndGoesNoSmaller) {
    Dialog dialog(ResizableTemplate(kAnchorLeft | kAnchorTop));
    dialog.Create();
    EXPECT_EQ(dialog.size(), dialog.TemplateSize());
    EXPECT_EQ(dialog.minimumSize(), dialog.TemplateSize());
    EXPECT_GT(dialog.maximumWidth(), dialog.TemplateSize().width());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // A remembered size below the minimum is raised to the template's size, not applied as it is.
    dialog.RestoreSize(QSize(10, 10));
    EXPECT_EQ(dialog.size(), dialog.TemplateSize());
}

TEST(DialogResizeTest, AFixedTemplateStaysFixedWithoutAMaximiseBox) {
    DialogTemplate fixed = ResizableTemplate(kAnchorLeft | kAnchorTop);
    fixed.resizable = false;
    Dialog dialog(fixed);
    dialog.Create();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    // For a fixed window a remembered size has no effect, even one twice as large.
    dialog.RestoreSize(dialog.TemplateSize() * 2);
    EXPECT_EQ(dialog.size(), dialog.TemplateSize());
}

TEST(DialogResizeTest, TextsAreTranslatedUnderTheTemplatesContext) {
    std::string seenContext;
    // The translate function is shared by the whole program, and the lambda refers to a local
    // string. It has to be replaced before this test returns, hence the old one is kept for the
    // end.
    TranslateFunction previous =
        SetTranslateFunction([&seenContext](const char* context, const char*) {
            seenContext = context;
            return std::u16string(u"translated");
        });
    DialogTemplate translated = ResizableTemplate(kAnchorLeft | kAnchorTop);
    translated.translationContext = "TestDialog";
    Dialog dialog(translated);
    dialog.Create();
    EXPECT_EQ(dialog.GetControlText(7), u"translated");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("translated"));
    EXPECT_EQ(seenContext, "TestDialog");
    // The function is still installed here; the null context alone makes the dialog show the
    // template's own text.
    translated.translationContext = nullptr;
    Dialog untranslated(translated);
    untranslated.Create();
    EXPECT_EQ(untranslated.GetControlText(7), u"甲");
    SetTranslateFunction(previous);
}

} // namespace
