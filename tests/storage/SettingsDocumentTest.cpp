/*
 * Checks the settings as a document in memory, apart from any file. The document holds single
 * values and recent lists, both by key, and is read from and written to JSON. Recording puts a
 * value at the front of its list, takes out an earlier equal one and cuts the list to
 * kRecentLimit. Parse either takes the new text as a whole or refuses it and changes nothing,
 * while unusable entries inside a valid section are passed over.
 */
#include "storage/SettingsDocument.h"

#include "storage/RecentRecord.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Base_ns::String_cl;
using Storage_ns::kRecentLimit;
using Storage_ns::SettingsDocument_cl;

namespace {

const String_cl kKey(u"过滤目录");

// Turns the values into standard strings, which the tests can compare with plain literals.
std::vector<std::u16string> Texts(const std::vector<String_cl>& values) {
    std::vector<std::u16string> texts;
    for (const String_cl& value : values)
        texts.push_back(value.Std());
    return texts;
}

// Records the values in the order given into a new document, so the result depends on nothing but
// this list.
std::vector<std::u16string> RecordAll(const std::vector<std::u16string>& values) {
    SettingsDocument_cl document;
    for (const std::u16string& value : values)
        document.AddRecord(kKey, String_cl(value));
    return Texts(document.GetRecords(kKey));
}

// A test name made of a case's own name.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& testCase) {
    std::string name = testCase.param.name;
    // Changes the name in place, as GoogleTest accepts no spaces or signs in it: "newest first"
    // becomes newest_first.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Gives /data/A for 0 and /data/Y for 24, the highest number used here. Each number has its own
// text, so no value counts as a repeat by accident.
std::u16string Numbered(int n) {
    return u"/data/" + std::u16string(1, char16_t(u'A' + n));
}

} // namespace

struct RecordCase {
    const char* name;
    std::vector<std::u16string> recorded;
    std::vector<std::u16string> expected;
};

class RecordOrderTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordOrderTest, KeepsNewestFirstWithoutRepeats) {
    EXPECT_EQ(RecordAll(GetParam().recorded), GetParam().expected) << GetParam().name;
}

// In the third case the list is /c, /b, /a before /a comes again; it moves to the front and gives
// /a, /c, /b. Values are equal only when they match unit for unit, so letter case and the kind of
// slash count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordOrderTest,
    testing::Values(
        RecordCase{"one", {u"/a"}, {u"/a"}},
        RecordCase{"newest first", {u"/a", u"/b", u"/c"}, {u"/c", u"/b", u"/a"}},
        RecordCase{"repeat moves to top", {u"/a", u"/b", u"/c", u"/a"}, {u"/a", u"/c", u"/b"}},
        RecordCase{"repeat of the top changes nothing", {u"/a", u"/b", u"/b"}, {u"/b", u"/a"}},
        RecordCase{"letter case counts", {u"/Data", u"/data"}, {u"/data", u"/Data"}},
        RecordCase{"backslash is not slash", {u"C:\\x", u"C:/x"}, {u"C:/x", u"C:\\x"}},
        RecordCase{"empty value", {u"/a", u""}, {u"", u"/a"}}),
    CaseName<RecordCase>);

TEST(SettingsDocumentTest, RecentListKeepsItsNewestValues) {
    std::vector<std::u16string> recorded;
    for (int n = 0; n < kRecentLimit + 5; ++n)
        recorded.push_back(Numbered(n));
    // The last 20 of the 25 values in reverse, from /data/Y down to /data/F; the five oldest have
    // dropped out.
    std::vector<std::u16string> expected(recorded.rbegin(), recorded.rbegin() + kRecentLimit);
    // Fixes the limit itself, since the expected list above would follow any change to it.
    EXPECT_EQ(kRecentLimit, 20);
    EXPECT_EQ(RecordAll(recorded), expected);
}

TEST(SettingsDocumentTest, RepeatingTheOldestOfAFullListDropsNothingElse) {
    std::vector<std::u16string> recorded;
    for (int n = 0; n < kRecentLimit; ++n)
        recorded.push_back(Numbered(n));
    // The list is full and /data/A is its oldest value. It has to be taken out before the limit is
    // applied; otherwise /data/B would be dropped as the 21st.
    recorded.push_back(Numbered(0));
    std::vector<std::u16string> result = RecordAll(recorded);
    ASSERT_EQ(result.size(), static_cast<size_t>(kRecentLimit));
    EXPECT_EQ(result.front(), Numbered(0));
    EXPECT_EQ(result.back(), Numbered(1));
}

TEST(SettingsDocumentTest, ListsAndValuesAreKeptPerKey) {
    SettingsDocument_cl document;
    document.AddRecord(String_cl(u"a"), String_cl(u"1"));
    document.AddRecord(String_cl(u"b"), String_cl(u"2"));
    // The key a now names both a list and a value, and the checks below show that the two are kept
    // apart.
    document.SetCustom(String_cl(u"a"), String_cl(u"x"));
    document.SetCustom(String_cl(u"b"), String_cl(u"y"));
    EXPECT_EQ(Texts(document.GetRecords(String_cl(u"a"))), std::vector<std::u16string>{u"1"});
    EXPECT_EQ(Texts(document.GetRecords(String_cl(u"b"))), std::vector<std::u16string>{u"2"});
    String_cl value;
    ASSERT_TRUE(document.GetCustom(String_cl(u"a"), value));
    EXPECT_EQ(value.Std(), u"x");
    EXPECT_FALSE(document.GetCustom(String_cl(u"c"), value));
}

