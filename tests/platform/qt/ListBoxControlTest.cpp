#include "platform/qt/ListBoxControl.h"

#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The list with its protected operations open to the tests, and a number as
// the value each entry carries.
class ListBoxControl : public Platform_ns::ListBoxControl {
public:
    using Platform_ns::ListBoxControl::DeleteString;
    using Platform_ns::ListBoxControl::DeleteStrings;
    using Platform_ns::ListBoxControl::ForEachEntryView;
    using Platform_ns::ListBoxControl::ResetContent;

    // Counts the numbers alive, so that a test can see them released.
    struct Number : Value {
        explicit Number(std::uintptr_t n, int* alive = nullptr) : number(n), alive_(alive) {
            if (alive_ != nullptr)
                ++*alive_;
        }
        ~Number() override {
            if (alive_ != nullptr)
                --*alive_;
        }
        std::uintptr_t number;
        int* alive_;
    };

    // A value that holds its entry's text, as a file entry holds its path.
    struct Held : Number {
        Held(std::u16string heldText, std::uintptr_t n, int* alive)
            : Number(n, alive), text(std::move(heldText)) {}
        std::u16string text;
    };

    // Adds the texts together, each lent by a value numbered first, first + 1,
    // and so on; the text lent is the held text from unit shownFrom on.
    bool AddLent(const std::vector<std::u16string>& texts, std::uintptr_t first,
                 int* alive = nullptr, std::size_t shownFrom = 0) {
        std::vector<LentEntry> entries;
        for (const std::u16string& text : texts) {
            auto value = std::make_unique<Held>(text, first++, alive);
            std::u16string_view shown = value->text;
            shown.remove_prefix(std::min(shownFrom, shown.size()));
            entries.push_back({shown, std::move(value)});
        }
        return AddLentEntries(std::move(entries));
    }

    // Adds one entry, as the program adds entries (in a batch, here of one),
    // with a value numbered number that holds its text; the index it
    // received, or -1 when it was refused.
    int AddString(const std::u16string& text, std::uintptr_t number = 0, int* alive = nullptr) {
        auto value = std::make_unique<Held>(text, number, alive);
        const Value* added = value.get();
        std::vector<LentEntry> entries;
        entries.push_back({value->text, std::move(value)});
        if (!AddLentEntries(std::move(entries)))
            return -1;
        for (int index = 0; index < GetCount(); ++index) {
            if (ItemValue(index) == added)
                return index;
        }
        return -1;
    }
    // 0 out of range or without a value.
    std::uintptr_t GetItemData(int index) const {
        const auto* value = static_cast<const Number*>(ItemValue(index));
        return value != nullptr ? value->number : 0;
    }
};

std::vector<std::u16string> Texts(const ListBoxControl& list) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetText(i));
    return texts;
}

// Counts what the view is told about the rows.
struct ViewNotifications {
    explicit ViewNotifications(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { insertedRows += last - first + 1; });
    }
    int resets = 0;
    int insertedRows = 0;
};

struct AddCase {
    const char16_t* text;
    int expectedIndex;
};

TEST(ListBoxControlTest, AddReturnsTheSortedIndexCaseInsensitively) {
    // Each add with the index it must receive among the entries so far.
    const AddCase adds[] = {
        {u"b.txt", 0}, {u"a.txt", 0}, {u"C.txt", 2}, {u"B.TXT", 2}, // after b.txt
        {u"\\x", 0},                                                // '\' before letters
        {u"a.txt", 2},                                              // after the first a.txt
        {u"", 0},                                                   // empty text first
        {u"Ä.txt", 7},                                              // non-ASCII after ASCII
        {u"ä.TXT", 8},                                              // folded equal to Ä.txt
    };
    ListBoxControl list;
    int step = 0;
    for (const AddCase& add : adds) {
        EXPECT_EQ(list.AddString(add.text), add.expectedIndex) << "add #" << step << " (index)";
        EXPECT_EQ(list.GetText(add.expectedIndex), add.text) << "add #" << step << " (text)";
        ++step;
    }
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"", u"\\x", u"a.txt", u"a.txt", u"b.txt",
                                                        u"B.TXT", u"C.txt", u"Ä.txt", u"ä.TXT"}));
}

TEST(ListBoxControlTest, LettersBeyondTheBasicPlaneAreFoldedToo) {
    ListBoxControl list;
    EXPECT_EQ(list.AddString(u"\U00010428x"), 0); // small letter
    EXPECT_EQ(list.AddString(u"\U00010400a"), 0); // its capital, then a lower second letter
    EXPECT_EQ(list.AddString(u"\U00010400z"), 2);
}

