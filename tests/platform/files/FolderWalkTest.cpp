// The walk below a folder: everything once, each folder's own files before its
// folders (or all as the folder's listing gives them), and a folder left only
// after all it holds.
#include "platform/files/FolderWalk.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Platform_ns::FolderStatus;
using Platform_ns::FolderVisitor;
using Platform_ns::FolderWalk;
using Platform_ns::WalkItem;
using Platform_ns::WalkOrder;
using TestSupport::TempFolder;

namespace {

namespace fs = std::filesystem;

// The walk's calls in order, as "enter X", "file X" and "leave X".
class Recorder : public FolderVisitor {
public:
    bool FolderEntered(const std::string& relative, const FolderStatus&) override {
        // The root comes with an empty relative path, so its event is "enter " with nothing after
        // the space. The tests cut at the first space, which keeps paths that contain spaces
        // whole.
        events.push_back("enter " + relative);
        return true;
    }
    void FolderLeft(const std::string& relative, const FolderStatus&) override {
        events.push_back("leave " + relative);
    }
    void Found(const WalkItem& item) override { events.push_back("file " + item.relative); }
    // The error number is dropped. No branch of the first test's sorting loop takes this event, so
    // a folder that cannot be read ends there in a failure.
    void Unreadable(const std::string& relative, int) override {
        events.push_back("unreadable " + relative);
    }
    bool Stopped() const override { return false; }

    // The index in this vector serves as the time of a call: the tests compare positions to tell
    // what came before what.
    std::vector<std::string> events;
};

// "b/d/e.txt" gives "b/d" and "a.txt" gives the empty path, which is the root. The root's own path
// gives the empty path too, as if it were its own parent, so callers that meet the root leave it
// out first.
std::string ParentOf(const std::string& relative) {
    size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

TEST(FolderWalkTest, EachFolderHandsOverItsFilesBeforeItsFolders) {
    TempFolder root;
    const std::vector<std::string> files = {"a.txt",   "b/c.txt",   "b/d/e.txt", "b/z.txt",
                                            "m/n.txt", "m/o/p.txt", "y.txt"};
    for (const std::string& file : files)
        TempFolder::WriteAt(root / ("tree/" + file), file);
    // No file's path creates this folder, so it is made by itself. It must still be entered and
    // left.
    fs::create_directories(root / "tree/b/empty");
    // The link's target is looked up from m, where there is no a.txt, so the link dangles. The
    // walk must hand it over like a file all the same.
    fs::create_symlink("a.txt", root / "tree/m/link");

    Recorder recorder;
    ASSERT_EQ(FolderWalk::Walk(root / "tree", recorder), 0);

    std::vector<std::string> found;
    // All four hold positions in the events. For each parent the last file and the first folder
    // are enough: if that file comes before that folder, all its files come before all its
    // folders.
    std::map<std::string, size_t> firstFolderEntered, lastFileFound, entered, left;
    for (size_t at = 0; at < recorder.events.size(); ++at) {
        const std::string& event = recorder.events[at];
        std::string relative = event.substr(event.find(' ') + 1);
        if (event.starts_with("file ")) {
            found.push_back(relative);
            // Assignment overwrites, so the last file of a parent remains, while try_emplace below
            // keeps the first folder.
            lastFileFound[ParentOf(relative)] = at;
        } else if (event.starts_with("enter ")) {
            entered[relative] = at;
            // Without this check the root's own entry would count as the first folder inside the
            // root, and a.txt, which comes later, would seem out of order.
            if (!relative.empty())
                firstFolderEntered.try_emplace(ParentOf(relative), at);
        } else if (event.starts_with("leave ")) {
            left[relative] = at;
        } else {
            ADD_FAILURE() << event;
        }
    }
    std::vector<std::string> expected = files;
    expected.push_back("m/link");
    // Nothing here fixes the order among siblings, so both lists are sorted. Sorting keeps
    // duplicates, so a file handed over twice still makes the lists differ.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << "every file and link once";

    const std::vector<std::string> folders = {"", "b", "b/d", "b/empty", "m", "m/o"};
    for (const std::string& folder : folders) {
        // This stops the test before the lookups with [] below, which would quietly insert
        // position 0 for a folder that is missing.
        ASSERT_TRUE(entered.contains(folder) && left.contains(folder)) << "'" << folder << "'";
        // Just the root, b and m hold both files and folders. The others, such as b/empty, have
        // nothing to compare.
        if (lastFileFound.contains(folder) && firstFolderEntered.contains(folder)) {
            EXPECT_LT(lastFileFound[folder], firstFolderEntered[folder])
                << "'" << folder << "': its files come before its folders";
        }
    }
    for (const std::string& folder : folders) {
        for (size_t at = 0; at < recorder.events.size(); ++at) {
            const std::string& event = recorder.events[at];
            std::string relative = event.substr(event.find(' ') + 1);
            // The slash keeps a folder's own events out and stops a sibling whose name merely
            // starts the same from matching. For example, "b/d/e.txt" is checked against the root,
            // b and b/d.
            bool below = folder.empty() ? !relative.empty() : relative.starts_with(folder + "/");
            if (below) {
                EXPECT_TRUE(entered[folder] < at && at < left[folder])
                    << event << " outside '" << folder << "'";
            }
        }
    }
    // Each expected folder was found above, so an equal count means that no other folder was
    // entered.
    EXPECT_EQ(entered.size(), folders.size());
}

// The names in a folder as its listing gives them, as paths below the root.
std::vector<std::string> Listed(const std::string& root, const std::string& relative) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which fails the comparison wherever the
    // walk handed something over.
    DIR* listing = opendir((relative.empty() ? root : root + '/' + relative).c_str());
    if (listing == nullptr)
        return names;
    // Names directly in the root get no prefix, so that they have the same form as the paths the
    // walk reports.
    const std::string prefix = relative.empty() ? relative : relative + '/';
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(prefix + name);
    }
    closedir(listing);
    return names;
}

