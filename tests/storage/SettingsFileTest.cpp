/*
 * Checks the settings store on a real file in a temporary folder. Stores opened on the same path
 * stand for several running programs: each change has to take in what the file holds now, and each
 * read has to show what others wrote. A file with unusable content is set aside under another
 * name, while one that cannot be read or written is left alone and the changes wait in memory.
 * SetCustom and AddRecord tell by their result whether the file holds the change.
 */
#include "storage/SettingsFile.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using Base_ns::String_cl;
using Storage_ns::SettingsFile_cl;
namespace fs = std::filesystem;

namespace {

const String_cl kRecentKey(u"过滤目录");
const String_cl kOutputKey(u"输出目录");

// Widens byte by byte, which is right for ASCII alone; other texts are given as UTF-16 literals.
String_cl Text(const std::string& ascii) {
    return String_cl(std::u16string(ascii.begin(), ascii.end()));
}

std::vector<std::u16string> Records(SettingsFile_cl& store, const String_cl& key) {
    std::vector<std::u16string> texts;
    const Container_ns::List_tl<String_cl>* list = store.GetRecords(key);
    // The store gives null when nothing is recorded. The tests that care about null ask GetRecords
    // directly, and here it reads as an empty list.
    if (list == nullptr)
        return texts;
    for (auto id = list->Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        texts.push_back(id.Value().Std());
    }
    return texts;
}

// Names of the entries of folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<fs::path> BrokenFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("settings.json.broken-"))
            found.push_back(entry.path());
    // Sorted so that two calls can be compared with each other, as the test of broken files does.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

class SettingsFileTest : public testing::Test {
protected:
    // Has to stay the first member: members are set up in the order they are declared, and folder_
    // and path_ are built from this one.
    TestSupport::TempFolder temp_;
    // Just a path; the folder itself is not made here, so that a test can see whether the store
    // makes it.
    const fs::path folder_ = temp_.Path() / "Plovane";
    const std::string path_ = (folder_ / "settings.json").string();
};

TEST_F(SettingsFileTest, ValuesAndListsSurviveCloseAndReopen) {
    {
        // The inner block ends this store before the next one opens, so the values can reach it
        // through the file alone.
        SettingsFile_cl store(path_);
        EXPECT_TRUE(store.SetCustom(kOutputKey, String_cl(u"/home/u/输出")));
        EXPECT_TRUE(store.AddRecord(kRecentKey, String_cl(u"/a")));
        EXPECT_TRUE(store.AddRecord(kRecentKey, String_cl(u"/b")));
    }
    SettingsFile_cl reopened(path_);
    EXPECT_EQ(reopened.GetCustom(kOutputKey).Std(), u"/home/u/输出");
    EXPECT_EQ(Records(reopened, kRecentKey), (std::vector<std::u16string>{u"/b", u"/a"}));

    // The same object closed and opened again reads the file again.
    reopened.Close();
    // A closed store shows neither values nor lists, though the file still holds them.
    EXPECT_TRUE(reopened.GetCustom(kOutputKey).IsEmpty());
    EXPECT_EQ(reopened.GetRecords(kRecentKey), nullptr);
    EXPECT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.GetCustom(kOutputKey).Std(), u"/home/u/输出");
}

TEST_F(SettingsFileTest, GetCustomGivesTheDefaultUntilSetThenTheLastValue) {
    SettingsFile_cl store(path_);
    EXPECT_TRUE(store.GetCustom(Text("never declared")).IsEmpty());
    // The default is shown while the key has no value of its own.
    store.AddCustom(Text("k"), Text("default"));
    EXPECT_EQ(store.GetCustom(Text("k")).Std(), u"default");
    store.SetCustom(Text("k"), Text("first"));
    store.SetCustom(Text("k"), Text("second"));
    EXPECT_EQ(store.GetCustom(Text("k")).Std(), u"second");
    // An empty value is a value, not a return to the default.
    store.SetCustom(Text("k"), String_cl());
    EXPECT_TRUE(store.GetCustom(Text("k")).IsEmpty());
}

TEST_F(SettingsFileTest, DeclaringKeepsAValueStoredEarlier) {
    // The temporary store ends with this statement and so stands for an earlier run of the
    // program.
    SettingsFile_cl(path_).SetCustom(kOutputKey, Text("/earlier run"));

    SettingsFile_cl store(path_);
    store.AddCustom(kOutputKey, String_cl());
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/earlier run");
    store.SetCustom(kOutputKey, Text("/this run"));
    // Declaring again after a change must not bring the default back either.
    store.AddCustom(kOutputKey, String_cl());
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/this run");
}