TEST(ListBoxControlTest, EqualTextsStayInTheOrderAdded) {
    ListBoxControl list;
    const std::uintptr_t values[] = {11, 22, 33};
    for (std::uintptr_t value : values)
        ASSERT_GE(list.AddString(u"Same", value), 0);
    list.AddString(u"same", 44); // folded equal: after the others
    EXPECT_EQ(list.GetItemData(0), 11u);
    EXPECT_EQ(list.GetItemData(1), 22u);
    EXPECT_EQ(list.GetItemData(2), 33u);
    EXPECT_EQ(list.GetItemData(3), 44u);
    EXPECT_EQ(list.GetText(3), u"same");
}

TEST(ListBoxControlTest, ValuesFollowTheirEntriesWhenLaterAddsMoveThem) {
    ListBoxControl list;
    const std::vector<std::u16string> texts = {u"m", u"z", u"a", u"k", u"b", u"y", u"c"};
    for (std::size_t i = 0; i < texts.size(); ++i)
        list.AddString(texts[i], 100 + i);
    for (int index = 0; index < list.GetCount(); ++index) {
        auto position = std::find(texts.begin(), texts.end(), list.GetText(index));
        ASSERT_NE(position, texts.end());
        EXPECT_EQ(list.GetItemData(index), 100u + (position - texts.begin())) << "entry " << index;
    }
}

TEST(ListBoxControlTest, WalkGivesEveryTextInListOrder) {
    ListBoxControl list;
    for (const char16_t* text : {u"b", u"A", u"c", u"a", u"B"})
        list.AddString(text);
    std::vector<std::u16string> walked;
    list.ForEachEntryView(
        [&](std::u16string_view text, const auto*) { walked.emplace_back(text); });
    std::vector<std::u16string> byIndex;
    for (int index = 0; index < list.GetCount(); ++index)
        byIndex.push_back(list.GetText(index));
    EXPECT_EQ(walked, byIndex);
    EXPECT_EQ(walked, (std::vector<std::u16string>{u"A", u"a", u"b", u"B", u"c"}));
}

TEST(ListBoxControlTest, OutOfRangeAccessIsRefused) {
    ListBoxControl list;
    list.AddString(u"a");
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(list.GetText(index), u"") << index;
        EXPECT_EQ(list.GetItemData(index), 0u) << index;
        EXPECT_FALSE(list.DeleteString(index)) << index;
    }
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ListBoxControlTest, DeleteAndResetRemoveEntries) {
    ListBoxControl list;
    for (const char16_t* text : {u"c", u"a", u"b"})
        list.AddString(text);
    EXPECT_TRUE(list.DeleteString(1));
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a", u"c"}));
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), 2);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_EQ(list.AddString(u"x"), 0);
}

TEST(ListBoxControlTest, ViewIsToldOncePerBatchOfAdds) {
    ListBoxControl list;
    ViewNotifications notified(list.model());
    for (const char16_t* text : {u"c", u"a", u"b"})
        list.AddString(text);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.model()->rowCount(), 0) << "the view was told before the batch ended";
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(notified.resets, 1);
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), QStringLiteral("c"));

    // A single add is an insertion, which keeps the view's selection.
    list.AddString(u"bb");
    QApplication::processEvents();
    EXPECT_EQ(notified.resets, 1);
    EXPECT_EQ(notified.insertedRows, 1);
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), QStringLiteral("bb"));
}

TEST(ListBoxControlTest, DeletingDuringABatchBringsTheViewUpToDateFirst) {
    ListBoxControl list;
    for (const char16_t* text : {u"c", u"a", u"b"})
        list.AddString(text);
    ASSERT_TRUE(list.DeleteString(0));
    EXPECT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), QStringLiteral("b"));
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), 2);
}

TEST(ListBoxControlTest, HundredThousandEntriesArriveSorted) {
    ListBoxControl list;
    ViewNotifications notified(list.model());
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int total = 100000;
    std::vector<std::u16string> texts;
    for (int i = 0; i < total; ++i) {
        std::u16string text = u"/home/u/data/";
        for (int part = 0; part < 3; ++part) {
            std::uint32_t r = next();
            text += static_cast<char16_t>((r % 2 ? u'A' : u'a') + r % 26);
            text += static_cast<char16_t>(u'0' + (r / 26) % 10);
            text += u'/';
        }
        text += u"file.txt";
        texts.push_back(text);
    }
    ASSERT_TRUE(list.AddLent(texts, 1));
    ASSERT_EQ(list.GetCount(), total);
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), total);
    EXPECT_EQ(notified.resets, 1);
    QString previous = list.model()->index(0, 0).data().toString();
    for (int row = 1; row < total; ++row) {
        QString current = list.model()->index(row, 0).data().toString();
        ASSERT_LE(QString::compare(previous, current, Qt::CaseInsensitive), 0) << "row " << row;
        previous = current;
    }
    EXPECT_NE(list.GetItemData(total - 1), 0u);
}

