// A listing hands over every name of its folder once, however many buffers
// they fill, and again from the start after a rewind.
#include "platform/files/FolderListing.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>

using Platform_ns::FolderListing;
using TestSupport::TempFolder;

namespace {

std::multiset<std::string> ListAll(FolderListing& listing) {
    std::multiset<std::string> names;
    int error = 0;
    while (const dirent64* entry = listing.Next(error))
        names.insert(entry->d_name);
    EXPECT_EQ(error, 0);
    return names;
}

TEST(FolderListingTest, EveryNameComesOnceAndAgainAfterARewind) {
    TempFolder folder;
    std::multiset<std::string> expected = {".", ".."};
    // Long names, so that the listing spans many of its buffers.
    for (int n = 0; n < 3000; ++n) {
        // Appended in two steps: GCC 12 warns falsely of an overlap in "…" + text.
        std::string name = "a-name-long-enough-to-fill-the-buffer-soon-";
        name += std::to_string(n);
        TempFolder::WriteAt(folder / name, "");
        expected.insert(name);
    }
    FolderListing listing(open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(listing.IsOpen());
    EXPECT_EQ(ListAll(listing), expected);
    int error = 0;
    EXPECT_EQ(listing.Next(error), nullptr) << "the end stays the end";
    listing.Rewind();
    EXPECT_EQ(ListAll(listing), expected);
}

TEST(FolderListingTest, AFileIsNoFolderToList) {
    TempFolder folder;
    TempFolder::WriteAt(folder / "file", "x");
    FolderListing listing(open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC));
    int error = 0;
    EXPECT_EQ(listing.Next(error), nullptr);
    EXPECT_EQ(error, ENOTDIR);
}

} // namespace
