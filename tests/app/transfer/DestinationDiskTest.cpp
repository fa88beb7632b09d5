// Copy and move onto the disks people copy to: FAT, exFAT and NTFS mounted
// through FUSE as a desktop mounts a stick, btrfs and xfs on loop devices, and
// tmpfs. Each disk is a real mount of its own (ScratchDisk); a kind that
// cannot be mounted here is skipped with the reason.
//
// What holds on every disk: the listed files arrive whole with their bytes and
// times (as precise as the disk keeps them), nothing listed is lost, a name or
// size the disk cannot hold is refused with its own reason before anything is
// written, two sources that land on one name never overwrite each other (list
// entries and the files of folder entries alike), a listed link is moved as a
// link, and what a killed run left is cleaned up by the next one.
#include "IO/FailureWords.h"
#include "app/progress/TransferSeam.h"
#include "app/transfer/FileTransfer.h"
#include "app/transfer/TransferRunner.h"

#include "platform/files/FileSystem.h"
#include "platform/files/MoveSeam.h"
#include "platform/files/WholeFileWriter.h"
#include "platform/text/Text.h"
#include "support/DeepTree.h"
#include "support/LyingStick.h"
#include "support/ScratchDisk.h"
#include "support/TempFolder.h"
#include "support/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using App_ns::FileTransfer;
using Base_ns::String_cl;
using Platform_ns::FileSystem;
using TestSupport::ScratchDisk;
using TestSupport::TempFolder;
using DiskKind = ScratchDisk::Kind;
using Entry = FileTransfer::Entry;

String_cl S(const std::string& bytes) {
    return String_cl(Platform_ns::Utf8ToUtf16(bytes));
}

std::string Reason(int error, Platform_ns::FileSide side = Platform_ns::FileSide::Destination) {
    return Platform_ns::Utf16ToUtf8(IO_ns::FailureWords::Of(error, side));
}

bool WindowsDisk(DiskKind kind) {
    return kind == DiskKind::Fat || kind == DiskKind::ExFat || kind == DiskKind::Ntfs;
}

bool IgnoresCase(DiskKind kind) {
    return kind == DiskKind::Fat || kind == DiskKind::ExFat;
}

// How far a copied file's modification time may be from its source's.
std::chrono::nanoseconds TimePrecision(DiskKind kind) {
    switch (kind) {
    case DiskKind::Fat:
    case DiskKind::ExFat: // exfat-fuse keeps no hundredths
        return std::chrono::seconds(2);
    case DiskKind::Ntfs:
        return std::chrono::nanoseconds(100);
    default:
        return std::chrono::nanoseconds(0);
    }
}

// Runs the entries as the program does: as many workers as it gives the list
// on this disk, taking them in list order, each with a cursor of its own, the
// folders a copy makes in the output folder built aside.
void RunAll(FileTransfer& transfer, const std::vector<Entry>& entries) {
    transfer.BuildNewFoldersAside();
    transfer.Prepare(entries);
    std::atomic<size_t> next{0};
    auto work = [&] {
        Platform_ns::FolderCursor cursor = transfer.NewCursor();
        for (size_t index = next++; index < entries.size(); index = next++)
            transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
    };
    const int workers = App_ns::TransferRunner::WorkerCount(entries.size(), App_ns::TransferSeam(),
                                                            transfer.WorkersWanted());
    std::vector<std::thread> others;
    for (int other = 1; other < workers; ++other)
        others.emplace_back(work);
    work();
    for (std::thread& other : others)
        other.join();
    transfer.FinishNewFolders();
}

// The reasons given, by display text.
std::map<std::string, std::string> ReasonsOf(const FileTransfer& transfer) {
    std::map<std::string, std::string> reasons;
    for (const FileTransfer::Failure& failure : transfer.Failures())
        reasons[Platform_ns::Utf16ToUtf8(failure.displayText.Std())] =
            Platform_ns::Utf16ToUtf8(failure.reason.Text().Std());
    return reasons;
}

// prefix, number, suffix. (Built by appending: GCC 12 warns falsely of
// overlapping copies for a literal added to std::to_string in a Release build.)
std::string Numbered(const std::string& prefix, int number, const char* suffix) {
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}

// Names below folder that this program gives its temporaries.
std::vector<std::string> TemporariesBelow(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (TestSupport::IsTemporaryName(item.path().filename().string()))
            found.push_back(item.path().string());
    return found;
}

class DestinationDiskTest : public testing::TestWithParam<DiskKind> {
protected:
    void SetUp() override {
        disk_ = std::make_unique<ScratchDisk>(GetParam(), root_.Path() / "disk");
        if (!disk_->IsMounted())
            GTEST_SKIP() << disk_->SkipReason();
        out_ = (disk_->MountPoint() / "out").string();
        fs::create_directories(out_);
    }
    void TearDown() override { disk_.reset(); }