TEST(ListBoxControlTest, LongestEntryCanBeScrolledIntoView) {
    for (bool longFirst : {true, false}) {
        ListBoxControl list;
        list.resize(120, 100);
        list.show();
        const std::u16string longText(200, u'w');
        if (longFirst)
            list.AddString(longText);
        for (char16_t digit = u'0'; digit < u'5'; ++digit)
            list.AddString(std::u16string{u's', digit});
        if (!longFirst)
            list.AddString(u"a" + longText);
        QApplication::processEvents();
        list.doItemsLayout();
        EXPECT_GT(list.horizontalScrollBar()->maximum(), 500) << "long entry first: " << longFirst;
    }
    // Inside a batch, among shorter ones.
    ListBoxControl list;
    list.resize(120, 100);
    list.show();
    ASSERT_TRUE(list.AddLent({u"s0", u"s1", std::u16string(200, u'w'), u"s2"}, 1));
    QApplication::processEvents();
    list.doItemsLayout();
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 500) << "long entry inside a batch";
}

TEST(ListBoxControlTest, HasExtendedSelectionAndUniformRows) {
    ListBoxControl list;
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(list.uniformItemSizes());
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
}

struct RemovalCase {
    const char* name;
    std::vector<int> removed; // indexes into a, b, c, d, e
    std::vector<std::u16string> left;
};

TEST(ListBoxControlTest, RemovalReleasesTheValuesAndKeepsTheOrder) {
    const RemovalCase cases[] = {
        {"one", {2}, {u"a", u"b", u"d", u"e"}},
        {"several", {4, 0, 2}, {u"b", u"d"}},
        {"all", {0, 1, 2, 3, 4}, {}},
    };
    for (const RemovalCase& c : cases) {
        int alive = 0;
        ListBoxControl list;
        for (const char16_t* text : {u"e", u"c", u"a", u"d", u"b"})
            list.AddString(text, text[0], &alive);
        QApplication::processEvents();
        list.DeleteStrings(c.removed);
        EXPECT_EQ(Texts(list), c.left) << c.name;
        EXPECT_EQ(alive, static_cast<int>(c.left.size())) << c.name << ": values released";
        EXPECT_EQ(list.model()->rowCount(), static_cast<int>(c.left.size())) << c.name;
        for (int index = 0; index < list.GetCount(); ++index)
            EXPECT_EQ(list.GetItemData(index), list.GetText(index)[0]) << c.name;
    }
}

TEST(ListBoxControlTest, ValuesAreReleasedByResetAndWithTheControl) {
    int alive = 0;
    auto* list = new ListBoxControl;
    list->AddString(u"a", 1, &alive);
    list->AddString(u"b", 2, &alive);
    EXPECT_EQ(alive, 2);
    list->ResetContent();
    EXPECT_EQ(alive, 0);
    list->AddString(u"c", 4, &alive);
    delete list;
    EXPECT_EQ(alive, 0);
}

TEST(ListBoxControlTest, SelectedIndexesAscend) {
    ListBoxControl list;
    for (const char16_t* text : {u"c", u"a", u"b", u"d"})
        list.AddString(text);
    QApplication::processEvents();
    for (int row : {3, 0, 2})
        list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
    EXPECT_EQ(list.SelectedIndexes(), (std::vector<int>{0, 2, 3}));
}

// Texts added together take the places they would take added one at a time,
// in the same order: the batch is sorted and merged rather than inserted.
struct BatchCase {
    const char* name;
    std::vector<std::u16string> before; // added one at a time first
    std::vector<std::u16string> batch;  // then added together
};

// Texts numbered in the order added, listed as one at a time would list them.
std::vector<std::pair<std::u16string, std::uintptr_t>>
ListedOneAtATime(const std::vector<std::u16string>& texts) {
    ListBoxControl list;
    for (std::size_t i = 0; i < texts.size(); ++i)
        list.AddString(texts[i], i + 1);
    std::vector<std::pair<std::u16string, std::uintptr_t>> listed;
    for (int index = 0; index < list.GetCount(); ++index)
        listed.emplace_back(list.GetText(index), list.GetItemData(index));
    return listed;
}

