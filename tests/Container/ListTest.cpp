/*
 * Tests a list of nodes and the handles that walk it. A handle comes from Begin, Find or an
 * append; Next moves it along, and once it passes the tail it is empty and raises an error if
 * checked or moved again. The helpers turn a walk into UTF-8 strings for comparison and check the
 * fields of a raised error. Further tests count destructions and make node allocation fail, to see
 * that values are freed once and that a failed append leaves the list as it was.
 */
#include "Container/List.h"

#include "platform/text/Text.h"
#include "support/SourceFileName.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Base_ns::Error_cl;
using Base_ns::String_cl;
using Container_ns::List_tl;

namespace {

using StringList = List_tl<String_cl>;
using Identifier = StringList::Identifier_cl;

std::string Utf8(const String_cl& text) {
    return Platform_ns::Utf16ToUtf8(text.View());
}

// The values of a walk, done the way every user of the list walks it.
std::vector<std::string> Walk(const StringList& list) {
    std::vector<std::string> values;
    // Next on the last value empties the handle instead of raising, and that ends the loop.
    for (Identifier id = list.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        values.push_back(Utf8(id.Value()));
    }
    return values;
}

void AppendAll(StringList& list, const std::vector<std::u16string>& values) {
    for (const std::u16string& value : values)
        list.Append(String_cl(value));
}

struct ExpectedError {
    std::u16string message;
    std::u16string className;
};

// Runs action and checks the system error it must raise.
void ExpectListError(const std::function<void()>& action, const ExpectedError& expected,
                     const char* what) {
    // The expected path returns from inside the handler, so reaching the end means nothing was
    // raised. An exception of another type is not caught here and fails the test in the framework.
    try {
        action();
    } catch (const Error_cl& error) {
        EXPECT_TRUE(error.IsSysError()) << what;
        EXPECT_EQ(Utf8(error.GetMessage()), Platform_ns::Utf16ToUtf8(expected.message)) << what;
        EXPECT_EQ(error.GetClassName().Std(), expected.className) << what;
        EXPECT_TRUE(TestSupport::NamesSourceFile(error.GetFile().Std(),
                                                 u"Common/Tools/v1.2.0/Container/List.h"))
            << what << ": " << Platform_ns::Utf16ToUtf8(error.GetFile().View());
        EXPECT_TRUE(error.GetRemark().IsEmpty()) << what;
        // Only asks that a line was recorded, so that edits to the header do not break the test.
        EXPECT_GT(error.GetLine(), 0) << what;
        return;
    }
    ADD_FAILURE() << what << ": no error raised";
}

// Check and Next raise the same error, and it names the handle's class, not the list's.
const ExpectedError kEmptyHandle{u"空ID不能操作。", u"Identifier_cl"};

TEST(ListTest, NewListIsEmpty) {
    StringList list;
    EXPECT_EQ(list.GetCount(), 0);
    Identifier begin = list.Begin();
    EXPECT_TRUE(begin.IsEmpty());
    EXPECT_TRUE(Walk(list).empty());
    EXPECT_EQ(list.ClassName().Std(), u"List_tl");
}

TEST(ListTest, WalkReturnsValuesInAppendOrder) {
    StringList list;
    // The first and last values are equal: Append does not look for duplicates, so the count is 4.
    AppendAll(list, {u"C:\\data\\b", u"C:\\data\\a", u"路径", u"C:\\data\\b"});
    EXPECT_EQ(Walk(list),
              (std::vector<std::string>{"C:\\data\\b", "C:\\data\\a", "路径", "C:\\data\\b"}));
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(ListTest, AppendReturnsAHandleOnTheNewValue) {
    StringList list;
    list.Append(String_cl(u"first"));
    Identifier id = list.Append(String_cl(u"second"));
    EXPECT_EQ(id.GetList(), &list);
    EXPECT_EQ(id.Value().Std(), u"second");
}

TEST(ListTest, ListHoldsACopyOfTheValue) {
    StringList list;
    String_cl value(u"abc");
    list.Append(value);
    // Changes the caller's string only; the list must still read abc.
    value += u"def";
    EXPECT_EQ(Walk(list), std::vector<std::string>{"abc"});
}

struct FindCase {
    const char* name;
    std::u16string value;
    // Number of Next steps from Begin to the expected node.
    int expectedIndex; // -1: not found
};

TEST(ListTest, FindIsExactCodeUnitForCodeUnit) {
    StringList list;
    AppendAll(list, {u"C:\\data\\a.txt", u"C:/data/b.txt", u"Readme", u"Readme"});
    const FindCase cases[] = {
        {"same text", u"C:\\data\\a.txt", 0},
        {"letter case differs", u"c:\\data\\a.txt", -1},
        {"slash for backslash", u"C:/data/a.txt", -1},
        {"backslash for slash", u"C:\\data\\b.txt", -1},
        {"same text with slashes", u"C:/data/b.txt", 1},
        {"first of two equal values", u"Readme", 2},
        {"trailing space", u"Readme ", -1},
        {"prefix only", u"Read", -1},
        {"empty value", u"", -1},
    };
    for (const FindCase& c : cases) {
        Identifier found = list.Find(String_cl(c.value));
        if (c.expectedIndex < 0) {
            EXPECT_TRUE(found.IsEmpty()) << c.name;
            // A failed search gives a handle without a list, even though a list was searched.
            EXPECT_EQ(found.GetList(), nullptr) << c.name;
            continue;
        }
        Identifier expected = list.Begin();
        for (int i = 0; i < c.expectedIndex; ++i)
            expected.Next();
        ASSERT_FALSE(found.IsEmpty()) << c.name;
        EXPECT_EQ(found.GetList(), &list) << c.name;
        // Compares addresses because the nodes at 2 and 3 both read Readme, and equal text would
        // not tell the first from the second.
        EXPECT_EQ(&found.Value(), &expected.Value()) << c.name;
    }
}

TEST(ListTest, FindOnAnEmptyListYieldsAnEmptyHandle) {
    StringList list;
    Identifier found = list.Find(String_cl(u"x"));
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_EQ(found.GetList(), nullptr);
}

TEST(ListTest, AppendIfAbsentKeepsTheFirstOccurrence) {
    StringList list;
    AppendAll(list, {u"a\\b", u"A"});
    // Address of the stored value, used to show that AppendIfAbsent returns the node already there
    // and not a new copy with the same text.
    const String_cl* held = &list.Begin().Value();

    Identifier again = list.AppendIfAbsent(String_cl(u"a\\b"));
    EXPECT_EQ(&again.Value(), held);
    EXPECT_EQ(list.GetCount(), 2);

    // Of the five calls here, a/b, A\B and a are new, since a slash, letter case or a mere prefix
    // makes a different value. The second A and the second a/b are already held, so the count goes
    // from 2 to 5.
    list.AppendIfAbsent(String_cl(u"a/b"));
    list.AppendIfAbsent(String_cl(u"A\\B"));
    list.AppendIfAbsent(String_cl(u"a"));
    list.AppendIfAbsent(String_cl(u"A"));
    list.AppendIfAbsent(String_cl(u"a/b"));
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"a\\b", "A", "a/b", "A\\B", "a"}));
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(ListTest, NextPastTheTailEmptiesBothFields) {
    StringList list;
    AppendAll(list, {u"one", u"two"});
    Identifier id = list.Begin();
    id.Next();
    EXPECT_FALSE(id.IsEmpty());
    EXPECT_EQ(id.GetList(), &list);
    EXPECT_EQ(id.Value().Std(), u"two");
    id.Next();
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(id.GetList(), nullptr);
}