    // A source file below root/src, with its mode and a time in the past that
    // is not a whole number of seconds.
    std::string Source(const std::string& relative, const std::string& bytes, mode_t mode = 0644) {
        std::string path = root_ / ("src/" + relative);
        TempFolder::WriteAt(path, bytes);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(30) -
                                      std::chrono::milliseconds(1500));
        chmod(path.c_str(), mode);
        return path;
    }
    // Entries for files below root/src, shown relative to it.
    std::vector<Entry> EntriesFor(const std::vector<std::string>& relatives) {
        std::vector<Entry> entries;
        for (const std::string& relative : relatives)
            entries.push_back(
                {S("/" + relative), S(root_ / ("src/" + relative)), FileTransfer::Origin::Drop});
        return entries;
    }
    std::string Journals() const { return root_ / "state/journal"; }
    // Runs a new transfer of kind over entries into a fresh output folder.
    std::map<std::string, std::string> RunInFreshOutput(FileTransfer::Kind kind,
                                                        const std::vector<Entry>& entries) {
        fs::remove_all(out_);
        fs::create_directories(out_);
        FileTransfer transfer(kind, String_cl(), S(out_), Journals());
        RunAll(transfer, entries);
        failures_ = transfer.Failures();
        return ReasonsOf(transfer);
    }

    TempFolder root_;
    std::unique_ptr<ScratchDisk> disk_;
    std::string out_;
    std::vector<FileTransfer::Failure> failures_; // of the last RunInFreshOutput
};

TEST_P(DestinationDiskTest, OrdinaryFilesArriveWholeWithTheirTimes) {
    const std::map<std::string, std::string> files = {
        {"plain.txt", "plain"},
        {"中文/名字.txt", "汉字内容"},
        {"empty.txt", ""},
        {"deep/er/still.bin", std::string(3 << 20, 'b')},
    };
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        Source(name, bytes);
        names.push_back(name);
    }
    Source("read-only.txt", "ro", 0444);
    names.push_back("read-only.txt");
    FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
    // The Windows disks are mounted through FUSE here, as a desktop mounts a
    // stick: fusefat is written by one worker, the single-threaded programs of
    // exFAT and NTFS by many, the kernel's disks by one per core.
    EXPECT_EQ(transfer.WorkersWanted(), GetParam() == DiskKind::Fat ? 1
                                        : WindowsDisk(GetParam())   ? 8
                                                                    : 0);
    RunAll(transfer, EntriesFor(names));
    std::map<std::string, std::string> refused;
    if (GetParam() == DiskKind::Fat) {
        // fusefat makes no name outside ASCII: the disk refuses it, and says so.
        refused["/中文/名字.txt"] = Reason(FileSystem::kErrorNameNotAllowed);
        names.erase(std::find(names.begin(), names.end(), "中文/名字.txt"));
    }
    EXPECT_EQ(ReasonsOf(transfer), refused);
    for (const std::string& name : names) {
        std::string copy = out_ + "/" + name;
        std::string source = root_ / ("src/" + name);
        EXPECT_EQ(TempFolder::ReadFile(copy), TempFolder::ReadFile(source)) << name;
        auto difference = fs::last_write_time(copy) - fs::last_write_time(source);
        EXPECT_LE(std::chrono::abs(difference), TimePrecision(GetParam())) << name;
        if (!WindowsDisk(GetParam())) {
            EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions()) << name;
        }
    }
    EXPECT_TRUE(TemporariesBelow(out_).empty());
}

// How a finished file gets its name is settled once, before the run writes,
// by a probe in the output folder that leaves nothing behind: the Windows
// disks through FUSE make no unnamed files, and FAT and exFAT link nothing,
// so a new name is claimed there first.
TEST_P(DestinationDiskTest, HowFilesAreNamedIsSettledBeforeTheRun) {
    const std::map<DiskKind, std::string> expected = {
        {DiskKind::Fat, "temporary name, then claim and rename over it"},
        {DiskKind::ExFat, "temporary name, then claim and rename over it"},
        {DiskKind::Ntfs, "temporary name, then hard link"},
    };
    FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
    transfer.Prepare({});
    const auto special = expected.find(GetParam());
    EXPECT_EQ(transfer.NamingWay(),
              special != expected.end()
                  ? special->second
                  : "unnamed file, linked in; else temporary name, then no-replace rename");
    EXPECT_TRUE(TempFolder::NamesIn(out_).empty());
}

// A.txt and a.txt: one name where the disk ignores case. The second is passed
// over, never written over the first; elsewhere both arrive. So for two files
// of a folder entry: the one its walk finds first is written; and of a file
// and a folder, the file, which a walk finds first.
TEST_P(DestinationDiskTest, ACasePairNeverOverwritesItself) {
    if (GetParam() == DiskKind::Fat)
        GTEST_SKIP() << "fusefat damages its image on case-variant names";
    Source("case/A.txt", "upper");
    Source("case/a.txt", "lower");
    Source("pair/B.txt", "B");
    Source("pair/b.txt", "b");
    Source("pair/C", "C");
    Source("pair/c/inner.txt", "inner");
    std::vector<std::string> found; // in the order a walk finds them
    for (const auto& item : fs::directory_iterator(root_ / "src/pair"))
        if (item.path().filename().string().ends_with(".txt"))
            found.push_back(item.path().filename().string());
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        fs::remove_all(out_);
        fs::create_directories(out_);
        FileTransfer transfer(kind, String_cl(), S(out_), Journals());
        std::vector<Entry> entries = EntriesFor({"case/A.txt", "case/a.txt"});
        entries.push_back({S("/pair"), S(root_ / "src/pair"), FileTransfer::Origin::Drop});
        RunAll(transfer, entries);
        if (IgnoresCase(GetParam())) {
            EXPECT_EQ(ReasonsOf(transfer),
                      (std::map<std::string, std::string>{
                          {"/case/a.txt", Reason(FileSystem::kErrorCaseTwin)},
                          {"/pair/" + found[1], Reason(FileSystem::kErrorCaseTwin)},
                          {"/pair/c", Reason(FileSystem::kErrorCaseTwin)}}));
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/pair/C"), "C");
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/case/A.txt"), "upper");
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/pair/" + found[0]), found[0].substr(0, 1));
            EXPECT_TRUE(fs::exists(root_ / "src/case/a.txt")) << "the passed-over file stays";
            EXPECT_TRUE(fs::exists(root_ / ("src/pair/" + found[1])));
        } else {
            EXPECT_TRUE(transfer.Failures().empty());
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/case/a.txt"), "lower");
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/pair/b.txt"), "b");
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/pair/c/inner.txt"), "inner");
        }
        if (kind == FileTransfer::Kind::Move)
            break;
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/case/A.txt"), "upper");
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/pair/" + found[0]), found[0].substr(0, 1));
    }
}