// What the walk handed over directly in folder, files and folders entered, in
// its order.
std::vector<std::string> HandedOver(const std::vector<std::string>& events,
                                    const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& event : events) {
        std::string relative = event.substr(event.find(' ') + 1);
        // Leave events are passed over, since they would name each folder a second time. The root
        // is passed over because ParentOf would make it its own child.
        if ((event.starts_with("file ") || event.starts_with("enter ")) && !relative.empty() &&
            ParentOf(relative) == folder)
            names.push_back(relative);
    }
    return names;
}

TEST(FolderWalkTest, AsListedEachFolderHandsOverAllItHoldsInTheOrderOfItsListing) {
    TempFolder root;
    // Files and folders mixed, so that files first would be another order.
    for (const char* file : {"a/b.txt", "c.txt", "d/e/f.txt", "g.txt", "h/i.txt", "j.txt"})
        TempFolder::WriteAt(root / ("tree/" + std::string(file)), file);
    fs::create_directories(root / "tree/d/empty");
    fs::create_symlink("c.txt", root / "tree/link");

    Recorder recorder;
    ASSERT_EQ(FolderWalk::Walk(root / "tree", recorder, WalkOrder::AsListed), 0);

    for (const std::string folder : {"", "a", "d", "d/e", "d/empty", "h"}) {
        // Neither list is sorted, because the order is what is tested. The listing is read after
        // the walk from a tree nobody has changed since. For d/empty both lists are empty, and the
        // check of its enter and leave events does the work.
        EXPECT_EQ(HandedOver(recorder.events, folder), Listed(root / "tree", folder))
            << "'" << folder << "'";
        const auto enter =
            std::find(recorder.events.begin(), recorder.events.end(), "enter " + folder);
        const auto leave =
            std::find(recorder.events.begin(), recorder.events.end(), "leave " + folder);
        ASSERT_TRUE(enter < leave) << "'" << folder << "'";
        // Every event below the folder must lie strictly between its two events. The walk may go
        // into a subfolder in the middle of a listing, but must finish it before it leaves the
        // parent.
        for (auto event = recorder.events.begin(); event != recorder.events.end(); ++event) {
            const std::string relative = event->substr(event->find(' ') + 1);
            if (folder.empty() ? !relative.empty() : relative.starts_with(folder + "/")) {
                EXPECT_TRUE(enter < event && event < leave)
                    << *event << " outside '" << folder << "'";
            }
        }
    }
}

TEST(FolderWalkTest, ARootThatIsNoFolderIsRefused) {
    TempFolder root;
    TempFolder::WriteAt(root / "file.txt", "x");
    Recorder recorder;
    // Both errors come back as the return value and not through the visitor. The recorder is
    // shared by the two calls, so the last check covers both.
    EXPECT_EQ(FolderWalk::Walk(root / "file.txt", recorder), ENOTDIR);
    EXPECT_EQ(FolderWalk::Walk(root / "missing", recorder), ENOENT);
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
