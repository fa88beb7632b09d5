// The sorted rows on their own, with a plain comparison: rows come in key
// order, equal keys in the order they came (those listed first ahead of a new
// batch), across the blocks the rows are kept in; removal releases the values;
// a text's place is found from the rows as they stand.
#include "platform/text/SortedRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Platform_ns::SortedRows;

// Letters compare without their case; nothing else is folded.
int CompareFolded(std::u16string_view left, std::u16string_view right) {
    // Shifts the sixteen-bit units A to Z by 0x20, so u'B' (0x42) becomes u'b' (0x62). The result
    // is used for comparing alone, and the rows keep their own letters.
    auto fold = [](char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
    };
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t at = 0; at < common; ++at) {
        if (fold(left[at]) != fold(right[at]))
            return fold(left[at]) < fold(right[at]) ? -1 : 1;
    }
    // Equal as far as both go, so the length decides: "a" comes before "ab", and the empty text
    // before any other.
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

// A value that holds its row's text, and counts how many are alive.
struct Held : SortedRows::Value {
    // The counter belongs to the test and has to outlive the value, because the destructor writes
    // to it.
    Held(std::u16string heldText, int* aliveCount) : text(std::move(heldText)), alive(aliveCount) {
        ++*alive;
    }
    // The override compiles only with a virtual destructor in the base, so a value deleted through
    // a SortedRows::Value pointer is counted down too.
    ~Held() override { --*alive; }
    std::u16string text;
    int* alive;
};

// A batch as Merge takes it: sorted by key here, equal keys in the order given.
struct Batch {
    // Leaves the values where they were given and sorts a list of indices instead. The texts u"B",
    // u"a", u"b", u"A" give the order 1, 3, 0, 2, which reads a, A, B, b.
    Batch(const std::vector<std::u16string>& texts, int* alive) {
        for (const std::u16string& text : texts)
            values.push_back(std::make_unique<Held>(text, alive));
        for (std::size_t at = 0; at < values.size(); ++at)
            order.push_back(at);
        // The sort has to be stable: a and A compare equal, and the tests expect them in the order
        // they were given.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t left, std::size_t right) {
            return CompareFolded(values[left]->text, values[right]->text) < 0;
        });
    }
    std::size_t Size() const { return order.size(); }
    std::u16string_view Text(std::size_t at) const { return values[order[at]]->text; }
    // Hands the value over and leaves a null pointer in its slot, so Text must not be asked for
    // the same place afterwards.
    SortedRows::Row Take(std::size_t at) {
        std::unique_ptr<Held>& value = values[order[at]];
        // The view points into the Held object on the heap, which stays where it is when the
        // pointer to it moves. The row's text is therefore valid for as long as its value lives.
        const std::u16string_view text = value->text;
        return {text, std::move(value)};
    }

    std::vector<std::unique_ptr<Held>> values;
    std::vector<std::size_t> order;
};

std::vector<std::u16string> TextsOf(const SortedRows& rows) {
    // Copies the texts, so the result stays usable after rows are removed and their values
    // released.
    std::vector<std::u16string> texts;
    rows.ForEach([&texts](const SortedRows::Row& row) { texts.emplace_back(row.text); });
    return texts;
}

void MergeAll(SortedRows& rows, const std::vector<std::vector<std::u16string>>& batches,
              int* alive) {
    for (const auto& texts : batches) {
        // The batch ends with each pass of the loop and destroys whatever Merge did not take. A
        // row left behind would thus show as a missing count in alive.
        Batch batch(texts, alive);
        rows.Merge(batch);
    }
}

struct MergeCase {
    const char* name;
    std::vector<std::vector<std::u16string>> batches;
    std::vector<std::u16string> expected;
};