// The base folder /t/data shows the folder /t/data/base as "base" and the
// file /t/database/b.txt as "base/b.txt": the folder's own b.txt has the
// listed file's place. The listed entry is written and the folder's file
// passed over, never one written over the other; so is a folder the walk
// finds at a listed folder's place, whose files that folder's entry brings,
// and a file, walked or listed, at the place of a listed entry's folder.
TEST_P(DestinationDiskTest, OneRunWritesEachNameOnce) {
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        fs::remove_all(root_ / "src");
        Source("data/base/b.txt", "A");
        Source("data/base/sub/c.txt", "C from the folder");
        Source("data/base/own.txt", "own");
        Source("database/b.txt", "B");
        Source("other/sub/c.txt", "C from the listed folder");
        Source("data/base/deep", "a file where a listed entry needs a folder");
        Source("other/d.txt", "D");
        Source("lone", "a listed file where a listed entry needs a folder");
        Source("other/e.txt", "E");
        std::vector<Entry> entries = {
            {S("/base"), S(root_ / "src/data/base"), FileTransfer::Origin::Drop},
            {S("/base/b.txt"), S(root_ / "src/database/b.txt"), FileTransfer::Origin::Drop},
            {S("/base/sub"), S(root_ / "src/other/sub"), FileTransfer::Origin::Drop},
            {S("/base/deep/d.txt"), S(root_ / "src/other/d.txt"), FileTransfer::Origin::Drop},
            {S("/lone"), S(root_ / "src/lone"), FileTransfer::Origin::Drop},
            {S("/lone/e.txt"), S(root_ / "src/other/e.txt"), FileTransfer::Origin::Drop},
        };
        const std::string same = Reason(FileSystem::kErrorSameDestination);
        EXPECT_EQ(RunInFreshOutput(kind, entries), (std::map<std::string, std::string>{
                                                       {"/base/b.txt", same},
                                                       {"/base/sub", same},
                                                       {"/base/deep", same},
                                                       {"/lone", same},
                                                   }));
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/base/deep/d.txt"), "D");
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/lone/e.txt"), "E");
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/base/b.txt"), "B");
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/base/sub/c.txt"), "C from the listed folder");
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/base/own.txt"), "own");
        if (kind == FileTransfer::Kind::Move) {
            EXPECT_EQ(TempFolder::ReadFile(root_ / "src/data/base/b.txt"), "A");
            EXPECT_EQ(TempFolder::ReadFile(root_ / "src/data/base/sub/c.txt"), "C from the folder");
            EXPECT_FALSE(fs::exists(root_ / "src/database/b.txt"));
            EXPECT_TRUE(fs::is_regular_file(root_ / "src/data/base/deep"));
            EXPECT_TRUE(fs::is_regular_file(root_ / "src/lone"));
        }
    }
}

// A listed link to a folder, moved: the link goes, or is passed over where
// its name is taken; what it leads to is never moved out, whether the link
// lies on another disk or on this one.
TEST_P(DestinationDiskTest, AListedLinkIsMovedAsALink) {
    std::vector<fs::path> places = {root_ / "src"};
    if (!WindowsDisk(GetParam()))
        places.push_back(disk_->MountPoint() / "near"); // the disk holds no links
    for (const fs::path& place : places) {
        for (bool taken : {true, false}) {
            fs::remove_all(place);
            TempFolder::WriteAt(place / "ltarget/k.txt", "k");
            TempFolder::WriteAt(place / "ltarget/sub/k2.txt", "k2");
            fs::create_directory_symlink(place / "ltarget", place / "L");
            fs::remove_all(out_);
            fs::create_directories(out_);
            if (taken)
                fs::create_directories(fs::path(out_) / "L");
            FileTransfer transfer(FileTransfer::Kind::Move, String_cl(), S(out_), Journals());
            RunAll(transfer, {{S("/L"), S(place / "L"), FileTransfer::Origin::Drop}});
            EXPECT_EQ(TempFolder::ReadFile(place / "ltarget/k.txt"), "k") << place;
            EXPECT_EQ(TempFolder::ReadFile(place / "ltarget/sub/k2.txt"), "k2") << place;
            if (taken) {
                EXPECT_EQ(ReasonsOf(transfer),
                          (std::map<std::string, std::string>{{"/L", Reason(EEXIST)}}));
                EXPECT_TRUE(fs::is_empty(fs::path(out_) / "L")) << place;
                EXPECT_TRUE(fs::is_symlink(place / "L")) << place;
            } else if (!WindowsDisk(GetParam())) {
                EXPECT_TRUE(transfer.Failures().empty()) << place;
                EXPECT_EQ(fs::read_symlink(fs::path(out_) / "L"), place / "ltarget");
                EXPECT_FALSE(fs::exists(fs::symlink_status(place / "L"))) << place;
            }
        }
    }
}