TEST(ListTest, CheckAndNextOnAnEmptyHandleRaise) {
    StringList empty;
    StringList one;
    one.Append(String_cl(u"x"));
    Identifier pastTail = one.Begin();
    // The list has one value, so a single step takes the handle past the tail.
    pastTail.Next();

    struct HandleCase {
        const char* name;
        Identifier handle;
    } cases[] = {
        {"default handle", Identifier()},
        {"Begin of an empty list", empty.Begin()},
        {"Find of a missing value", one.Find(String_cl(u"y"))},
        {"past the tail", pastTail},
    };
    // Iterates by reference so that Next acts on the stored handle, and the last check can see
    // whether the failed call altered it.
    for (HandleCase& c : cases) {
        ExpectListError([&] { c.handle.Check(); }, kEmptyHandle, c.name);
        ExpectListError([&] { c.handle.Next(); }, kEmptyHandle, c.name);
        EXPECT_TRUE(c.handle.IsEmpty()) << c.name << ": the handle changed";
    }
    EXPECT_EQ(Identifier().ClassName().Std(), u"Identifier_cl");
}

TEST(ListTest, ClearEmptiesTheList) {
    StringList list;
    // Clearing a list that never held anything must raise nothing.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);

    AppendAll(list, {u"a", u"b", u"c"});
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.Begin().IsEmpty());
    EXPECT_TRUE(list.Find(String_cl(u"a")).IsEmpty());

    // After a Clear, the next append has to start a new chain; the walk finds d alone.
    list.Append(String_cl(u"d"));
    EXPECT_EQ(Walk(list), std::vector<std::string>{"d"});
}

