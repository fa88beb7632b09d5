/*
 * Checks the program-wide settings store, which is opened under a name, reached through two access
 * functions and closed again. InitFileStorage places the file in a folder of that name below
 * XDG_CONFIG_HOME, and without a usable name the store works in memory. As the store is shared by
 * the tests, the fixture closes it before and after each one and removes the folder it wrote.
 */
#include "storage/FileStorage.h"

#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using Base_ns::String_cl;
using namespace Storage_ns;
namespace fs = std::filesystem;

namespace {

const String_cl kName(u"Plovane");
const String_cl kOutputKey(u"输出目录");
const String_cl kRecentKey(u"过滤目录");

std::string ConfigHome() {
    // The variable has to be set before the tests run, since a std::string cannot be made from a
    // null pointer.
    return std::getenv("XDG_CONFIG_HOME");
}

} // namespace

class FileStorageTest : public testing::Test {
protected:
    void SetUp() override {
        // Closed first, so that no store left open still holds the settings whose folder is
        // removed next.
        CloseFileStorage();
        fs::remove_all(ConfigHome() + "/Plovane");
        fs::create_directories(ConfigHome());
    }
    void TearDown() override { CloseFileStorage(); }
};

TEST_F(FileStorageTest, StoreLivesInTheConfigFolderUnderItsName) {
    // Stops here when the config folder is not inside the private test folder, before anything is
    // stored.
    ASSERT_TRUE(ConfigHome().starts_with(TestSupport::PrivateRoot()));
    EXPECT_TRUE(InitFileStorage(kName));
    EXPECT_EQ(FileStoragePath(), ConfigHome() + "/Plovane/settings.json");
    EXPECT_TRUE(GetCustomFromFile()->SetCustom(kOutputKey, String_cl(u"/out")));
    EXPECT_TRUE(fs::is_regular_file(ConfigHome() + "/Plovane/settings.json"));
}

TEST_F(FileStorageTest, ValuesComeBackAfterCloseAndInit) {
    InitFileStorage(kName);
    GetCustomFromFile()->AddCustom(kOutputKey, String_cl());
    GetCustomFromFile()->SetCustom(kOutputKey, String_cl(u"/out"));
    GetRecentRecordFromFile()->AddRecord(kRecentKey, String_cl(u"/base"));
    CloseFileStorage();
    EXPECT_TRUE(FileStoragePath().empty());

    InitFileStorage(kName);
    // Declaring the key again with an empty default must not hide the value read from the file.
    GetCustomFromFile()->AddCustom(kOutputKey, String_cl());
    EXPECT_EQ(GetCustomFromFile()->GetCustom(kOutputKey).Std(), u"/out");
    const Container_ns::List_tl<String_cl>* records =
        GetRecentRecordFromFile()->GetRecords(kRecentKey);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->Begin().Value().Std(), u"/base");
}

TEST_F(FileStorageTest, StoreIsUsableWithoutInitAndWritesNothing) {
    ASSERT_NE(GetCustomFromFile(), nullptr);
    ASSERT_NE(GetRecentRecordFromFile(), nullptr);
    // False says that nothing reached a file; the value is still kept, as the next line shows.
    EXPECT_FALSE(GetCustomFromFile()->SetCustom(kOutputKey, String_cl(u"/memory")));
    EXPECT_EQ(GetCustomFromFile()->GetCustom(kOutputKey).Std(), u"/memory");
    GetRecentRecordFromFile()->AddRecord(kRecentKey, String_cl(u"/memory"));
    EXPECT_NE(GetRecentRecordFromFile()->GetRecords(kRecentKey), nullptr);
    EXPECT_FALSE(fs::exists(ConfigHome() + "/Plovane"));
}

TEST_F(FileStorageTest, NameThatIsNoPlainFolderNameOpensNoFile) {
    const String_cl names[] = {String_cl(), String_cl(u"."), String_cl(u".."),
                               String_cl(u"../Plovane"), String_cl(u"a/b")};
    for (const String_cl& name : names) {
        EXPECT_FALSE(InitFileStorage(name)) << name.GetLength();
        EXPECT_TRUE(FileStoragePath().empty()) << FileStoragePath();
        // Tries a write after each refused name, so that the checks below would find a file if one
        // had been opened.
        GetCustomFromFile()->SetCustom(kOutputKey, String_cl(u"/x"));
    }
    // An iterator equal to the end iterator means an empty folder, so nothing else may lie in the
    // config folder at this point.
    EXPECT_EQ(fs::directory_iterator(ConfigHome()), fs::directory_iterator())
        << "nothing written under the config folder";
    // This is where u"../Plovane" would lead if it were joined to the config folder.
    EXPECT_FALSE(fs::exists(fs::path(ConfigHome()).parent_path() / "Plovane"))
        << "nothing written beside it";
}