// Names are bytes on the kernel's disks: a name that is not UTF-8, dropped
// alone or inside a folder entry, arrives byte for byte. A disk that keeps
// names as text cannot hold it: it is passed over with that reason before
// anything is written for it, and a move leaves it where it was.
TEST_P(DestinationDiskTest, ANameThatIsNotUtf8) {
    const std::string alone = "bad\xffname.txt";
    const std::string inside = "dir/in\xfe.txt";
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        fs::remove_all(root_ / "src");
        Source(alone, "alone");
        Source(inside, "inside");
        Source("dir/fine.txt", "fine");
        std::vector<Entry> entries = EntriesFor({alone});
        entries.push_back({S("/dir"), S(root_ / "src/dir"), FileTransfer::Origin::Drop});
        std::map<std::string, std::string> reasons = RunInFreshOutput(kind, entries);
        EXPECT_EQ(TempFolder::ReadFile(out_ + "/dir/fine.txt"), "fine");
        if (!WindowsDisk(GetParam())) {
            EXPECT_TRUE(reasons.empty());
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/" + alone), "alone");
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/" + inside), "inside");
            continue;
        }
        const std::string notText = Reason(FileSystem::kErrorNameNotUtf8);
        EXPECT_EQ(reasons, (std::map<std::string, std::string>{{"/" + alone, notText},
                                                               {"/" + inside, notText}}));
        // Refused by the program, not by the disk it never reached.
        for (const FileTransfer::Failure& failure : failures_)
            EXPECT_EQ(failure.reason.Error(), FileSystem::kErrorNameNotUtf8);
        std::vector<std::string> present;
        for (const auto& item : fs::recursive_directory_iterator(out_))
            present.push_back(fs::relative(item.path(), out_).string());
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, (std::vector<std::string>{"dir", "dir/fine.txt"}));
        EXPECT_EQ(TempFolder::ReadFile(root_ / ("src/" + alone)), "alone");
        EXPECT_EQ(TempFolder::ReadFile(root_ / ("src/" + inside)), "inside");
    }
}

// A name the disk forbids is refused with its reason before anything is
// made for it, its folder included.
TEST_P(DestinationDiskTest, ForbiddenNamesAreRefusedBeforeAnythingIsWritten) {
    const std::vector<std::string> names = {"what?.txt", "a:b",    "x<y",
                                            "dot.",      "space ", "bad|dir/inner.txt"};
    // As the summary words each: the character the disk refused, named.
    const std::u16string dotOrSpace = u"以点或空格结尾，目标文件系统不允许";
    const std::map<std::string, std::u16string> words = {
        {"/what?.txt", u"含有目标文件系统不允许的字符“?”"},
        {"/a:b", u"含有目标文件系统不允许的字符“:”"},
        {"/x<y", u"含有目标文件系统不允许的字符“<”"},
        {"/dot.", dotOrSpace},
        {"/space ", dotOrSpace},
        {"/bad|dir/inner.txt", u"含有目标文件系统不允许的字符“|”"}};
    for (const std::string& name : names)
        Source(name, name);
    Source("fine.txt", "fine");
    std::vector<std::string> listed = names;
    listed.push_back("fine.txt");
    FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
    RunAll(transfer, EntriesFor(listed));
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/fine.txt"), "fine");
    std::map<std::string, std::string> reasons = ReasonsOf(transfer);
    if (!WindowsDisk(GetParam())) {
        EXPECT_TRUE(reasons.empty());
        return;
    }
    EXPECT_EQ(reasons.size(), names.size());
    for (const std::string& name : names)
        EXPECT_EQ(reasons["/" + name], Reason(FileSystem::kErrorNameNotAllowed)) << name;
    std::map<std::string, std::u16string> worded;
    const App_ns::PassedOverList notDone = transfer.NotDone();
    for (const App_ns::PassedOverList::Entry& entry : notDone.Entries())
        worded[Platform_ns::Utf16ToUtf8(entry.text.View())] = entry.reason.Std();
    EXPECT_EQ(worded, words);
    std::vector<std::string> present;
    for (const auto& item : fs::directory_iterator(out_))
        present.push_back(item.path().filename().string());
    EXPECT_EQ(present, std::vector<std::string>{"fine.txt"});
}

// A move from another disk and a move within the disk itself (where a rename
// that never replaces is all the disk offers, or less): everything arrives
// once, nothing is lost, and a file already there is never replaced.
TEST_P(DestinationDiskTest, MovesLoseNothing) {
    Source("from-afar/one.txt", "one");
    Source("from-afar/two.txt", "two");
    std::string near = disk_->MountPoint() / "near";
    TempFolder::WriteAt(near + "/three.txt", "three");
    TempFolder::WriteAt(near + "/taken.txt", "mine");
    TempFolder::WriteAt(out_ + "/taken.txt", "already there");
    std::vector<Entry> entries = EntriesFor({"from-afar/one.txt", "from-afar/two.txt"});
    entries.push_back({S("/three.txt"), S(near + "/three.txt"), FileTransfer::Origin::Drop});
    entries.push_back({S("/taken.txt"), S(near + "/taken.txt"), FileTransfer::Origin::Drop});
    FileTransfer transfer(FileTransfer::Kind::Move, String_cl(), S(out_), Journals());
    RunAll(transfer, entries);
    EXPECT_EQ(ReasonsOf(transfer),
              (std::map<std::string, std::string>{{"/taken.txt", Reason(EEXIST)}}));
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/from-afar/one.txt"), "one");
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/from-afar/two.txt"), "two");
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/three.txt"), "three");
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/taken.txt"), "already there");
    EXPECT_EQ(TempFolder::ReadFile(near + "/taken.txt"), "mine");
    EXPECT_FALSE(fs::exists(root_ / "src/from-afar/one.txt"));
    EXPECT_FALSE(fs::exists(near + "/three.txt"));
    EXPECT_TRUE(TemporariesBelow(disk_->MountPoint()).empty());
}