TEST(SettingsDocumentTest, JsonRoundTripKeepsTextAndUnknownMembers) {
    SettingsDocument_cl document;
    // Starts with a member the document has no use for and a value stored earlier; both must still
    // be there after the changes.
    ASSERT_TRUE(document.Parse(R"({"version": 7, "custom": {"old": "v"}})"));
    document.SetCustom(kKey, String_cl(u"路径 \"quoted\" \\ end"));
    document.AddRecord(kKey, String_cl(u"/目录"));

    // A second document, so that the values read below can come from nowhere but the JSON text.
    SettingsDocument_cl reread;
    ASSERT_TRUE(reread.Parse(document.ToJson()));
    String_cl value;
    ASSERT_TRUE(reread.GetCustom(kKey, value));
    EXPECT_EQ(value.Std(), u"路径 \"quoted\" \\ end");
    ASSERT_TRUE(reread.GetCustom(String_cl(u"old"), value));
    EXPECT_EQ(value.Std(), u"v");
    EXPECT_EQ(Texts(reread.GetRecords(kKey)), std::vector<std::u16string>{u"/目录"});
    // The search gives -1 when the text is not found. It looks for the exact spelling, with one
    // space after the colon.
    EXPECT_NE(document.ToJson().indexOf("\"version\": 7"), -1) << document.ToJson().constData();
}

TEST(SettingsDocumentTest, FileIsReadableJsonWithTheTwoSections) {
    SettingsDocument_cl document;
    document.SetCustom(String_cl(u"输出目录"), String_cl(u"/out"));
    document.AddRecord(kKey, String_cl(u"/a"));
    const QByteArray json = document.ToJson();
    EXPECT_NE(json.indexOf("\"custom\": {"), -1) << json.constData();
    EXPECT_NE(json.indexOf("\"输出目录\": \"/out\""), -1) << json.constData();
    EXPECT_NE(json.indexOf("\"recent\": {"), -1) << json.constData();
    EXPECT_NE(json.indexOf("\"过滤目录\": ["), -1) << json.constData();
}

TEST(SettingsDocumentTest, ReadingPassesOverWhatIsNotText) {
    SettingsDocument_cl document;
    ASSERT_TRUE(document.Parse(R"({"custom": {"n": 5},
        "recent": {"k": [1, "/a", null, "/b", "/a", {"x": 1}], "none": "/not-a-list"}})"));
    String_cl value;
    EXPECT_FALSE(document.GetCustom(String_cl(u"n"), value));
    // Of the six entries the number, the null and the object are passed over and the second /a is
    // a repeat, which leaves /a and /b in the order of the file.
    EXPECT_EQ(Texts(document.GetRecords(String_cl(u"k"))),
              (std::vector<std::u16string>{u"/a", u"/b"}));
    // A text where a list belongs counts as no records; it does not make Parse refuse the
    // document.
    EXPECT_TRUE(document.GetRecords(String_cl(u"none")).empty());

    // Recording replaces what could not be used.
    document.SetCustom(String_cl(u"n"), String_cl(u"5"));
    ASSERT_TRUE(document.GetCustom(String_cl(u"n"), value));
    EXPECT_EQ(value.Std(), u"5");
}

TEST(SettingsDocumentTest, OverlongListInTheFileIsCutToTheLimit) {
    // Builds "/0","/1" and so on up to "/22", with a comma before each entry but the first.
    std::string list;
    for (int n = 0; n < kRecentLimit + 3; ++n)
        list += (n > 0 ? ",\"/" : "\"/") + std::to_string(n) + "\"";
    SettingsDocument_cl document;
    ASSERT_TRUE(document.Parse(QByteArray::fromStdString(R"({"recent": {"k": [)" + list + "]}}")));
    std::vector<String_cl> records = document.GetRecords(String_cl(u"k"));
    ASSERT_EQ(records.size(), static_cast<size_t>(kRecentLimit));
    EXPECT_EQ(records.front().Std(), u"/0");
    // The front of a list is its newest end, so the cut keeps /0 to /19 and drops the last three.
    EXPECT_EQ(records.back().Std(), u"/19");
}

struct ParseCase {
    const char* name;
    const char* bytes;
    bool accepted;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, AcceptsOnlySettingsDocuments) {
    SettingsDocument_cl document;
    // Set before parsing to tell the outcomes apart: an accepted text replaces the whole document
    // and this value goes, a refused one leaves it.
    document.SetCustom(String_cl(u"before"), String_cl(u"kept"));
    EXPECT_EQ(document.Parse(GetParam().bytes), GetParam().accepted) << GetParam().name;
    String_cl value;
    // A rejected text leaves the document as it was.
    EXPECT_EQ(document.GetCustom(String_cl(u"before"), value), !GetParam().accepted)
        << GetParam().name;
}

// Both sections may be missing, but one that is present must be an object. This is stricter than
// for the entries inside a section, where a wrong type is just passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    testing::Values(ParseCase{"empty object", "{}", true},
                    ParseCase{"both sections", R"({"custom": {}, "recent": {}})", true},
                    ParseCase{"empty file", "", false},
                    ParseCase{"truncated", R"({"custom": {"a": "b)", false},
                    ParseCase{"not json", "custom=a", false},
                    ParseCase{"array at top", "[]", false},
                    ParseCase{"custom not an object", R"({"custom": []})", false},
                    ParseCase{"recent not an object", R"({"recent": "x"})", false},
                    ParseCase{"trailing garbage", "{} x", false}),
    CaseName<ParseCase>);
