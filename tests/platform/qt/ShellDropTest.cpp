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

namespace {

// What QUrl reads as the local path of a file URI, which the drop's own
// decoder must give too; for this machine named "localhost", the path QUrl
// reads without the host (QUrl would make it //localhost/...).
QString QUrlLocalPath(const QByteArray& uri) {
    QByteArray read = uri;
    const QByteArray named = "file://localhost/";
    if (read.toLower().startsWith(named))
        read = "file:///" + read.mid(named.size());
    return QUrl::fromEncoded(read).toLocalFile();
}

// Names that are UTF-8 in every escaped and raw form a file manager or a
// hand-written list may send, and the forms QUrl reads its own way (queries,
// fragments, hosts, broken escapes).
std::vector<QByteArray> UrisReadAsQUrlReadsThem() {
    std::vector<QByteArray> uris;
    // Every ASCII byte escaped, in upper- and lower-case hex, and raw where it
    // may stand in a line.
    for (int byte = 0; byte < 0x80; ++byte) {
        uris.push_back(QByteArray("file:///d/a") +
                       QByteArray::number(byte, 16).rightJustified(2, '0').toUpper().prepend('%') +
                       "b");
        uris.push_back(QByteArray("file:///d/a") +
                       QByteArray::number(byte, 16).rightJustified(2, '0').prepend('%') + "b");
        if (byte > 0x20 && byte != 0x7F)
            uris.push_back(QByteArray("file:///d/a") + static_cast<char>(byte) + "b");
    }
    // Every byte from 0x80 on, escaped inside a UTF-8 sequence it may start or
    // continue.
    for (int byte = 0x80; byte <= 0xBF; ++byte)
        uris.push_back("file:///d/%C2%" + QByteArray::number(byte, 16).toUpper() + ".txt");
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        uris.push_back("file:///d/%" + QByteArray::number(lead, 16) + "%80.txt");
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
        uris.push_back("file:///d/%" + QByteArray::number(lead, 16) +
                       (lead == 0xE0 ? "%A0%80" : "%80%80") + ".txt");
    for (int lead = 0xF0; lead <= 0xF4; ++lead)
        uris.push_back("file:///d/%" + QByteArray::number(lead, 16) +
                       (lead == 0xF0 ? "%90%80%80" : "%80%80%80") + ".txt");
    const char* const others[] = {
        // Chinese names escaped (both cases of hex) and raw, a letter beyond
        // the basic plane, spaces.
        "file:///home/u/%E6%95%B0%E6%8D%AE%20%E7%9B%AE%E5%BD%95/%e6%8a%a5%e5%91%8a.docx",
        "file:///home/u/\xE6\x95\xB0\xE6\x8D\xAE \xE7\x9B\xAE\xE5\xBD\x95/a.txt",
        "file:///home/u/%F0%9F%98%80%20smile",
        "file:///home/u/two%20%20spaces%20",
        // '%' itself, '#' and '?' escaped and raw, '/' escaped.
        "file:///home/u/100%25.txt",
        "file:///home/u/%25%32%35",
        "file:///home/u/a%23b%3Fc",
        "file:///home/u/a#fragment",
        "file:///home/u/a?query",
        "file:///home/u/a?query#fragment",
        "file:///home/u/%E6%95%B0?q=%E6%95%B0",
        "file:///home/u/a%2Fb",
        // Escapes that are not escapes.
        "file:///home/u/a%",
        "file:///home/u/a%2",
        "file:///home/u/a%zz",
        "file:///home/u/a%g0",
        "file:///home/u/a%0g",
        "file:///home/u/%E6%95%B0%",
        // This machine, by no host and by name.
        "file:///",
        "file:///home/u/.././a",
        "file:////double/slash",
        "file://localhost/srv/x.txt",
        "file://LocalHost/srv/%E6%95%B0.txt",
        "file://localhost/srv/a%zz?q",
        // Other hosts, ports, user names, a scheme in capitals, no slashes.
        "file://server/share/y.txt",
        "file://Server/Share/%E6%95%B0.txt",
        "file://server",
        "file://server:445/share",
        "file://user@server/share",
        "file://[::1]/share",
        "FILE:///home/u/upper.txt",
        "file:/home/u/one-slash.txt",
        "file:relative.txt",
    };
    for (const char* uri : others)
        uris.emplace_back(uri);
    return uris;
}

// The drop decodes the usual lines by hand; whatever the form, it reads a
// URI as QUrl does.
TEST(ShellDropTest, LocalPathIsWhatQUrlReads) {
    for (const QByteArray& uri : UrisReadAsQUrlReadsThem())
        EXPECT_EQ(ShellDrop::LocalPathOfUri(uri), QUrlLocalPath(uri).toStdU16String())
            << uri.toStdString();
}

// Escaped bytes that are not UTF-8 are kept (as the escapes U+DC80..U+DCFF),
// where QUrl would replace them: they are part of a name on the disk.
TEST(ShellDropTest, BytesThatAreNotUtf8AreKept) {
    const struct {
        const char* uri;
        std::u16string path;
    } cases[] = {
        {"file:///d/%FF", u"/d/\xDCFF"},
        {"file:///d/%C0%80", u"/d/\xDCC0\xDC80"},
        {"file:///d/%ED%A0%80", u"/d/\xDCED\xDCA0\xDC80"}, // a surrogate's bytes
        {"file:///d/%E6%95", u"/d/\xDCE6\xDC95"},          // a sequence cut short
        {"file://localhost/d/%80", u"/d/\xDC80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellDrop::LocalPathOfUri(c.uri), c.path) << c.uri;
}

} // namespace