// A folder 40 levels deep with 120-byte names, deeper than any path may be
// long, is copied and moved whole: each side is entered folder by folder.
TEST_P(DestinationDiskTest, ATreeDeeperThanAPathArrivesWhole) {
    if (GetParam() == DiskKind::Fat)
        GTEST_SKIP() << "fusefat ends (the stick goes away) on a path over 4,096 bytes";
    const TestSupport::DeepTree deep(40, 120);
    const std::string source = root_ / "src/deep";
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        SCOPED_TRACE(kind == FileTransfer::Kind::Copy ? "copy" : "move");
        fs::create_directories(source);
        ASSERT_TRUE(deep.Make(source, "bottom.txt", "at the bottom"));
        ASSERT_GT(deep.PathLength(out_ + "/deep", "bottom.txt"), size_t{PATH_MAX});
        TempFolder::RemoveAll(out_ + "/deep");
        FileTransfer transfer(kind, String_cl(), S(out_), Journals());
        RunAll(transfer, {{S("/deep"), S(source), FileTransfer::Origin::Drop}});
        EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{}));
        EXPECT_EQ(deep.Read(out_ + "/deep", "bottom.txt"), "at the bottom");
        if (kind == FileTransfer::Kind::Move) {
            EXPECT_FALSE(fs::exists(source)) << "every emptied folder is removed";
        } else {
            EXPECT_EQ(deep.Read(source, "bottom.txt"), "at the bottom");
        }
        EXPECT_TRUE(TemporariesBelow(out_).empty());
    }
}

// Calls a hook between the copy of a move across file systems and the
// removal of its source while it lives.
class BeforeSourceRemoved {
public:
    explicit BeforeSourceRemoved(Platform_ns::MoveSeam::Hook hook)
        : previous_(Platform_ns::MoveSeam::SetBeforeSourceRemoved(std::move(hook))) {}
    ~BeforeSourceRemoved() { Platform_ns::MoveSeam::SetBeforeSourceRemoved(previous_); }
    BeforeSourceRemoved(const BeforeSourceRemoved&) = delete;
    BeforeSourceRemoved& operator=(const BeforeSourceRemoved&) = delete;

private:
    Platform_ns::MoveSeam::Hook previous_;
};

// A source changed after its copy and before its removal, a listed file and a
// file in a listed folder alike: a move never removes a file it did not copy.
// One saved over it (a new file under its name, as an editor saves) stays, and
// the copy of the file moved stays at the destination; one written into
// stays, and its torn copy goes.
TEST_P(DestinationDiskTest, AMoveNeverRemovesASourceChangedAfterItsCopy) {
    const std::vector<std::string> sources = {"solo.txt", "tree/inner.txt"};
    for (bool savedOver : {true, false}) {
        SCOPED_TRACE(savedOver ? "saved over" : "written into");
        fs::remove_all(out_);
        fs::create_directories(out_);
        for (const std::string& name : sources)
            Source(name, "old " + name);
        // Each source is changed once, after its copy has arrived.
        std::set<std::string> changed;
        BeforeSourceRemoved hook([&] {
            for (const std::string& name : sources) {
                std::string path = root_ / ("src/" + name);
                if (!fs::exists(out_ + "/" + name) || !changed.insert(name).second)
                    continue;
                if (!savedOver) {
                    std::ofstream(path, std::ios::app) << " and more";
                    continue;
                }
                TempFolder::WriteAt(path + ".saving", "new " + name);
                fs::rename(path + ".saving", path);
            }
        });
        FileTransfer transfer(FileTransfer::Kind::Move, String_cl(), S(out_), Journals());
        std::vector<Entry> entries = {
            {S("/solo.txt"), S(root_ / "src/solo.txt"), FileTransfer::Origin::Drop},
            {S("/tree"), S(root_ / "src/tree"), FileTransfer::Origin::Drop}};
        transfer.Prepare(entries);
        Platform_ns::FolderCursor cursor = transfer.NewCursor();
        for (size_t index = 0; index < entries.size(); ++index)
            transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
        const std::string reason =
            Reason(FileSystem::kErrorSourceChanged, Platform_ns::FileSide::Source);
        EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{
                                           {"/solo.txt", reason}, {"/tree/inner.txt", reason}}));
        for (const std::string& name : sources) {
            std::string source = root_ / ("src/" + name);
            std::string copy = out_ + "/" + name;
            if (savedOver) {
                EXPECT_EQ(TempFolder::ReadFile(source), "new " + name);
                EXPECT_EQ(TempFolder::ReadFile(copy), "old " + name);
            } else {
                EXPECT_EQ(TempFolder::ReadFile(source), "old " + name + " and more");
                EXPECT_FALSE(fs::exists(copy));
            }
        }
        EXPECT_TRUE(TemporariesBelow(out_).empty());
    }
}

