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
    EXPECT_EQ(drop.GetPath(0), u"/home/u/z.txt");
    EXPECT_EQ(drop.GetPath(1), u"/home/u/数据 目录");
    EXPECT_EQ(drop.GetPath(2), u"/home/u/a b.txt");
    EXPECT_EQ(drop.GetPath(3), u"");
    EXPECT_EQ(drop.GetPath(-1), u"");
    EXPECT_TRUE(ShellDrop::CarriesFiles(data));
}

TEST(ShellDropTest, DataWithoutLocalFilesCarriesNothing) {
    QMimeData text;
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

TEST(ShellDropTest, TakenPathIsHandedOverOnce) {
    ShellDrop drop(std::vector<std::u16string>{u"/a/long-enough-to-live-on-the-heap", u"/b"});
    EXPECT_EQ(drop.TakePath(0), u"/a/long-enough-to-live-on-the-heap");
    EXPECT_EQ(drop.GetPath(0), u"") << "the drop kept a copy";
    EXPECT_EQ(drop.GetPath(1), u"/b");
    EXPECT_EQ(drop.TakePath(2), u"");
    EXPECT_EQ(drop.TakePath(-1), u"");
    EXPECT_EQ(drop.GetCount(), 2);
}

} // namespace

namespace {

// A file manager sends its drop as text/uri-list bytes: each file line gives
// its decoded local path.
TEST(ShellDropTest, RawUriListIsDecodedLineByLine) {
    struct Case {
        const char* line;
        std::u16string path;
    } cases[] = {
        {"file:///home/u/plain.txt", u"/home/u/plain.txt"},
        {"file:///home/u/%E6%95%B0%E6%8D%AE%20%E7%9B%AE%E5%BD%95/a%25b.txt",
         u"/home/u/数据 目录/a%b.txt"},
        {"file://localhost/srv/x.txt", u"/srv/x.txt"}, // this machine
        {"file://server/share/y.txt", u"//server/share/y.txt"},
        {"FILE:///home/u/upper.txt", u"/home/u/upper.txt"},
        {"file:///home/u/hash%23and%3Fquery.txt", u"/home/u/hash#and?query.txt"},
        // Bytes that are not UTF-8 are kept as escapes, which turn back into them.
        {"file:///home/u/caf%E9.txt", u"/home/u/caf\xDCE9.txt"},
        {"file:///home/u/a%5Cb.txt", u"/home/u/a\\b.txt"},
    };
    QByteArray list = "# a comment line\r\n";
    for (const Case& c : cases)
        list += QByteArray(c.line) + "\r\n";
    list += "https://example.org/skipped.txt\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);

    ShellDrop drop(data);
    ASSERT_EQ(drop.GetCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < drop.GetCount(); ++i)
        EXPECT_EQ(QString::fromStdU16String(drop.GetPath(i)),
                  QString::fromStdU16String(cases[i].path))
            << cases[i].line;
    EXPECT_TRUE(ShellDrop::CarriesFiles(data));
}

} // namespace