TEST_F(SettingsFileTest, TwoStoresWritingAlternatelyLoseNothingOfEachOther) {
    // Both stores are open before either writes, so each one's view of the file is out of date
    // after the other's next change.
    SettingsFile_cl first(path_);
    SettingsFile_cl second(path_);
    for (int n = 0; n < 5; ++n) {
        const std::string suffix = std::to_string(n);
        EXPECT_TRUE(first.SetCustom(Text("first " + suffix), Text("1-" + suffix)));
        EXPECT_TRUE(second.SetCustom(Text("second " + suffix), Text("2-" + suffix)));
        EXPECT_TRUE(first.AddRecord(kRecentKey, Text("/first/" + suffix)));
        EXPECT_TRUE(second.AddRecord(kRecentKey, Text("/second/" + suffix)));
        EXPECT_TRUE(first.AddRecord(Text("first list"), Text("/" + suffix)));
        EXPECT_TRUE(second.AddRecord(Text("second list"), Text("/" + suffix)));
    }

    SettingsFile_cl reader(path_);
    for (int n = 0; n < 5; ++n) {
        const std::string suffix = std::to_string(n);
        EXPECT_EQ(reader.GetCustom(Text("first " + suffix)), Text("1-" + suffix)) << n;
        EXPECT_EQ(reader.GetCustom(Text("second " + suffix)), Text("2-" + suffix)) << n;
    }
    std::vector<std::u16string> shared = Records(reader, kRecentKey);
    // Five records from each store, none equal to another. In each round the second store writes
    // last, so its /second/4 is in front, /first/4 follows, and /first/0 from the very first round
    // is at the back.
    ASSERT_EQ(shared.size(), 10u);
    EXPECT_EQ(shared.front(), u"/second/4");
    EXPECT_EQ(shared[1], u"/first/4");
    EXPECT_EQ(shared.back(), u"/first/0");
    EXPECT_EQ(Records(reader, Text("first list")).size(), 5u);
    EXPECT_EQ(Records(reader, Text("second list")).size(), 5u);

    // Each store reads what the other wrote.
    EXPECT_EQ(first.GetCustom(Text("second 4")).Std(), u"2-4");
    EXPECT_EQ(Records(second, kRecentKey), shared);
}

// Without the lock around reading, merging and replacing the file, one of two
// stores writing at the same moment would replace the file with a content that
// lacks the other's latest change.
TEST_F(SettingsFileTest, TwoStoresWritingAtTheSameTimeLoseNothing) {
    // Not more than the 20 values a recent list keeps; with more, the size check at the end would
    // fail although no change was lost.
    constexpr int kChanges = 20;
    auto writer = [this](const std::string& name) {
        // Each thread has a store of its own, so the two meet at the file and share no object.
        SettingsFile_cl store(path_);
        for (int n = 0; n < kChanges; ++n) {
            store.SetCustom(Text(name + std::to_string(n)), Text(std::to_string(n)));
            store.AddRecord(Text(name), Text(std::to_string(n)));
        }
    };
    std::thread one(writer, "one ");
    std::thread two(writer, "two ");
    // Both writers must be done before the file is read, or the last changes could still be on
    // their way.
    one.join();
    two.join();

    SettingsFile_cl reader(path_);
    for (const std::string name : {"one ", "two "}) {
        for (int n = 0; n < kChanges; ++n)
            EXPECT_EQ(reader.GetCustom(Text(name + std::to_string(n))), Text(std::to_string(n)))
                << name << n;
        EXPECT_EQ(Records(reader, Text(name)).size(), static_cast<size_t>(kChanges)) << name;
    }
}

