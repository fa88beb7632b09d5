// The base folder a command works with: what was typed, made absolute once.
#include "app/list/BaseFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using App_ns::AbsoluteBaseFolder;
using Base_ns::String_cl;

// A full path is not tidied, so its dot and final separator stay, while a relative one loses its
// dot names: ./proj/./sub in /home/u becomes /home/u/proj/sub. Two dots must stay, since taking a
// name away in the text would lead elsewhere if that folder were a link.
TEST(BaseFolderTest, RelativeTextIsJoinedToTheWorkingFolder) {
    const struct {
        const char* name;
        std::u16string typed;
        // When this is empty there is nothing to join to, and the typed text comes back unchanged.
        std::u16string working;
        std::u16string absolute;
    } cases[] = {
        {"empty stays empty", u"", u"/home/u", u""},
        {"full path stays as typed", u"/data/./proj/", u"/home/u", u"/data/./proj/"},
        {"one name", u"proj", u"/home/u", u"/home/u/proj"},
        {"below a name", u"proj/sub", u"/home/u", u"/home/u/proj/sub"},
        {"dot names left out", u"./proj/./sub", u"/home/u", u"/home/u/proj/sub"},
        {"final separator kept once", u"proj//", u"/home/u", u"/home/u/proj/"},
        {"the working folder itself", u".", u"/home/u", u"/home/u"},
        {"two dots kept for the system", u"../other", u"/home/u", u"/home/u/../other"},
        {"at the root", u"proj", u"/", u"/proj"},
        {"backslash is part of a name", u"a\\b", u"/w", u"/w/a\\b"},
        {"unreadable working folder", u"proj", u"", u"proj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbsoluteBaseFolder(String_cl(c.typed), c.working).Std(), c.absolute) << c.name;
}

} // namespace
