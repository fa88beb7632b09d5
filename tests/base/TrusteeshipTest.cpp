/*
 * Checks a holder that owns an array through Trusteeship_tl: sizing, filling, releasing, and what
 * is freed when. Tests with char elements look at contents and refusals, while those with Counted
 * elements read a static destructor count to tell no freeing from one or two. Refusals go through
 * ExpectHolderError, which compares the whole error and not just its type. Sharing is reached by
 * handing a raw array and a reference counter to SharingHolder, so those tests set up ownership by
 * hand and must leave the holder in a state it can be destroyed in.
 */
#include "base/Trusteeship.h"

#include "platform/text/Text.h"
#include "support/SourceFileName.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

using Base_ns::Error_cl;
using Base_ns::String_cl;
using Base_ns::Trusteeship_tl;

namespace {

// An element that counts how many of its kind have been destroyed, so that a
// test sees an array freed not at all, once, or twice.
struct Counted {
    // Static, so it sums over all arrays and outlives each test; an array of n elements adds n
    // when it is freed once and 2n when freed twice.
    static int destroyed;
    ~Counted() { ++destroyed; }
    int value = 0;
};
int Counted::destroyed = 0;

// Tests that read Counted::destroyed must use this fixture, since the count would otherwise start
// with what earlier tests in the same process left.
class TrusteeshipFreeingTest : public testing::Test {
protected:
    void SetUp() override { Counted::destroyed = 0; }
};

// A holder that can be given a shared array, as a sharing holder would be.
template <typename Element> class SharingHolder : public Trusteeship_tl<Element> {
public:
    using Trusteeship_tl<Element>::Adopt;
};

// The four messages are compared in full, so a change of wording or punctuation in the holder's
// errors has to be made here too.
const std::u16string kNoMemory = u"内存未被申请。";
const std::u16string kBadSize = u"数组的大小不能设置为零或负数。";
const std::u16string kCounterWithoutData = u"空数据不可能有引用计数。";
const std::u16string kBrokenCounter = u"内存在被多处使用时是无法扩展大小的。";

// Runs action and checks that it raised the holder's system error with message.
void ExpectHolderError(const std::function<void()>& action, const std::u16string& message,
                       const char* what) {
    try {
        // Only Error_cl is caught; an exception of another type leaves the helper and fails the
        // test by itself.
        action();
    } catch (const Error_cl& error) {
        EXPECT_TRUE(error.IsSysError()) << what;
        // Compared as UTF-8 so that a mismatch prints as readable text.
        EXPECT_EQ(Platform_ns::Utf16ToUtf8(error.GetMessage().View()),
                  Platform_ns::Utf16ToUtf8(message))
            << what;
        EXPECT_EQ(error.GetClassName().Std(), u"Trusteeship_tl") << what;
        EXPECT_TRUE(TestSupport::NamesSourceFile(error.GetFile().Std(),
                                                 u"Common/Tools/v1.2.0/base/Trusteeship.h"))
            << what << ": " << Platform_ns::Utf16ToUtf8(error.GetFile().View());
        EXPECT_TRUE(error.GetRemark().IsEmpty()) << what;
        EXPECT_GT(error.GetLine(), 0) << what;
        // Leaves before the failure below, which is reached only when action returned without
        // throwing.
        return;
    }
    ADD_FAILURE() << what << ": no error raised";
}

TEST(TrusteeshipTest, NewHolderIsEmptyAndHasNoData) {
    Trusteeship_tl<char> holder;
    const Trusteeship_tl<char>& readOnly = holder;
    EXPECT_EQ(holder.GetSize(), 0);
    ExpectHolderError([&] { holder.GetData(); }, kNoMemory, "writable GetData");
    ExpectHolderError([&] { readOnly.GetData(); }, kNoMemory, "read-only GetData");
    ExpectHolderError([&] { holder.Fill('a'); }, kNoMemory, "Fill");
}

TEST(TrusteeshipTest, SizeOfZeroOrLessIsRefusedAndChangesNothing) {
    // The lowest int is built by subtraction because 2147483648 does not fit an int literal.
    const int badSizes[] = {0, -1, -2147483647 - 1};
    for (int size : badSizes) {
        Trusteeship_tl<char> empty;
        ExpectHolderError([&] { empty.SetSize(size); }, kBadSize, "on an empty holder");
        EXPECT_EQ(empty.GetSize(), 0);

        Trusteeship_tl<char> holder;
        holder.SetSize(4);
        holder.Fill('q');
        // The address is kept to show that a refused SetSize does not reallocate, which equal
        // contents alone would not prove.
        const char* before = holder.GetData();
        ExpectHolderError([&] { holder.SetSize(size); }, kBadSize, "on a holder with data");
        EXPECT_EQ(holder.GetSize(), 4) << size;
        EXPECT_EQ(holder.GetData(), before) << size;
        EXPECT_EQ(std::string(holder.GetData(), 4), "qqqq") << size;
    }
}

TEST(TrusteeshipTest, FillSetsEveryElement) {
    Trusteeship_tl<char> holder;
    holder.SetSize(4);
    holder.Fill(0);
    // Both strings are built with an explicit length, since a zero byte would end a C string at
    // once.
    EXPECT_EQ(std::string(holder.GetData(), 4), std::string(4, '\0'));
    holder.Fill('z');
    EXPECT_EQ(std::string(holder.GetData(), 4), "zzzz");
}

TEST(TrusteeshipTest, ReleaseEmptiesTheHolder) {
    Trusteeship_tl<char> holder;
    holder.Release(); // nothing to give up
    holder.SetSize(3);
    holder.Release();
    EXPECT_EQ(holder.GetSize(), 0);
    ExpectHolderError([&] { holder.GetData(); }, kNoMemory, "GetData after Release");
    holder.Release();
    EXPECT_EQ(holder.GetSize(), 0);
}

TEST_F(TrusteeshipFreeingTest, DestructionFreesTheArrayExactlyOnce) {
    {
        Trusteeship_tl<Counted> holder;
        holder.SetSize(5);
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::destroyed, 5);
}

TEST_F(TrusteeshipFreeingTest, SecondSetSizeFreesTheFirstArray) {
    {
        Trusteeship_tl<Counted> holder;
        holder.SetSize(4);
        holder.SetSize(8);
        EXPECT_EQ(Counted::destroyed, 4);
        EXPECT_EQ(holder.GetSize(), 8);
    }
    // The 4 elements of the first array plus the 8 of the second; the first must not be counted
    // again here.
    EXPECT_EQ(Counted::destroyed, 12);
}

TEST_F(TrusteeshipFreeingTest, ReleaseThenDestructionFreesOnce) {
    {
        Trusteeship_tl<Counted> holder;
        holder.SetSize(3);
        holder.Release();
        EXPECT_EQ(Counted::destroyed, 3);
        // A second Release on the emptied holder, followed by the destructor, must leave the count
        // at 3.
        holder.Release();
    }
    EXPECT_EQ(Counted::destroyed, 3);
}

TEST_F(TrusteeshipFreeingTest, AnErrorPassingThroughFreesTheArray) {
    EXPECT_THROW(
        {
            Trusteeship_tl<Counted> holder;
            holder.SetSize(6);
            throw std::runtime_error("a failed write");
        },
        std::runtime_error);
    EXPECT_EQ(Counted::destroyed, 6);
}

TEST_F(TrusteeshipFreeingTest, OnlyTheLastHolderOfASharedArrayFreesIt) {
    Counted* shared = new Counted[4];
    // Starts at 2 because two holders adopt the array: the first Release lowers it to 1 and frees
    // nothing, the second frees all 4 elements.
    int* counter = new int(2);
    SharingHolder<Counted> first;
    SharingHolder<Counted> second;
    first.Adopt(shared, 4, counter);
    second.Adopt(shared, 4, counter);

    first.Release();
    EXPECT_EQ(Counted::destroyed, 0);
    // The counter may be read only here, before the second Release deletes it.
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(first.GetSize(), 0);
    EXPECT_EQ(second.GetData(), shared);

    second.Release(); // frees the array and the counter (ASan sees a leak otherwise)
    EXPECT_EQ(Counted::destroyed, 4);
    EXPECT_EQ(second.GetSize(), 0);
}

TEST(TrusteeshipTest, CounterWithoutDataIsRefused) {
    int counter = 1;
    SharingHolder<char> holder;
    holder.Adopt(nullptr, 0, &counter);
    ExpectHolderError([&] { holder.Release(); }, kCounterWithoutData, "Release");
    EXPECT_EQ(counter, 1);
    // Takes the counter away again, so that the destructor does not meet the state Release has
    // just refused, with a counter that lives on the stack.
    holder.Adopt(nullptr, 0, nullptr);
}

TEST(TrusteeshipTest, CounterOfZeroWithDataIsRefused) {
    char* data = new char[2];
    int counter = 0;
    SharingHolder<char> holder;
    holder.Adopt(data, 2, &counter);
    ExpectHolderError([&] { holder.Release(); }, kBrokenCounter, "Release");
    EXPECT_EQ(holder.GetData(), data) << "a refused Release keeps the array";
    // The holder must let go of the array before the test deletes it, or its destructor would
    // still point at freed memory and a local counter.
    holder.Adopt(nullptr, 0, nullptr);
    delete[] data;
}

} // namespace