TEST(SortedRowsTest, BatchesComeInKeyOrderAndEqualKeysInTheOrderTheyCame) {
    const MergeCase cases[] = {
        {"one batch", {{u"b", u"c", u"a"}}, {u"a", u"b", u"c"}},
        {"case folded, equal keys as given", {{u"B", u"a", u"b", u"A"}}, {u"a", u"A", u"B", u"b"}},
        {"listed rows before a new batch's equal ones",
         {{u"x", u"X"}, {u"x2", u"X", u"a"}},
         {u"a", u"x", u"X", u"X", u"x2"}},
        {"a shorter text before its longer ones",
         {{u"ab", u"a", u"abc", u""}},
         {u"", u"a", u"ab", u"abc"}},
        {"an empty batch changes nothing", {{u"b", u"a"}, {}}, {u"a", u"b"}},
    };
    for (const MergeCase& c : cases) {
        // Declared before rows, so that it is still there when rows is destroyed and its values
        // count themselves down.
        int alive = 0;
        SortedRows rows(CompareFolded);
        MergeAll(rows, c.batches, &alive);
        EXPECT_EQ(TextsOf(rows), c.expected) << c.name;
        // Stops the test on a wrong size, since the loop below reads as many rows as are expected.
        ASSERT_EQ(rows.Size(), c.expected.size()) << c.name;
        for (std::size_t at = 0; at < c.expected.size(); ++at)
            EXPECT_EQ(rows.At(at).text, c.expected[at]) << c.name << ", row " << at;
        EXPECT_EQ(alive, static_cast<int>(c.expected.size())) << c.name;
    }
}

// Texts "t0000" ... in a scrambled order, enough for several blocks.
std::vector<std::u16string> Numbered(std::size_t count, std::size_t step) {
    std::vector<std::u16string> texts;
    for (std::size_t k = 0; k < count; ++k) {
        // Starting at 10000 gives all numbers five digits here, so text order is number order.
        // Each number comes once as long as step and count share no factor: with 1500 and 7, k =
        // 215 gives 1505 % 1500 = 5 and the text t10005.
        const std::string digits = std::to_string(10000 + (k * step) % count);
        std::u16string text = u"t";
        text.append(digits.begin(), digits.end());
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(SortedRowsTest, ManyRowsAreFoundByIndexAcrossBlocks) {
    int alive = 0;
    SortedRows rows(CompareFolded);
    // Batches that interleave, one of them many equal rows in one place.
    MergeAll(rows, {Numbered(1500, 7), {u"t10000"}, std::vector<std::u16string>(600, u"t10700")},
             &alive);
    // 1500 numbered rows, one more t10000 and 600 times t10700 make 2101.
    ASSERT_EQ(rows.Size(), 2101u);
    std::vector<std::u16string> texts = TextsOf(rows);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const auto& l, const auto& r) {
        return CompareFolded(l, r) < 0;
    }));
    // Reads the rows by index and compares them with the walk ForEach made, so the two ways of
    // reaching a row must agree.
    for (std::size_t at = 0; at < rows.Size(); ++at)
        ASSERT_EQ(rows.At(at).text, texts[at]) << "row " << at;
    EXPECT_EQ(texts[0], u"t10000");
    EXPECT_EQ(texts[1], u"t10000");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), u"t10700"), 601);
    EXPECT_EQ(alive, 2101) << "the batches' values are all listed";
}

// The expected number is both the place after the last row that is not greater and the count of
// such rows.
struct BoundCase {
    std::u16string text;
    std::size_t expected;
};