// A copy killed at some point: once the next run has cleaned up, each final
// name is absent or whole, a folder the copy made in the output folder is
// absent or holds its whole tree, and no temporary is left.
TEST_P(DestinationDiskTest, AKilledCopyIsCleanedUpByTheNextRun) {
    std::vector<std::string> names;
    std::vector<std::string> inTree;
    for (int file = 0; file < 40; ++file) {
        names.push_back(Numbered(file % 2 == 0 ? "f" : "tree/sub/f", file, ".bin"));
        if (file % 2 == 1)
            inTree.push_back(names.back());
        Source(names.back(), std::string(256 << 10, static_cast<char>('a' + file % 26)));
    }
    std::vector<Entry> entries = EntriesFor(names);
    for (int delayMs : {5, 40}) {
        fs::remove_all(out_);
        fs::create_directories(out_);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
            transfer.BuildNewFoldersAside();
            transfer.Prepare(entries);
            Platform_ns::FolderCursor cursor = transfer.NewCursor();
            for (size_t index = 0; index < entries.size(); ++index)
                transfer.TransferEntry(static_cast<int>(index), entries[index], cursor);
            transfer.FinishNewFolders();
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // A FUSE program may still carry out a request the killed child had
        // sent (the create of a temporary, say): the next run comes later.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The next run cleans up first: a claim of a final name (an empty
        // file, on disks without no-replace renames) that the kill left goes.
        FileTransfer next(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
        next.Prepare(entries);
        for (const std::string& name : names) {
            std::string copy = out_ + "/" + name;
            if (fs::exists(copy)) {
                EXPECT_TRUE(TempFolder::ReadFile(copy) ==
                            TempFolder::ReadFile(root_ / ("src/" + name)))
                    << name << " is torn after " << delayMs << " ms";
            }
        }
        if (fs::exists(out_ + "/tree")) {
            for (const std::string& name : inTree)
                EXPECT_TRUE(fs::exists(out_ + "/" + name))
                    << "the copied folder lacks " << name << " after " << delayMs << " ms";
        }
        EXPECT_EQ(TemporariesBelow(out_), std::vector<std::string>{})
            << "after " << delayMs << " ms";
    }
}

// What tells that a file was written: its inode and its inode change time.
struct Written {
    ino_t inode = 0;
    timespec changed{};
    bool operator==(const Written& other) const {
        return inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

Written WrittenOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return {status.st_ino, status.st_ctim};
}

// 复制 with "only changed", repeated: the second run writes nothing and
// counts every file up to date, listed ones and those of a folder entry;
// then one changed file and one new file are all a third run writes.
TEST_P(DestinationDiskTest, ARepeatedCopyWritesOnlyWhatChanged) {
    const std::vector<std::string> names = {"a.txt", "tree/b.txt", "tree/sub/c.bin",
                                            "tree/sub/d.txt"};
    for (const std::string& name : names)
        Source(name, "content of " + name);
    std::vector<Entry> entries = EntriesFor({"a.txt"});
    entries.push_back({S("/tree"), S(root_ / "src/tree"), FileTransfer::Origin::Drop});
    auto run = [&] {
        FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
        transfer.SetChoices({true, false});
        RunAll(transfer, entries);
        EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{}));
        return std::make_pair(transfer.WrittenCount(), transfer.UpToDateCount());
    };
    EXPECT_EQ(run(), std::make_pair(std::int64_t{4}, std::int64_t{0}));
    std::map<std::string, Written> first;
    for (const std::string& name : names)
        first[name] = WrittenOf(out_ + "/" + name);
    // Far enough apart for any disk's clock to tell the second run's writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam() == DiskKind::Fat ? 2100 : 20));
    EXPECT_EQ(run(), std::make_pair(std::int64_t{0}, std::int64_t{4}));
    for (const std::string& name : names)
        EXPECT_TRUE(WrittenOf(out_ + "/" + name) == first[name]) << name << " was written again";

    Source("tree/sub/c.bin", "changed, and longer than before");
    Source("tree/new.txt", "new");
    EXPECT_EQ(run(), std::make_pair(std::int64_t{2}, std::int64_t{3}));
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/tree/sub/c.bin"), "changed, and longer than before");
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/tree/new.txt"), "new");
    for (const char* name : {"a.txt", "tree/b.txt", "tree/sub/d.txt"})
        EXPECT_TRUE(WrittenOf(out_ + "/" + name) == first[name]) << name;
    // A destination of the source's size but another time is written again.
    fs::remove(out_ + "/a.txt");
    TempFolder::WriteAt(out_ + "/a.txt", std::string(16, 'x'));
    fs::last_write_time(out_ + "/a.txt",
                        fs::last_write_time(root_ / "src/a.txt") + std::chrono::seconds(4));
    run();
    EXPECT_EQ(TempFolder::ReadFile(out_ + "/a.txt"), "content of a.txt");
    EXPECT_TRUE(TemporariesBelow(out_).empty());
    if (WindowsDisk(GetParam()))
        return; // no links there
    // A link of the tree is made again only when its target changed; a link
    // put at a file's place, leading to a file of the source's size and time,
    // is never taken for it nor written through.
    fs::create_symlink("b.txt", root_ / "src/tree/link");
    run();
    const Written link = WrittenOf(out_ + "/tree/link");
    fs::remove(out_ + "/tree/sub/d.txt");
    fs::create_symlink(root_ / "src/tree/sub/d.txt", out_ + "/tree/sub/d.txt");
    FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out_), Journals());
    transfer.SetChoices({true, false});
    RunAll(transfer, entries);
    EXPECT_EQ(ReasonsOf(transfer),
              (std::map<std::string, std::string>{
                  {"/tree/sub/d.txt", Reason(FileSystem::kErrorLinkInOutputTree)}}));
    EXPECT_EQ(transfer.UpToDateCount(), 5);
    EXPECT_EQ(transfer.WrittenCount(), 0);
    EXPECT_TRUE(WrittenOf(out_ + "/tree/link") == link);
    EXPECT_TRUE(fs::is_symlink(out_ + "/tree/sub/d.txt"));
}