ino_t InodeOf(const std::string& path) {
    // Gives 0 for a file that is not there. The test uses the number to tell whether the file has
    // been replaced: a new file made while the old one still exists has a different one.
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Storing what the file already holds (the same folder picked again) leaves
// the file as it is; what counts is the file as it is now, so that a value
// another store wrote meanwhile is still replaced.
TEST_F(SettingsFileTest, StoringWhatTheFileHoldsWritesNothing) {
    SettingsFile_cl first(path_);
    SettingsFile_cl second(path_);
    ASSERT_TRUE(first.SetCustom(kOutputKey, Text("/out")));
    ASSERT_TRUE(first.AddRecord(kRecentKey, Text("/base")));
    const ino_t written = InodeOf(path_);

    EXPECT_TRUE(first.SetCustom(kOutputKey, Text("/out")));
    // The value is already at the front of its list, so recording it again changes nothing.
    EXPECT_TRUE(first.AddRecord(kRecentKey, Text("/base")));
    EXPECT_EQ(InodeOf(path_), written) << "the same values were written again";

    ASSERT_TRUE(second.SetCustom(kOutputKey, Text("/elsewhere")));
    // The first store wrote this same value last, but the file now says /elsewhere. Comparing with
    // its own last value instead of the file would skip this write.
    EXPECT_TRUE(first.SetCustom(kOutputKey, Text("/out")));
    // Read through a new store, which has nothing in memory that could hide the file's content.
    EXPECT_EQ(SettingsFile_cl(path_).GetCustom(kOutputKey), Text("/out"));
}

TEST_F(SettingsFileTest, WritingLeavesOnlyTheSettingsFile) {
    SettingsFile_cl store(path_);
    EXPECT_FALSE(fs::exists(folder_)) << "opening alone creates nothing";
    store.SetCustom(kOutputKey, Text("/x"));
    store.AddRecord(kRecentKey, Text("/y"));
    // The folder must hold no other entry, so any helper file made while writing has to be gone
    // from it or lie elsewhere.
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFileTest, GetRecordsGivesNoListWhenNothingIsRecorded) {
    // Three ways to have nothing: a key that is missing, a list without entries, and a list
    // without any text in it.
    temp_.WriteFile("Plovane/settings.json", R"({"recent": {"empty": [], "numbers": [1, 2]}})");
    SettingsFile_cl store(path_);
    EXPECT_EQ(store.GetRecords(kRecentKey), nullptr);
    EXPECT_EQ(store.GetRecords(Text("empty")), nullptr);
    EXPECT_EQ(store.GetRecords(Text("numbers")), nullptr);
}

TEST_F(SettingsFileTest, HandedOutListStaysAndFollowsTheFile) {
    SettingsFile_cl store(path_);
    SettingsFile_cl other(path_);
    store.AddRecord(kRecentKey, Text("/a"));
    const Container_ns::List_tl<String_cl>* list = store.GetRecords(kRecentKey);
    ASSERT_NE(list, nullptr);

    other.AddRecord(kRecentKey, Text("/b"));
    // The same pointer comes back with new content. Callers may keep the list, so it has to be
    // refilled in place and not replaced by another.
    EXPECT_EQ(store.GetRecords(kRecentKey), list);
    ASSERT_FALSE(list->Begin().IsEmpty());
    EXPECT_EQ(list->Begin().Value().Std(), u"/b");

    // The file is gone: no list now, and the one handed out shows nothing stale.
    fs::remove(path_);
    EXPECT_EQ(store.GetRecords(kRecentKey), nullptr);
    // The list object is still there after its records are gone, so a kept pointer can be read and
    // shows an empty list.
    EXPECT_TRUE(list->Begin().IsEmpty());
}

struct BrokenCase {
    const char* name;
    std::string bytes;
};

// SettingsFileTest already derives from testing::Test, so the parameter comes from the interface
// alone; TestWithParam would bring in that base a second time.
class BrokenFileTest : public SettingsFileTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, StartsEmptyAndKeepsTheBrokenFile) {
    const std::string& bytes = GetParam().bytes;
    temp_.WriteFile("Plovane/settings.json", bytes);

    SettingsFile_cl store(path_);
    EXPECT_TRUE(store.GetCustom(kOutputKey).IsEmpty());
    EXPECT_EQ(store.GetRecords(kRecentKey), nullptr);
    std::vector<fs::path> broken = BrokenFiles(folder_);
    // Stops here on any other count, since the checks below read broken[0].
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(broken[0].string()), bytes);

    // The store goes on with a new file and leaves the broken one alone.
    EXPECT_TRUE(store.SetCustom(kOutputKey, Text("/new")));
    EXPECT_EQ(SettingsFile_cl(path_).GetCustom(kOutputKey).Std(), u"/new");
    // The same single file as before: saving the new value set nothing else aside.
    EXPECT_EQ(BrokenFiles(folder_), broken);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(broken[0].string()), bytes);
}

