/*
 * Checks how a drop's list of files is drawn from Qt's MIME data: local file URLs become UTF-16
 * paths, and other URLs or plain text give nothing. A drop is built from MIME data or from ready
 * paths, then asked by index until it is released.
 */
#include "platform/qt/ShellDrop.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using Platform_ns::ShellDrop;

TEST(ShellDropTest, CarriesTheLocalFilesInOrderAndLeavesOthersOut) {
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file:///home/u/z.txt")),
                  QUrl(QStringLiteral("https://example.org/a.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/home/u/数据 目录")),
                  QUrl(QStringLiteral("file:///home/u/a%20b.txt"))});
    ShellDrop drop(data);
    ASSERT_EQ(drop.GetCount(), 3);
    // The third URL becomes path 1 because the web address before it takes no index; z stays ahead
    // of a, so nothing is sorted.
    EXPECT_EQ(drop.GetPath(0), u"/home/u/z.txt");
    EXPECT_EQ(drop.GetPath(1), u"/home/u/数据 目录");
    EXPECT_EQ(drop.GetPath(2), u"/home/u/a b.txt");
    // An index outside 0 to 2 reads as an empty path.
    EXPECT_EQ(drop.GetPath(3), u"");
    EXPECT_EQ(drop.GetPath(-1), u"");
    EXPECT_TRUE(ShellDrop::CarriesFiles(data));
}

TEST(ShellDropTest, DataWithoutLocalFilesCarriesNothing) {
    QMimeData text;
    // Text that looks like a file URL is still text, not a URL list.
    text.setText(QStringLiteral("file:///home/u/a.txt"));
    EXPECT_FALSE(ShellDrop::CarriesFiles(text));
    EXPECT_EQ(ShellDrop(text).GetCount(), 0);

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    EXPECT_FALSE(ShellDrop::CarriesFiles(web));
    EXPECT_EQ(ShellDrop(web).GetCount(), 0);
}

TEST(ShellDropTest, ReleasedDropCarriesNothing) {
    ShellDrop drop(std::vector<std::u16string>{u"/a", u"/b"});
    EXPECT_FALSE(drop.IsReleased());
    drop.Release();
    EXPECT_TRUE(drop.IsReleased());
    EXPECT_EQ(drop.GetCount(), 0);
    EXPECT_EQ(drop.GetPath(0), u"");
}

} // namespace
