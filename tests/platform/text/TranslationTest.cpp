/*
 * Checks how source texts are looked up and how numbered placeholders are filled in. Tr passes a
 * context and a source text to the installed function, or gives the source text back when there is
 * none. The installed function is state shared by the whole program, so the test that sets one
 * puts the previous one back. FillIn works on the resulting pattern and is tested with a table of
 * cases.
 */
#include "platform/text/Translation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Platform_ns::FillIn;

TEST(TranslationTest, WithoutATranslatorTheSourceTextIsShown) {
    EXPECT_EQ(Platform_ns::Tr("Context", "请设置输出目录："), u"请设置输出目录：");
    EXPECT_EQ(Platform_ns::Tr("Context", std::u16string_view(u"没有足够的空间写。")),
              u"没有足够的空间写。");
}

TEST(TranslationTest, AnInstalledFunctionSeesContextAndSourceAndCanBeTakenOut) {
    // The previous function is kept so that it can be put back; otherwise later tests would get
    // this one's texts.
    Platform_ns::TranslateFunction previous =
        Platform_ns::SetTranslateFunction([](const char* context, const char* source) {
            // Built by appending: GCC 12 warns falsely of overlapping copies
            // for a sum of strings in a Release build.
            std::u16string text(u"[");
            // Takes exactly three characters, so the context passed to Tr in this test must have
            // at least that many.
            text.append(context, context + 3);
            text.push_back(u']');
            text.push_back(static_cast<char16_t>(source[0]));
            return text;
        });
    EXPECT_EQ(Platform_ns::Tr("Ctx", "a text"), u"[Ctx]a");
    // A UTF-16 source reaches the function as a narrow string too, which is why its first
    // character can be read the same way.
    EXPECT_EQ(Platform_ns::Tr("Ctx", std::u16string_view(u"b text")), u"[Ctx]b");
    Platform_ns::SetTranslateFunction(previous);
    EXPECT_EQ(Platform_ns::Tr("Ctx", "a text"), u"a text");
}

TEST(TranslationTest, TheNoOpMarkerGivesTheSameUtf16Literal) {
    const char16_t* marked = PLOVANE_TR_NOOP("Error", "指定文件不存在。");
    EXPECT_EQ(std::u16string(marked), u"指定文件不存在。");
}

struct FillInCase {
    const char* name;
    std::u16string pattern;
    std::vector<std::u16string> arguments;
    std::u16string expected;
};

class FillInTest : public testing::TestWithParam<FillInCase> {};

TEST_P(FillInTest, ReplacesNumberedPlaceholders) {
    const FillInCase& c = GetParam();
    std::u16string text;
    // A braced list has a length fixed in the source, so each number of arguments needs its own
    // call. A case with three arguments would need a new branch, or it would run with none.
    switch (c.arguments.size()) {
    case 1:
        text = FillIn(c.pattern, {c.arguments[0]});
        break;
    case 2:
        text = FillIn(c.pattern, {c.arguments[0], c.arguments[1]});
        break;
    default:
        text = FillIn(c.pattern, {});
    }
    EXPECT_EQ(text, c.expected) << c.name;
}

// Placeholders count from 1 and the pattern is gone through once: the %2 brought in by the first
// argument stays as text. A number without an argument stays as well.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FillInTest,
    testing::Values(FillInCase{"one", u"有 %1 个文件未能复制：", {u"3"}, u"有 3 个文件未能复制："},
                    FillInCase{
                        "in order", u"%1（%2）", {u"a.txt", u"权限不足"}, u"a.txt（权限不足）"},
                    FillInCase{"moved by a translation", u"%2: %1", {u"a", u"b"}, u"b: a"},
                    FillInCase{"argument holding a placeholder is not filled again",
                               u"%1（%2）",
                               {u"%2.txt", u"x"},
                               u"%2.txt（x）"},
                    FillInCase{"missing argument stays", u"%1 %2", {u"a"}, u"a %2"},
                    FillInCase{"percent without a digit", u"100% %1", {u"x"}, u"100% x"},
                    FillInCase{"trailing percent", u"%1%", {u"x"}, u"x%"},
                    FillInCase{"no arguments", u"%1", {}, u"%1"}),
    [](const testing::TestParamInfo<FillInCase>& testCase) {
        std::string name;
        // GoogleTest accepts letters, digits and underscores in these names, so "no arguments"
        // becomes no_arguments. Two cases must not end up with the same name.
        for (const char* at = testCase.param.name; *at != '\0'; ++at)
            name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
        return name;
    });

} // namespace