TEST(SortedRowsTest, ATextsPlaceIsAfterEveryRowWhoseKeyIsNotGreater) {
    int alive = 0;
    SortedRows rows(CompareFolded);
    EXPECT_EQ(rows.UpperBound(u"a"), 0u) << "no rows";
    MergeAll(rows, {{u"b", u"B", u"d", u"a"}}, &alive);
    // The rows stand as a, b, B, d. Both u"b" and u"c" give 3, because b and B are passed over
    // together and d is the first greater row.
    const BoundCase cases[] = {
        {u"", 0}, {u"A", 1}, {u"a0", 1}, {u"b", 3}, {u"c", 3}, {u"D", 4}, {u"z", 4},
    };
    for (const BoundCase& c : cases) {
        EXPECT_EQ(rows.UpperBound(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    // Across blocks as well.
    SortedRows many(CompareFolded);
    MergeAll(many, {Numbered(1500, 11)}, &alive);
    // The rows run from t10000 to t11499, so 1000 of them are not greater than t10999. The text t1
    // is a beginning of them all and sorts before the first.
    EXPECT_EQ(many.UpperBound(u"t10999"), 1000u);
    EXPECT_EQ(many.UpperBound(u"t1"), 0u);
    EXPECT_EQ(many.UpperBound(u"u"), 1500u);
}

struct Insertion {
    std::u16string text;
    std::size_t expectedIndex;
};

TEST(SortedRowsTest, ARowAddedAloneTakesItsPlaceAfterItsEquals) {
    int alive = 0;
    SortedRows rows(CompareFolded);
    // The rows grow as b; a b; a b C; a b B C; then the empty text in front; then A behind a at 2;
    // and last c behind C at 6.
    const Insertion adds[] = {
        {u"b", 0}, {u"a", 0}, {u"C", 2}, {u"B", 2}, {u"", 0}, {u"A", 2}, {u"c", 6},
    };
    for (const Insertion& add : adds) {
        // Asked before the merge, since afterwards the new row would itself be counted among those
        // not greater.
        EXPECT_EQ(rows.UpperBound(add.text), add.expectedIndex);
        MergeAll(rows, {{add.text}}, &alive);
        EXPECT_EQ(rows.At(add.expectedIndex).text, add.text);
    }
    EXPECT_EQ(TextsOf(rows),
              (std::vector<std::u16string>{u"", u"a", u"A", u"b", u"B", u"C", u"c"}));
}

struct EraseCase {
    const char* name;
    // The order matters here: binary_search below works only on a sorted list.
    std::vector<int> removed; // ascending
};

TEST(SortedRowsTest, RemovedRowsGoWithTheirValuesAndTheRestKeepTheirOrder) {
    // With step 1 the texts are already sorted, so all[at] is also the text of row at and the
    // removed indices apply to both.
    const std::vector<std::u16string> all = Numbered(1200, 1);
    const EraseCase cases[] = {
        {"none", {}},
        {"the first", {0}},
        {"the last", {1199}},
        {"a whole block and its neighbours", {510, 511, 512, 513, 514}},
        {"scattered", {3, 600, 601, 1024, 1100}},
    };
    for (const EraseCase& c : cases) {
        int alive = 0;
        SortedRows rows(CompareFolded);
        MergeAll(rows, {all}, &alive);
        int reported = 0;
        // The callback counts the rows reported, which has to match the number of indices given.
        rows.EraseSeveral(c.removed, [&reported](const SortedRows::Row&) { ++reported; });
        std::vector<std::u16string> expected;
        for (std::size_t at = 0; at < all.size(); ++at) {
            if (!std::binary_search(c.removed.begin(), c.removed.end(), static_cast<int>(at)))
                expected.push_back(all[at]);
        }
        EXPECT_EQ(TextsOf(rows), expected) << c.name;
        EXPECT_EQ(reported, static_cast<int>(c.removed.size())) << c.name;
        EXPECT_EQ(alive, static_cast<int>(expected.size())) << c.name;
        for (std::size_t at = 0; at < expected.size(); ++at)
            ASSERT_EQ(rows.At(at).text, expected[at]) << c.name << ", row " << at;
    }
}

TEST(SortedRowsTest, RowsRemovedOneByOneAndAllAtOnce) {
    int alive = 0;
    SortedRows rows(CompareFolded);
    MergeAll(rows, {Numbered(1030, 3)}, &alive);
    // The last row of the first block, then the lone row of the last block.
    rows.Erase(511);
    rows.Erase(rows.Size() - 1);
    rows.Erase(0);
    // Row n began as the text 10000 + n, and t10511, t11029 and t10000 are now gone from the 1030
    // rows.
    EXPECT_EQ(rows.Size(), 1027u);
    EXPECT_EQ(alive, 1027);
    EXPECT_EQ(rows.At(0).text, u"t10001");
    // Two rows before t10512 are gone, so it moves from 512 to 510. The rows t10001 to t10510
    // before it are also the 510 that UpperBound counts below.
    EXPECT_EQ(rows.At(510).text, u"t10512") << "the rows after the removed one move up";
    EXPECT_EQ(rows.At(rows.Size() - 1).text, u"t11028");
    EXPECT_EQ(rows.UpperBound(u"t10511"), 510u);
    rows.Clear();
    EXPECT_EQ(rows.Size(), 0u);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(TextsOf(rows), std::vector<std::u16string>());
}

} // namespace
