/*
 * Checks that a path is cut to its folder, and that the program's own folder is a prefix of the
 * running executable's path.
 */
#include "app/list/Paths.h"

#include "platform/desktop/ProcessInfo.h"

#include <gtest/gtest.h>

using Base_ns::String_cl;

namespace {

TEST(PathsTest, FolderOfPath) {
    struct Case {
        std::u16string path;
        std::u16string folder;
    } cases[] = {
        {u"C:\\scripts\\x.bat", u"C:\\scripts"},
        {u"C:\\x.bat", u"C:\\"},
        {u"\\x.bat", u""},
        {u"ab\\x.bat", u"ab\\"},
        {u"x.bat", u""},
        {u"", u""},
        {u"/home/u/x.bat", u"/home/u"},
        {u"/x.bat", u"/"},
        {u"/ab/x.bat", u"/ab"},
        {u"/a\\b/x.bat", u"/a\\b"},
        {u"/a/b\\x.bat", u"/a/b"},
        {u"D:\\scripts/copy.bat", u"D:\\scripts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App_ns::FolderOfPath(String_cl(c.path)).Std(), c.folder)
            << std::string(c.path.begin(), c.path.end());
}

TEST(PathsTest, ModuleFolderIsTheExecutablesFolderWithItsSeparator) {
    std::u16string executable = Platform_ns::ExecutablePath();
    String_cl folder = App_ns::ModuleFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], u'/');
    EXPECT_EQ(executable.substr(0, folder.GetLength()), folder.Std());
    // Only the file name may follow the prefix; a parent folder would leave another slash here.
    EXPECT_EQ(executable.find(u'/', folder.GetLength()), std::u16string::npos);
}

} // namespace
