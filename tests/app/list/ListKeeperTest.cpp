// The kept list: written whole whatever moment the writer is killed at, one
// file for each window, and a file that cannot be read set aside.
#include "app/list/ListKeeper.h"
#include "platform/files/WholeFile.h"
#include "support/ListKeeperProbe.h"
#include "support/SavedListBytes.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using App_ns::ListKeeper;
using App_ns::ListKeeperProbe;
using App_ns::SavedEntry;
using App_ns::SavedList;

// A list whose entries follow from their number, so that a list read back
// tells which one was written.
SavedList NumberedList(std::size_t count) {
    SavedList list;
    list.baseFolder = u"/base/" + std::u16string(count % 7, u'b');
    for (std::size_t index = 0; index < count; ++index) {
        const std::string digits = std::to_string(index);
        const std::u16string number(digits.begin(), digits.end());
        std::u16string path = u"/base/folder ";
        path += number;
        path += u"/file\n";
        path += number;
        path += u".txt";
        list.entries.push_back({std::move(path), 6, u"", SavedEntry::Origin::Drop});
    }
    return list;
}

// The bytes of list's file, as the window hands them to its keeper.
App_ns::SavedListBytes Pieces(const SavedList& list) {
    return [bytes = TestSupport::EncodeSavedList(list)](const Platform_ns::PutBytes& put) {
        return put(bytes);
    };
}

void WaitFor(const std::function<bool()>& done) {
    // A hang guard, not a measure of speed.
    QDeadlineTimer guard(30000);
    while (!done() && !guard.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

// However the writer ends, the file holds one whole list it wrote: a writer
// killed at 50 moments chosen at random never leaves half a list behind.
TEST(ListKeeperTest, AKilledWriterLeavesAWholeList) {
    TestSupport::TempFolder folder;
    const std::string path = folder / "list";
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> moment(0, 40000);
    for (int round = 0; round < 50; ++round) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (std::size_t count = 1;; count = count % 3000 + 1 + count / 2)
                (void)Platform_ns::WriteWholeFile(
                    path, TestSupport::EncodeSavedList(NumberedList(count)));
        }
        usleep(static_cast<useconds_t>(moment(random)));
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        std::string bytes;
        if (!Platform_ns::ReadWholeFile(path, bytes))
            continue; // killed before its first list
        SavedList read;
        ASSERT_TRUE(App_ns::DecodeSavedList(bytes, read)) << "round " << round;
        EXPECT_EQ(read, NumberedList(read.entries.size())) << "round " << round;
    }
}

// A change is on the disk within a second without anything else happening,
// and the file is the window's alone.
TEST(ListKeeperTest, AChangeIsSavedWithinASecond) {
    TestSupport::TempFolder folder;
    SavedList now = NumberedList(3);
    ListKeeper keeper(folder.Path().string(), "x11-_5", [&now] { return Pieces(now); });
    keeper.Start();
    keeper.NoteChanged();
    const QDeadlineTimer second(1000);
    SavedList read;
    WaitFor([&] {
        std::string bytes;
        return Platform_ns::ReadWholeFile(ListKeeperProbe::ListPath(keeper), bytes) &&
               App_ns::DecodeSavedList(bytes, read);
    });
    EXPECT_FALSE(second.hasExpired()) << "saved later than a second after the change";
    EXPECT_EQ(read, now);
}

TEST(ListKeeperTest, TwoWindowsNeverShareAFile) {
    TestSupport::TempFolder folder;
    SavedList firstList = NumberedList(2);
    SavedList secondList = NumberedList(5);
    auto first = std::make_unique<ListKeeper>(folder.Path().string(), "x11-_0",
                                              [&] { return Pieces(firstList); });
    ListKeeper second(folder.Path().string(), "x11-_0", [&] { return Pieces(secondList); });
    ListKeeper otherDisplay(folder.Path().string(), "x11-_1", [] { return Pieces(SavedList()); });
    ASSERT_FALSE(ListKeeperProbe::ListPath(*first).empty());
    EXPECT_NE(ListKeeperProbe::ListPath(*first), ListKeeperProbe::ListPath(second));
    EXPECT_NE(ListKeeperProbe::ListPath(*first), ListKeeperProbe::ListPath(otherDisplay));
    EXPECT_NE(first->OfferPath(), second.OfferPath());
    first->SaveNow();
    second.SaveNow();
    std::string bytes;
    SavedList read;
    ASSERT_TRUE(Platform_ns::ReadWholeFile(ListKeeperProbe::ListPath(*first), bytes));
    ASSERT_TRUE(App_ns::DecodeSavedList(bytes, read));
    EXPECT_EQ(read, firstList);
    // Once the first window is gone its file is free for the next one.
    const std::string firstPath = ListKeeperProbe::ListPath(*first);
    first.reset();
    ListKeeper third(folder.Path().string(), "x11-_0", [] { return Pieces(SavedList()); });
    EXPECT_EQ(ListKeeperProbe::ListPath(third), firstPath);
}