// Pseudo-random paths, enough of them to fill several of the list's blocks.
std::vector<std::u16string> ManyPaths(std::uint32_t seed, int count) {
    std::vector<std::u16string> paths;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::u16string path = u"项目/";
        path += static_cast<char16_t>((seed >> 8) % 2 ? u'D' : u'd');
        path += static_cast<char16_t>(u'0' + (seed >> 12) % 10);
        path += u"/report_";
        path += static_cast<char16_t>(u'a' + (seed >> 16) % 26);
        paths.push_back(path);
    }
    return paths;
}

// Files of a few folders in a scrambled order, as a drop of many brings them:
// texts whose first ten differing units are equal (the folder) and which
// differ only later (the file), some in case alone, some twice.
std::vector<std::u16string> FilesOfFolders(int count) {
    std::vector<std::u16string> paths;
    for (int i = 0; i < count; ++i) {
        const int step = (i * 37) % count;
        std::u16string path = u"2023年度归档/项目00";
        path += static_cast<char16_t>(u'0' + step % 7);
        path += u"/子目录/report_";
        path += static_cast<char16_t>((step / 7) % 2 != 0 ? u'A' : u'a');
        path += static_cast<char16_t>(u'0' + (step / 14) % 10);
        path += u"_说明.docx";
        paths.push_back(path);
    }
    return paths;
}

// A hundred texts beginning alike, then a few that part from them earlier.
std::vector<std::u16string> GuessedWrong() {
    std::vector<std::u16string> texts;
    for (char16_t letter = u'z'; letter > u'z' - 100; --letter)
        texts.push_back(u"/same/start/" + std::u16string(1, letter));
    for (const char16_t* text : {u"/same/Start/b", u"/sam", u"/same/other/a", u"/same/start/"})
        texts.emplace_back(text);
    return texts;
}

TEST(ListBoxControlTest, EntriesAddedTogetherTakeThePlacesOfSingleAdds) {
    const BatchCase cases[] = {
        {"into an empty list", {}, {u"b", u"A", u"a", u"", u"Ä", u"ä"}},
        {"equal texts after those listed", {u"Same", u"x"}, {u"same", u"SAME", u"Same"}},
        {"one entry", {u"a", u"c"}, {u"B"}},
        // The texts differ first in the low half of a pair that straddles the
        // four units compared at once; the pair folds to the same letter.
        {"pair across the word compared at once",
         {u"abc\U00010428x"},
         {u"abc\U00010400a", u"abc\U00010400z", u"abc\xD801"}},
        {"prefixes and long shared beginnings",
         {u"/home/u/data/a", u"/home/u/data/ab"},
         {u"/home/u/data/", u"/home/u/data/aB", u"/home/u/data/a", u"/home/u/dat"}},
        {"many, across blocks", ManyPaths(7, 1500), ManyPaths(11, 2500)},
        // The shared beginning of the batch ends inside a pair, whose letters
        // fold alike.
        {"shared part ending inside a pair",
         {},
         {u"x\U00010428b", u"x\U00010400a", u"x\U00010400"}},
        // The first hundred share more than the rest.
        {"later texts share less", {u"/same/"}, GuessedWrong()},
        {"files of folders, differing late",
         {u"2023年度归档/项目003/子目录/report_A3_说明.docx"},
         FilesOfFolders(280)},
        {"already in order, equal texts among them",
         {u"B"},
         {u"", u"a", u"A", u"a", u"ab", u"b", u"B", u"\U00010428", u"\U00010400"}},
        {"in order but for the last", {}, {u"a", u"b", u"c", u"d", u"B"}},
        // In order by the first ten units that differ, not by the rest.
        {"in order but late in the texts",
         {},
         {u"a/folder/long/1", u"a/folder/long/2", u"a/folder/long/1", u"b"}},
    };
    for (const BatchCase& c : cases) {
        ListBoxControl list;
        for (std::size_t i = 0; i < c.before.size(); ++i)
            list.AddString(c.before[i], i + 1);
        ASSERT_TRUE(list.AddLent(c.batch, c.before.size() + 1)) << c.name;
        std::vector<std::u16string> all = c.before;
        all.insert(all.end(), c.batch.begin(), c.batch.end());
        const auto expected = ListedOneAtATime(all);
        ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size())) << c.name;
        for (int index = 0; index < list.GetCount(); ++index) {
            const auto& [text, number] = expected[static_cast<std::size_t>(index)];
            ASSERT_EQ(list.GetText(index), text) << c.name << ", entry " << index;
            ASSERT_EQ(list.GetItemData(index), number) << c.name << ", entry " << index;
        }
    }
}