// An empty file counts as broken and is kept like the others, unlike a missing file, which is
// simply a store with no settings yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFileTest,
    testing::Values(BrokenCase{"Corrupt", "{\"custom\": {\"输出目录\": \"/out\"}}\x01\xff garbage"},
                    BrokenCase{"Truncated", "{\n    \"custom\": {\n        \"输出目录\": \"/o"},
                    BrokenCase{"Empty", ""},
                    BrokenCase{"WrongShape", R"({"recent": ["/a", "/b"]})"}),
    [](const testing::TestParamInfo<BrokenCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(SettingsFileTest, TwoBrokenFilesInARowAreBothKept) {
    temp_.WriteFile("Plovane/settings.json", "first broken");
    // Opening has to set the first file aside at once, because the next line puts another in its
    // place.
    SettingsFile_cl store(path_);
    temp_.WriteFile("Plovane/settings.json", "second broken");
    // Reading finds the second broken file, which must get a name of its own so that it does not
    // overwrite the first.
    EXPECT_TRUE(store.GetCustom(kOutputKey).IsEmpty());

    std::vector<std::string> contents;
    for (const fs::path& file : BrokenFiles(folder_))
        contents.push_back(TestSupport::TempFolder::ReadFile(file.string()));
    // Sorted by content, so the check does not depend on how the kept files are named.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken", "second broken"}));
}

TEST_F(SettingsFileTest, FileThatCannotBeReadIsNeverReplaced) {
    // A folder in the file's place can be neither read nor replaced by a file.
    fs::create_directories(path_);
    SettingsFile_cl store(path_);
    EXPECT_FALSE(store.Open(path_));

    // False because nothing was written, yet the change is kept and can be read back below.
    EXPECT_FALSE(store.SetCustom(kOutputKey, Text("/kept in memory")));
    EXPECT_FALSE(store.AddRecord(kRecentKey, Text("/a")));
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/kept in memory");
    EXPECT_EQ(Records(store, kRecentKey), std::vector<std::u16string>{u"/a"});
    EXPECT_TRUE(fs::is_directory(path_));
    // Not being readable is different from being broken: the entry is not renamed and stays where
    // it is.
    EXPECT_TRUE(BrokenFiles(folder_).empty());

    // Once the file can be written, the changes held back go with the next one.
    fs::remove(path_);
    // One successful write carries everything held back, so the reader finds the value and /a as
    // well, with /b in front as the newest.
    EXPECT_TRUE(store.AddRecord(kRecentKey, Text("/b")));
    SettingsFile_cl reader(path_);
    EXPECT_EQ(reader.GetCustom(kOutputKey).Std(), u"/kept in memory");
    EXPECT_EQ(Records(reader, kRecentKey), (std::vector<std::u16string>{u"/b", u"/a"}));
}

TEST_F(SettingsFileTest, FolderThatCannotBeMadeKeepsChangesInMemory) {
    // A plain file takes the folder's name, so the folder cannot be made and the settings file has
    // no place.
    temp_.WriteFile("Plovane", "a file where the folder should be");
    SettingsFile_cl store(path_);
    EXPECT_FALSE(store.SetCustom(kOutputKey, Text("/x")));
    EXPECT_FALSE(store.AddRecord(kRecentKey, Text("/y")));
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/x");
    EXPECT_EQ(Records(store, kRecentKey), std::vector<std::u16string>{u"/y"});
    // The file in the way must keep its content; the store may not remove it to make room.
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(folder_.string()),
              "a file where the folder should be");
}

TEST_F(SettingsFileTest, StoreWithoutFileWorksInMemoryOnly) {
    SettingsFile_cl store;
    EXPECT_TRUE(store.Path().empty());
    store.AddCustom(kOutputKey, Text("/default"));
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/default");
    // False as in the cases above, since there is no file to write to, but the value replaces the
    // default in memory.
    EXPECT_FALSE(store.SetCustom(kOutputKey, Text("/set")));
    EXPECT_EQ(store.GetCustom(kOutputKey).Std(), u"/set");
    EXPECT_FALSE(store.AddRecord(kRecentKey, Text("/r")));
    EXPECT_EQ(Records(store, kRecentKey), std::vector<std::u16string>{u"/r"});
    // Looks at the whole temporary folder, where neither the settings folder nor any file may have
    // appeared.
    EXPECT_TRUE(Entries(temp_.Path()).empty());
}