// The last run's list is offered; the one that follows a broken file is
// nothing, with the broken file kept aside under a new name.
TEST(ListKeeperTest, TheLastListIsOfferedAndABrokenOneSetAside) {
    TestSupport::TempFolder folder;
    {
        SavedList last = NumberedList(4);
        ListKeeper run(folder.Path().string(), "none", [&] { return Pieces(last); });
        run.SaveNow();
    }
    {
        ListKeeper next(folder.Path().string(), "none", [] { return Pieces(SavedList()); });
        next.Start();
        WaitFor([&] { return next.OfferedCount() > 0; });
        EXPECT_EQ(next.OfferedCount(), 4u);
        SavedList offered;
        ASSERT_TRUE(next.TakeOffered(
            {[&offered](std::size_t, std::u16string base) { offered.baseFolder = std::move(base); },
             [&offered](SavedEntry& entry) { offered.entries.push_back(std::move(entry)); }}));
        EXPECT_EQ(offered, NumberedList(4));
        EXPECT_EQ(next.OfferedCount(), 0u);
    }
    // A broken file is set aside wherever it lies. One the last run left
    // (cut short by a full disk, say) is checked whole before it could take
    // the place of the older list on offer, which stays offered.
    struct BrokenCase {
        const char* name;
        const char* bytes;
        bool lastRun; // the last run's list, with an older one on offer
    };
    const BrokenCase cases[] = {
        {"offered list, body cut short", "Plovane list 1\nentries 2\nbase 0:\n", false},
        {"offered list, garbage", "garbage", false},
        {"last list, body cut short", "Plovane list 1\nentries 2\nbase 0:\nd 0 2:/a\n", true},
        {"last list, end missing", "Plovane list 1\nentries 1\nbase 0:\nd 0 2:/a\n", true},
    };
    const SavedList older = NumberedList(3);
    for (const BrokenCase& c : cases) {
        std::filesystem::path list;
        std::filesystem::path offer;
        {
            ListKeeper run(folder.Path().string(), "none", [] { return Pieces(SavedList()); });
            list = ListKeeperProbe::ListPath(run);
            offer = run.OfferPath();
        }
        if (c.lastRun) {
            ASSERT_TRUE(Platform_ns::WriteWholeFile(offer, TestSupport::EncodeSavedList(older)));
        }
        TestSupport::TempFolder::WriteAt((c.lastRun ? list : offer).string(), c.bytes);
        ListKeeper next(folder.Path().string(), "none", [] { return Pieces(SavedList()); });
        int changes = 0;
        QObject::connect(&next, &ListKeeper::OfferChanged, [&changes] { ++changes; });
        next.Start();
        WaitFor([&] { return changes > 0; });
        EXPECT_EQ(next.OfferedCount(), c.lastRun ? older.entries.size() : 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.lastRun ? list : offer)) << c.name;
        std::string bytes;
        SavedList offered;
        EXPECT_EQ(Platform_ns::ReadWholeFile(offer, bytes) &&
                      App_ns::DecodeSavedList(bytes, offered),
                  c.lastRun)
            << c.name;
        EXPECT_EQ(offered, c.lastRun ? older : SavedList()) << c.name;
        int setAside = 0;
        for (const auto& file : std::filesystem::directory_iterator(folder.Path()))
            setAside += file.path().filename().string().find(".broken-") != std::string::npos;
        EXPECT_EQ(setAside, 1) << c.name;
        for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
            if (file.path().filename().string().find(".broken-") != std::string::npos ||
                file.path() == offer)
                std::filesystem::remove(file.path());
        }
    }
}

} // namespace
