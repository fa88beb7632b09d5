/*
 * Checks that DragInfo_cl turns a dropped set of files into a list of paths, whole and in the
 * order of the drop, and releases the drop. The drops are built from plain paths or from Qt's MIME
 * data, and Paths gathers the list for the comparisons.
 */
#include "SystemInfo/DragInfo.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Base_ns::String_cl;
using Base_ns::SysError_cl;
using Platform_ns::ShellDrop;
using SystemInfo_ns::DragInfo_cl;

std::vector<String_cl> Paths(const DragInfo_cl& info) {
    std::vector<String_cl> paths;
    for (auto id = info.Begin(); !id.IsEmpty(); id.Next())
        paths.push_back(id.Value());
    return paths;
}

// z comes before a, so a list that sorted its paths would fail. The drop has to be released while
// info still exists, not just once it is destroyed.
TEST(DragInfoTest, ReadsEveryPathInTheDropsOrderAndReleasesIt) {
    ShellDrop drop(
        std::vector<std::u16string>{u"/home/u/z.txt", u"/home/u/目录", u"/home/u/a.txt"});
    DragInfo_cl info(&drop);
    EXPECT_EQ(Paths(info),
              (std::vector<String_cl>{String_cl(u"/home/u/z.txt"), String_cl(u"/home/u/目录"),
                                      String_cl(u"/home/u/a.txt")}));
    EXPECT_TRUE(drop.IsReleased());
    EXPECT_EQ(info.ClassName(), String_cl(u"DragInfo_cl"));
}

TEST(DragInfoTest, ReadsTheLocalFilesOfAQtDrop) {
    QMimeData data;
    // The https address is no local file and is left out; the other two keep their order.
    data.setUrls({QUrl(QStringLiteral("file:///tmp/b")), QUrl(QStringLiteral("https://x.org/a")),
                  QUrl(QStringLiteral("file:///tmp/a"))});
    ShellDrop drop(data);
    DragInfo_cl info(&drop);
    EXPECT_EQ(Paths(info), (std::vector<String_cl>{String_cl(u"/tmp/b"), String_cl(u"/tmp/a")}));
}

TEST(DragInfoTest, EmptyDropGivesAnEmptyListAndIsReleased) {
    ShellDrop drop(std::vector<std::u16string>{});
    DragInfo_cl info(&drop);
    EXPECT_EQ(info.GetCount(), 0);
    EXPECT_TRUE(drop.IsReleased());
}

TEST(DragInfoTest, NullDropRaisesCode1) {
    try {
        DragInfo_cl info(nullptr);
        FAIL() << "nothing raised";
    } catch (const SysError_cl& error) {
        EXPECT_EQ(error.GetMessage(), String_cl(u"拖曳句柄不能为空。"));
        EXPECT_EQ(error.GetClassName(), String_cl(u"DragInfo_cl"));
        EXPECT_NE(error.GetFile().Find(String_cl(u"DragInfo.cpp")), -1);
        EXPECT_TRUE(error.GetRemark().IsEmpty());
    }
}

// The lengths are UTF-16 units. Filling can overshoot by up to two units, for example 8 + 339 * 3
// = 1025 for 1023, and resize cuts the path to the exact length. The short second path shows that
// reading goes on correctly after a long one.
TEST(DragInfoTest, LongPathsArriveWhole) {
    for (std::size_t length : {1023u, 1024u, 1500u, 5000u}) {
        std::u16string path = u"/home/u/";
        while (path.size() < length)
            path += u"目录/";
        path.resize(length);
        ShellDrop drop(std::vector<std::u16string>{path, u"/short"});
        DragInfo_cl info(&drop);
        std::vector<String_cl> paths = Paths(info);
        ASSERT_EQ(paths.size(), 2u) << length;
        EXPECT_EQ(paths[0].GetLength(), static_cast<int>(length));
        EXPECT_EQ(paths[0].Std(), path) << length;
        EXPECT_EQ(paths[1], String_cl(u"/short"));
    }
}

} // namespace