// 复制 and 移动 with "verify after copying": everything arrives whole, an
// old file is replaced, and every byte written is read back once.
TEST_P(DestinationDiskTest, AVerifiedCopyAndMoveArriveWhole) {
    const std::map<std::string, std::string> files = {
        {"small.txt", "small"},
        {"empty.txt", ""},
        {"big/three.bin", std::string(3 << 20, 'v')},
        {"big/tree/odd.bin", std::string((1 << 20) + 7, 'o')},
    };
    std::int64_t bytes = 0;
    for (const auto& [name, content] : files) {
        Source(name, content);
        bytes += static_cast<std::int64_t>(content.size());
    }
    TempFolder::WriteAt(out_ + "/small.txt", "an old file, replaced");
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        SCOPED_TRACE(kind == FileTransfer::Kind::Copy ? "copy" : "move");
        if (kind == FileTransfer::Kind::Move) {
            fs::remove_all(out_);
            fs::create_directories(out_);
        }
        std::atomic<std::int64_t> written{0}, verified{0};
        FileTransfer transfer(kind, String_cl(), S(out_), Journals());
        transfer.SetChoices({false, true});
        transfer.CountCopiedBytes(&written);
        transfer.CountVerifiedBytes(&verified);
        std::vector<Entry> entries = EntriesFor({"small.txt", "empty.txt"});
        entries.push_back({S("/big"), S(root_ / "src/big"), FileTransfer::Origin::Drop});
        RunAll(transfer, entries);
        EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{}));
        for (const auto& [name, content] : files)
            EXPECT_EQ(TempFolder::ReadFile(out_ + "/" + name), content) << name;
        EXPECT_EQ(written.load(), bytes);
        EXPECT_EQ(verified.load(), bytes);
        EXPECT_EQ(fs::exists(root_ / "src/small.txt"), kind == FileTransfer::Kind::Copy);
        EXPECT_TRUE(TemporariesBelow(out_).empty());
    }
}

std::string KindName(const testing::TestParamInfo<DiskKind>& kind) {
    return ScratchDisk::NameOf(kind.param);
}

INSTANTIATE_TEST_SUITE_P(Disks, DestinationDiskTest, testing::ValuesIn(ScratchDisk::AllKinds()),
                         KindName);

// FAT holds no file of 4 GiB or more: such a file is refused before its first
// byte, and nothing of it is left.
TEST(FatDiskTest, AFileOverFourGibibytesIsRefusedAtOnce) {
    TempFolder root;
    ScratchDisk disk(DiskKind::Fat, root.Path() / "disk");
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.SkipReason();
    std::string big = root / "big.bin";
    TempFolder::WriteAt(big, "start");
    fs::resize_file(big, (std::uintmax_t{4} << 30) + 1); // sparse
    std::string out = (disk.MountPoint() / "out").string();
    fs::create_directories(out);
    FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out), root / "journal");
    RunAll(transfer, {{S("/big.bin"), S(big), FileTransfer::Origin::Drop}});
    EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{
                                       {"/big.bin", Reason(FileSystem::kErrorTooLargeForDisk)}}));
    EXPECT_TRUE(fs::is_empty(out));
}

// A sparse file of 8 GiB holding 4 bytes of data fits a 64 MiB disk that
// keeps holes, copied and moved alike, with its size and content.
TEST(TmpfsDiskTest, ASparseFileArrivesAsHoles) {
    TempFolder root;
    ScratchDisk disk(DiskKind::Tmpfs, root.Path() / "disk", 64);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.SkipReason();
    const off_t kSize = off_t{8} << 30, kDataAt = off_t{3} << 30;
    std::string sparse = root / "sparse.bin";
    std::string out = (disk.MountPoint() / "out").string();
    for (auto kind : {FileTransfer::Kind::Copy, FileTransfer::Kind::Move}) {
        SCOPED_TRACE(kind == FileTransfer::Kind::Copy ? "copy" : "move");
        int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "data", 4, kDataAt), 4);
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        close(fd);
        fs::remove_all(out);
        fs::create_directories(out);
        FileTransfer transfer(kind, String_cl(), S(out), root / "journal");
        RunAll(transfer, {{S("/sparse.bin"), S(sparse), FileTransfer::Origin::Drop}});
        EXPECT_EQ(ReasonsOf(transfer), (std::map<std::string, std::string>{}));
        std::string copy = out + "/sparse.bin";
        struct stat status {};
        ASSERT_EQ(stat(copy.c_str(), &status), 0);
        EXPECT_EQ(status.st_size, kSize);
        int in = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        char bytes[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        EXPECT_EQ(pread(in, bytes, 8, kDataAt - 2), 8);
        EXPECT_EQ(std::string(bytes, 8), std::string("\0\0data\0\0", 8));
        EXPECT_EQ(pread(in, bytes, 8, 0), 8);
        EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
        EXPECT_EQ(pread(in, bytes, 8, kSize - 8), 8);
        EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
        close(in);
        EXPECT_EQ(fs::exists(sparse), kind == FileTransfer::Kind::Copy);
    }
}

