#include "base/String.h"

#include <gtest/gtest.h>

using Base_ns::String_cl;

TEST(StringTest, ArrayStopsAtFirstZero) {
    const char16_t text[4] = u"abc";
    EXPECT_EQ(String_cl(text).GetLength(), 3);
}