// A value that counts its destructions, to see each one freed exactly once.
struct Counted {
    // Shared by all copies, so the test resets it before counting.
    static int destroyed;
    Counted() = default;
    Counted(const Counted&) = default;
    ~Counted() { ++destroyed; }
    bool operator==(const Counted&) const { return false; }
};
int Counted::destroyed = 0;

TEST(ListTest, ClearAndDestructionFreeEachValueOnce) {
    Counted value;
    Counted::destroyed = 0;
    {
        List_tl<Counted> list;
        list.Append(value);
        list.Append(value);
        list.Clear();
        // Exactly 2 also shows that Append destroys no temporary copy along the way, as that would
        // raise the count.
        EXPECT_EQ(Counted::destroyed, 2);
        list.Append(value);
        list.Append(value);
        list.Append(value);
    }
    // Two from Clear and three from the list's destructor at the end of the block. The local value
    // is still alive and not yet counted.
    EXPECT_EQ(Counted::destroyed, 5);
}

// Lists whose node allocation fails after a number of nodes, as when memory
// runs out: one that keeps the base class name, one that names itself.
class ShortOfMemoryList : public StringList {
public:
    explicit ShortOfMemoryList(int nodesLeft) : nodesLeft_(nodesLeft) {}

protected:
    void* AllocateNode() override {
        // A null return is how a failed allocation is reported; the list turns it into the
        // out-of-memory error. Until the allowance is used up, the base class allocates as usual.
        if (nodesLeft_ == 0)
            return nullptr;
        --nodesLeft_;
        return StringList::AllocateNode();
    }

private:
    int nodesLeft_;
};

class DropList : public ShortOfMemoryList {
public:
    using ShortOfMemoryList::ShortOfMemoryList;
    // The out-of-memory error takes its class name from this virtual call, which is how the two
    // lists come to expect different names for the same failure.
    String_cl ClassName() const override { return String_cl(u"DragInfo_cl"); }
};

TEST(ListTest, FailedAllocationNamesTheListClassAndKeepsTheNodes) {
    // Two nodes for each list, used up by a and b, so that appending c is the first request to
    // fail.
    ShortOfMemoryList plain(2);
    DropList drop(2);
    struct AllocationCase {
        const char* name;
        StringList* list;
        std::u16string className;
    } cases[] = {
        {"list without a name of its own", &plain, u"List_tl"},
        {"list that names itself", &drop, u"DragInfo_cl"},
    };
    for (const AllocationCase& c : cases) {
        AppendAll(*c.list, {u"a", u"b"});
        ExpectListError([&] { c.list->Append(String_cl(u"c")); }, {u"内存不足。", c.className},
                        c.name);
        // The search finds no c, so this call needs a node too and fails like Append.
        ExpectListError([&] { c.list->AppendIfAbsent(String_cl(u"c")); },
                        {u"内存不足。", c.className}, c.name);
        EXPECT_EQ(c.list->GetCount(), 2) << c.name;
        EXPECT_EQ(Walk(*c.list), (std::vector<std::string>{"a", "b"})) << c.name;
        // A value already held needs no node.
        EXPECT_EQ(c.list->AppendIfAbsent(String_cl(u"b")).Value().Std(), u"b") << c.name;
    }
}

} // namespace