TEST(ListBoxControlTest, LentTextsAreShownAndTheViewIsToldOnce) {
    ListBoxControl list;
    ViewNotifications notified(list.model());
    int alive = 0;
    // Each value holds a whole path; the list shows its end.
    ASSERT_TRUE(list.AddLent({u"/base/c.txt", u"/base/a.txt", u"/base/b.txt"}, 1, &alive, 6));
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt"}));
    QApplication::processEvents();
    EXPECT_EQ(notified.resets, 1);
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), QStringLiteral("b.txt"));

    // One entry alone is an insertion at its place.
    ASSERT_TRUE(list.AddLent({u"/base/bb.txt"}, 4, &alive, 6));
    QApplication::processEvents();
    EXPECT_EQ(notified.resets, 1);
    EXPECT_EQ(notified.insertedRows, 1);
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), QStringLiteral("bb.txt"));

    EXPECT_EQ(list.GetItemData(0), 2u);
    EXPECT_EQ(alive, 4);
    list.DeleteStrings({0, 3});
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"b.txt", u"bb.txt"}));
    EXPECT_EQ(alive, 2);
    list.ResetContent();
    EXPECT_EQ(alive, 0);
}

// A list whose entries say whether they are text files, as a file list says
// what kind of entry each is.
class DescribedList : public ListBoxControl {
protected:
    std::u16string EntryDescription(int index) const override {
        return GetText(index).ends_with(u".txt") ? u"文本文件" : u"";
    }
};

std::vector<std::pair<QString, QString>> ReadEntries(QAccessibleInterface* list) {
    std::vector<std::pair<QString, QString>> entries;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface* entry = list->child(index);
        EXPECT_EQ(entry->role(), QAccessible::ListItem) << "entry " << index;
        entries.emplace_back(entry->text(QAccessible::Name), entry->text(QAccessible::Description));
    }
    return entries;
}

// A screen reader finds the entries as children of the list, in list order,
// each read by its display text and described by the control, own and lent
// texts alike.
TEST(ListBoxControlTest, ScreenReaderReadsEachEntryByItsText) {
    DescribedList list;
    list.show();
    ASSERT_GE(list.AddString(u"/x/图片.png"), 0);
    ASSERT_TRUE(list.AddLent({u"/base/b.txt", u"/base/a.txt"}, 1, nullptr, 6));
    ASSERT_GE(list.AddString(u"/x/0.txt"), 0);
    QApplication::processEvents();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::List);
    using Read = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(ReadEntries(reader), (Read{{QStringLiteral("/x/0.txt"), QStringLiteral("文本文件")},
                                         {QStringLiteral("/x/图片.png"), QString()},
                                         {QStringLiteral("a.txt"), QStringLiteral("文本文件")},
                                         {QStringLiteral("b.txt"), QStringLiteral("文本文件")}}));
    EXPECT_EQ(list.model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("a.txt"));
}

// Removing entries spread over many blocks, one at a time and several at once,
// keeps the order and releases exactly the removed values.
TEST(ListBoxControlTest, RemovalAcrossBlocksKeepsTheRest) {
    int alive = 0;
    ListBoxControl list;
    const std::vector<std::u16string> paths = ManyPaths(3, 3000);
    ASSERT_TRUE(list.AddLent(paths, 1, &alive));
    std::vector<std::u16string> expected = Texts(list);
    std::vector<int> removed;
    for (int index = 0; index < list.GetCount(); index += 3)
        removed.push_back(index);
    for (auto index = removed.rbegin(); index != removed.rend(); ++index)
        expected.erase(expected.begin() + *index);
    list.DeleteStrings(removed);
    EXPECT_EQ(Texts(list), expected);
    EXPECT_EQ(alive, list.GetCount());
    // One in the middle, the first and the last.
    for (int step = 0; step < 3; ++step) {
        const int index = step == 0 ? 1500 : step == 1 ? 0 : list.GetCount() - 1;
        ASSERT_TRUE(list.DeleteString(index)) << index;
        expected.erase(expected.begin() + index);
    }
    EXPECT_EQ(Texts(list), expected);
    EXPECT_EQ(alive, list.GetCount());
    QApplication::processEvents();
    EXPECT_EQ(list.model()->rowCount(), list.GetCount());
}

} // namespace
