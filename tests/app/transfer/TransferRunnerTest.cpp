// "复制" and "移动" with two workers end as with one: the same trees, the same
// summary, whatever order the workers met the entries in.
#include "DialogFixture.h"

#include "res/Resource.h"
#include "support/ListEntries.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;

namespace {

struct WorkersCase {
    const char* name;
    bool move;
    std::set<int> missing; // files listed whose source is absent
    std::set<int> twice;   // files listed twice
    int cancelAt;          // the entry before which "取消" is asked, or -1
    int filesInOutput;     // what the output folder holds afterwards
    int boxes;             // message boxes shown
};

// A failing case names itself, not its bytes.
void PrintTo(const WorkersCase& c, std::ostream* out) {
    *out << c.name;
}

// 24 files in 6 folders, 4 to a folder; listed in this order.
constexpr int kFiles = 24;

const WorkersCase kCases[] = {
    {"CopyFoldersSharedByManyEntries", false, {}, {}, -1, 24, 0},
    {"MoveFoldersSharedByManyEntries", true, {}, {}, -1, 24, 0},
    // The second entry of a file listed twice goes where the first went: it is
    // passed over and named in the box.
    {"CopySameFileListedTwice", false, {}, {5, 6}, -1, 24, 1},
    {"MoveSameFileListedTwice", true, {}, {5}, -1, 24, 1},
    {"CopyFailuresInTheMiddle", false, {7, 12, 13}, {}, -1, 21, 1},
    {"MoveFailuresInTheMiddle", true, {7, 12, 13}, {}, -1, 21, 1},
    // A cancelled run ends in a box naming how far it went and what was left.
    {"CopyCancelWhileBothWorkersAreBusy", false, {}, {}, 10, 11, 1},
    {"MoveCancelWhileBothWorkersAreBusy", true, {}, {}, 10, 11, 1},
};

std::string FileName(int file) {
    char name[32];
    std::snprintf(name, sizeof name, "/d%d/s%d/f%02d.txt", file / 8, file / 4 % 2, file);
    return name;
}

// Every folder and file under root, by relative path, with the file's bytes.
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const std::string& root) {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(item.path(), root).string();
        tree[relative] = item.is_directory()
                             ? "<folder>"
                             : TestSupport::TempFolder::ReadFile(item.path().string());
    }
    return tree;
}

int FilesIn(const Tree& tree) {
    int files = 0;
    for (const auto& [path, content] : tree)
        files += content != "<folder>";
    return files;
}

struct Outcome {
    Tree data;
    Tree output;
    std::vector<std::u16string> boxes;
};

// Waits for condition, for at most ten seconds.
template <typename Condition> bool WaitFor(Condition condition) {
    for (int round = 0; round < 2000; ++round) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class TransferRunnerTest : public DialogFixture, public testing::WithParamInterface<WorkersCase> {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
    }

    // Runs the case with this many workers on a tree of its own.
    Outcome RunWith(int workers) {
        const WorkersCase& c = GetParam();
        std::string root = work / ("workers-" + std::to_string(workers));
        std::string data = root + "/data";
        std::string out = root + "/out";
        fs::create_directories(out);
        fs::create_directories(data);
        Click(kClearButton);
        for (int file = 0; file < kFiles; ++file) {
            std::string name = FileName(file);
            if (!c.missing.count(file)) {
                fs::create_directories(fs::path(data + name).parent_path());
                std::ofstream(data + name, std::ios::binary) << "content of " << name;
            }
            for (int times = c.twice.count(file) ? 2 : 1; times > 0; --times)
                TestSupport::AddEntry(dialog->FileList(), String_cl(U16(name)),
                                      String_cl(U16(data + name)));
        }
        dialog->EnableControls();
        SetBaseDirectory(data);
        PaceCancel(workers, c.cancelAt);
        size_t shownBefore = boxes.Boxes().size();
        Answer(out);
        Click(c.move ? kMoveButton : kCopyButton);
        Outcome outcome{TreeOf(data), TreeOf(out), {}};
        for (size_t box = shownBefore; box < boxes.Boxes().size(); ++box)
            outcome.boxes.push_back(boxes.Boxes()[box].text);
        return outcome;
    }

    // With two workers, the entry before cancelAt is held until the other
    // worker has taken cancelAt and asked to stop: both are busy then.
    void PaceCancel(int workers, int cancelAt) {
        App_ns::TransferSeam& seam = dialog->Transfers();
        seam.SetWorkers(workers);
        reachedCancel = false;
        if (cancelAt < 0) {
            seam.SetEntryHook({});
            return;
        }
        seam.SetEntryHook([this, &seam, workers, cancelAt](int index) {
            if (index == cancelAt - 1 && workers > 1) {
                EXPECT_TRUE(WaitFor([this] { return reachedCancel.load(); }));
            }
            if (index == cancelAt) {
                seam.RequestCancel();
                reachedCancel = true;
            }
        });
    }

    std::atomic<bool> reachedCancel{false};
};