// A stick that returns other bytes than it was given: a file beginning with
// the marker reads back one byte off, and one larger than its 1 MiB wraps
// onto its own start. An unverified copy onto it succeeds (the reason the
// choice exists); a verified one fails exactly those files with the reason,
// leaves no bad file under a final name and an old file as it was, and a
// verified move keeps their sources.
TEST(LyingStickTest, AVerifiedCopyFailsExactlyTheFilesTheStickSpoils) {
    TempFolder root;
    TestSupport::LyingStick stick(root.Path() / "stick", "SPOILED", 1);
    if (!stick.IsMounted())
        GTEST_SKIP() << stick.SkipReason();
    std::string big((1 << 20) + (200 << 10), '\0');
    for (size_t at = 0; at < big.size(); ++at)
        big[at] = static_cast<char>('a' + at % 23);
    const std::map<std::string, std::string> files = {
        {"fine.txt", "fine"},          {"spoiled.txt", "SPOILED on the stick"}, {"big.bin", big},
        {"tree/fine.txt", "fine too"}, {"tree/spoiled.txt", "SPOILED as well"},
    };
    auto makeSources = [&] {
        for (const auto& [name, bytes] : files)
            TempFolder::WriteAt(root / ("src/" + name), bytes);
    };
    std::vector<Entry> entries;
    for (const char* name : {"fine.txt", "spoiled.txt", "big.bin", "tree"})
        entries.push_back({S(std::string("/") + name), S((root.Path() / "src" / name).string()),
                           FileTransfer::Origin::Drop});
    const std::string mismatch = Reason(FileSystem::kErrorVerifyFailed);
    const std::map<std::string, std::string> spoiled = {
        {"/spoiled.txt", mismatch}, {"/big.bin", mismatch}, {"/tree/spoiled.txt", mismatch}};
    makeSources();
    for (bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verified" : "unverified");
        const std::string folder = verify ? "verified" : "unverified";
        const std::string out = stick.MountPoint() / folder;
        fs::create_directories(out);
        TempFolder::WriteAt(out + "/spoiled.txt", "an old file");
        FileTransfer transfer(FileTransfer::Kind::Copy, String_cl(), S(out), root / "journal");
        transfer.SetChoices({false, verify});
        RunAll(transfer, entries);
        const std::map<std::string, std::string> none;
        EXPECT_EQ(ReasonsOf(transfer), verify ? spoiled : none);
        EXPECT_EQ(TempFolder::ReadFile(out + "/fine.txt"), "fine");
        EXPECT_EQ(TempFolder::ReadFile(out + "/tree/fine.txt"), "fine too");
        const fs::path held = stick.Holds() / folder;
        if (verify) {
            EXPECT_EQ(TempFolder::ReadFile(held / "spoiled.txt"), "an old file");
            EXPECT_FALSE(fs::exists(held / "big.bin"));
            EXPECT_FALSE(fs::exists(held / "tree/spoiled.txt"));
        } else {
            // What the stick gives back is not what it was given.
            EXPECT_EQ(TempFolder::ReadFile(out + "/spoiled.txt"),
                      std::string("SPOILED\0on the stick", 20));
            EXPECT_NE(TempFolder::ReadFile(out + "/big.bin"), big);
            EXPECT_EQ(fs::file_size(out + "/big.bin"), big.size());
        }
        EXPECT_TRUE(TemporariesBelow(stick.Holds()).empty());
    }
    const std::string out = stick.MountPoint() / "moved";
    fs::create_directories(out);
    FileTransfer move(FileTransfer::Kind::Move, String_cl(), S(out), root / "journal");
    move.SetChoices({false, true});
    RunAll(move, entries);
    EXPECT_EQ(ReasonsOf(move), spoiled);
    for (const auto& [name, bytes] : files) {
        const bool bad = spoiled.count("/" + name) != 0;
        EXPECT_EQ(fs::exists(root / ("src/" + name)), bad) << name;
        EXPECT_EQ(fs::exists(stick.Holds() / "moved" / name), !bad) << name;
    }
    EXPECT_TRUE(TemporariesBelow(stick.Holds()).empty());
}

// Row upon row of case pairs moved within an exFAT stick, where the disk
// offers neither a no-replace rename nor hard links: each pair's first file
// arrives, its twin stays, and no file is ever lost.
TEST(ExFatDiskTest, CasePairsMovedRoundAfterRoundLoseNothing) {
    TempFolder root;
    ScratchDisk disk(DiskKind::ExFat, root.Path() / "disk");
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.SkipReason();
    const int kPairs = 150;
    std::string from = (disk.MountPoint() / "from").string();
    std::string out = (disk.MountPoint() / "out").string();
    for (int round = 0; round < 20; ++round) {
        fs::remove_all(from);
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<Entry> entries;
        for (int pair = 0; pair < kPairs; ++pair) {
            // Each file of a pair in a folder of its own: in one folder the
            // second would overwrite the first before the move begins.
            for (const char* letter : {"P", "p"}) {
                std::string name = Numbered(letter, pair, ".txt");
                std::string source = from;
                source += letter[0] == 'P' ? "/upper/" : "/lower/";
                source += name;
                TempFolder::WriteAt(source, name);
                entries.push_back({S("/" + name), S(source), FileTransfer::Origin::Drop});
            }
        }
        FileTransfer transfer(FileTransfer::Kind::Move, String_cl(), S(out), root / "journal");
        RunAll(transfer, entries);
        int arrived = 0, stayed = 0;
        for (int pair = 0; pair < kPairs; ++pair) {
            std::string upper = Numbered("P", pair, ".txt");
            std::string lower = Numbered("p", pair, ".txt");
            arrived += TempFolder::ReadFile((fs::path(out) / upper).string()) == upper ? 1 : 0;
            stayed +=
                TempFolder::ReadFile((fs::path(from) / "lower" / lower).string()) == lower ? 1 : 0;
        }
        ASSERT_EQ(arrived, kPairs) << "round " << round;
        ASSERT_EQ(stayed, kPairs) << "round " << round;
        ASSERT_EQ(transfer.Failures().size(), static_cast<size_t>(kPairs)) << "round " << round;
    }
}

} // namespace