TEST_P(TransferRunnerTest, TwoWorkersEndAsOne) {
    const WorkersCase& c = GetParam();
    Outcome one = RunWith(1);
    Outcome two = RunWith(2);
    EXPECT_EQ(FilesIn(one.output), c.filesInOutput);
    EXPECT_EQ(one.boxes.size(), static_cast<size_t>(c.boxes));
    EXPECT_EQ(two.output, one.output);
    EXPECT_EQ(two.data, one.data);
    EXPECT_EQ(two.boxes, one.boxes);
    if (c.move) {
        EXPECT_EQ(FilesIn(one.data), kFiles - c.filesInOutput - static_cast<int>(c.missing.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, TransferRunnerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WorkersCase>& param) {
                             return std::string(param.param.name);
                         });

class FailureOrderTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
    }
};

// The failures of two workers are listed in list order, not in the order met.
TEST_F(FailureOrderTest, FailuresAreListedInListOrder) {
    std::string data = work / "data";
    fs::create_directories(data);
    for (int file = 0; file < 6; ++file)
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(FileName(file))),
                              String_cl(U16(data + FileName(file))));
    dialog->EnableControls();
    // The first entry is held until the third has failed.
    std::atomic<bool> thirdDone{false};
    dialog->Transfers().SetWorkers(2);
    dialog->Transfers().SetEntryHook([&](int index) {
        if (index == 0) {
            EXPECT_TRUE(WaitFor([&] { return thirdDone.load(); }));
        }
        if (index == 3)
            thirdDone = true;
    });
    Answer(work / "out");
    fs::create_directories(work / "out");
    Click(kCopyButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    std::u16string expected;
    for (int file = 0; file < 6; ++file)
        expected += U16(FileName(file)) + u"（源文件不存在）\n";
    EXPECT_EQ(boxes.Boxes()[0].details, expected);
}

// One large folder entry keeps both workers busy: its walk hands files to
// the other worker, and the tree ends the same as with one worker, for a copy
// and for a move merged into an existing folder.
TEST_F(FailureOrderTest, AFolderEntryIsSharedByTheWorkers) {
    for (bool move : {false, true}) {
        Outcome outcomes[2];
        for (int workers : {1, 2}) {
            std::string root = work / ((move ? "move-" : "copy-") + std::to_string(workers));
            std::string data = root + "/data", out = root + "/out";
            for (int file = 0; file < 300; ++file)
                TestSupport::TempFolder::WriteAt(data + "/tree" + FileName(file),
                                                 "content " + std::to_string(file));
            fs::create_directories(data + "/tree/empty");
            // An existing destination folder: the move goes file by file.
            fs::create_directories(out + "/tree");
            Click(kClearButton);
            TestSupport::AddEntry(dialog->FileList(), String_cl(U16("/tree")),
                                  String_cl(U16(data + "/tree")));
            dialog->EnableControls();
            dialog->Transfers().SetWorkers(workers);
            size_t shownBefore = boxes.Boxes().size();
            Answer(out);
            Click(move ? kMoveButton : kCopyButton);
            EXPECT_EQ(boxes.Boxes().size(), shownBefore) << workers << " workers";
            outcomes[workers - 1] = {TreeOf(data), TreeOf(out), {}};
        }
        EXPECT_EQ(FilesIn(outcomes[0].output), 300);
        EXPECT_TRUE(outcomes[0].output.contains("tree/empty"));
        EXPECT_EQ(outcomes[1].output, outcomes[0].output);
        EXPECT_EQ(outcomes[1].data, outcomes[0].data);
        EXPECT_EQ(outcomes[0].data.empty(), move) << "a moved folder leaves nothing";
    }
}

// The worker that finds the list taken while the other still holds a folder
// entry whose walk has not begun waits for the walk's files, instead of
// leaving the whole folder to one worker.
TEST_F(FailureOrderTest, AWorkerWaitsForAFolderWhoseWalkIsStillToBegin) {
    std::string data = work / "data";
    for (int file = 0; file < 40; ++file)
        TestSupport::TempFolder::WriteAt(data + "/tree" + FileName(file), "x");
    TestSupport::AddEntry(dialog->FileList(), String_cl(U16("/tree")),
                          String_cl(U16(data + "/tree")));
    dialog->EnableControls();
    dialog->Transfers().SetWorkers(2);
    // The entry's worker is held long enough for the other to reach the end
    // of the list first.
    dialog->Transfers().SetEntryHook(
        [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    std::mutex mutex;
    std::set<std::thread::id> doers;
    dialog->Transfers().SetFolderFileHook([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            doers.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    Answer(work / "out");
    fs::create_directories(work / "out");
    Click(kCopyButton);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(FilesIn(TreeOf(work / "out")), 40);
    EXPECT_EQ(doers.size(), 2u) << "both workers copied files of the folder";
}

} // namespace
