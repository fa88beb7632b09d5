// Long moves and copies: the progress window, its "取消", drops while busy, and
// the summary of entries that could not be handled.
#include "DialogFixture.h"

#include "app/progress/ProgressWindow.h"
#include "app/progress/TransferSeam.h"
#include "base/SysError.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"
#include "res/Resource.h"
#include "storage/FileStorage.h"
#include "support/ListEntries.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace AppTest;
using namespace Resource_ns;
using Base_ns::String_cl;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// Waits on the worker thread until condition holds, for at most ten seconds.
template <typename Condition> bool WaitFor(Condition condition) {
    for (int round = 0; round < 2000; ++round) {
        if (condition())
            return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
}

// Runs work on the UI thread from the worker and waits for it.
template <typename Work> auto OnUiThread(Work work) {
    std::promise<decltype(work())> result;
    QMetaObject::invokeMethod(
        qApp, [&] { result.set_value(work()); }, Qt::QueuedConnection);
    return result.get_future().get();
}

class TransferProgressTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        OpenDialog();
        Seam().SetClock(
            [this] { return std::chrono::steady_clock::time_point(milliseconds(clockMs.load())); });
        data = work / "data";
        out = work / "out";
        fs::create_directories(out);
        for (int i = 0; i < 5; ++i)
            Make("/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
        SetBaseDirectory(data);
    }

    App_ns::TransferSeam& Seam() { return dialog->Transfers(); }

    void Make(const std::string& relative, const std::string& content) {
        fs::create_directories(fs::path(data + relative).parent_path());
        std::ofstream(data + relative, std::ios::binary) << content;
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(relative)),
                              String_cl(U16(data + relative)));
        dialog->EnableControls();
    }

    // Moves the fake clock and waits until the UI thread has looked twice.
    void AdvanceTo(int milliseconds) {
        clockMs = milliseconds;
        int seen = Seam().Ticks();
        ASSERT_TRUE(WaitFor([&] { return Seam().Ticks() >= seen + 2; }));
    }

    std::atomic<long> clockMs{0};
    std::string data;
    std::string out;

    // Before the entry at index starts, lets the progress window show and
    // keeps its count line once the copy's total (5.0 MB) is known: the total
    // is summed beside the copy, and the window shows it once known.
    void ReadCountsAt(int at, QString& countText) {
        Seam().SetEntryHook([this, at, &countText](int index) {
            if (index != at)
                return;
            AdvanceTo(1000);
            ASSERT_TRUE(WaitFor([this] { return Seam().ProgressShown(); }));
            AdvanceTo(1100);
            WaitFor([&] {
                countText = OnUiThread([] {
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        if (auto* window = qobject_cast<App_ns::ProgressWindow*>(widget))
                            return window->CountLabel()->text();
                    }
                    return QString();
                });
                return countText.contains(QStringLiteral("/ 5.0 MB"));
            });
        });
    }
};

TEST_F(TransferProgressTest, ProgressWindowAppearsOnlyAfterASecond) {
    std::atomic<bool> shownEarly{false}, shownLate{false};
    Seam().SetEntryHook([&](int index) {
        if (index != 2)
            return;
        AdvanceTo(999);
        shownEarly = Seam().ProgressShown();
        AdvanceTo(1000);
        shownLate = WaitFor([this] { return Seam().ProgressShown(); });
    });
    Answer(out);
    Click(kCopyButton);
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(shownLate);
    EXPECT_FALSE(Seam().ProgressShown()) << "the window goes with the command";
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fs::exists(out + "/f" + std::to_string(i) + ".txt")) << i;
}

TEST_F(TransferProgressTest, WindowCountsFilesAndBytes) {
    Click(kClearButton);
    for (int i = 0; i < 5; ++i)
        Make("/big" + std::to_string(i) + ".bin", std::string(size_t{1024} * 1024, char('a' + i)));
    Seam().SetWorkers(1);
    QString countText;
    ReadCountsAt(2, countText);
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(countText, QStringLiteral("已完成 2 / 5 个文件，2.0 / 5.0 MB"));
}

// A folder entry counts as the files it holds, in files and in bytes.
TEST_F(TransferProgressTest, WindowCountsTheFilesBelowAFolderEntry) {
    Click(kClearButton);
    for (int i = 0; i < 4; ++i)
        TestSupport::TempFolder::WriteAt(data + "/dir/sub" + std::to_string(i % 2) + "/big" +
                                             std::to_string(i) + ".bin",
                                         std::string(size_t{1024} * 1024, char('a' + i)));
    TestSupport::AddEntry(dialog->FileList(), String_cl(U16("/dir")),
                          String_cl(U16(data + "/dir")));
    Make("/z.bin", std::string(size_t{1024} * 1024, 'z'));
    Seam().SetWorkers(1);
    QString countText;
    ReadCountsAt(1, countText);
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(countText, QStringLiteral("已完成 4 / 5 个文件，4.0 / 5.0 MB"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TransferProgressTest, ShortCommandShowsNoProgress) {
    std::atomic<bool> everShown{false};
    Seam().SetEntryHook([&](int) {
        AdvanceTo(500);
        everShown = everShown || Seam().ProgressShown();
    });
    Answer(out);
    Click(kCopyButton);
    EXPECT_FALSE(everShown);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TransferProgressTest, CancelStopsAfterTheCurrentFile) {
    // One worker, so that which files come after the current one is known; the
    // table of two-worker transfers covers "取消" with both workers busy.
    Seam().SetWorkers(1);
    Seam().SetEntryHook([&](int index) {
        if (index != 1)
            return;
        AdvanceTo(1500);
        ASSERT_TRUE(WaitFor([this] { return Seam().ProgressShown(); }));
        bool clicked = OnUiThread([] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<App_ns::ProgressWindow*>(widget)) {
                    window->CancelButton()->click();
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(Seam().CancelRequested());
    });
    Answer(out);
    Click(kMoveButton);
    EXPECT_TRUE(fs::exists(out + "/f0.txt"));
    EXPECT_TRUE(fs::exists(out + "/f1.txt")) << "the current file is finished";
    for (int i = 2; i < 5; ++i) {
        EXPECT_FALSE(fs::exists(out + "/f" + std::to_string(i) + ".txt")) << i;
        EXPECT_TRUE(fs::exists(data + "/f" + std::to_string(i) + ".txt")) << i;
    }
    EXPECT_EQ(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"输出目录")),
              String_cl(U16(out + "\\")))
        << "a cancelled command ends as it would have ended";
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the entries not handled are named";
    EXPECT_EQ(boxes.Boxes()[0].title, u"已取消移动");
    EXPECT_EQ(boxes.Boxes()[0].text, u"已移动 2 个，未移动 3 个"
                                     u"\r\n/f2.txt（已取消，未处理）"
                                     u"\r\n/f3.txt（已取消，未处理）"
                                     u"\r\n/f4.txt（已取消，未处理）");
    EXPECT_TRUE(Enabled(kMoveButton));
}

// Inside a folder entry too "取消" stops after the current file; the files the
// walk had found but no worker did are named below the output folder. The
// first line counts files: the two of the folder that arrived, and each file
// or entry left.
TEST_F(TransferProgressTest, CancelInAFolderStopsAfterTheCurrentFile) {
    Click(kClearButton);
    Make("/g.txt", "g");
    Make("/h.txt", "h");
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back("/dir/f" + std::to_string(i) + ".txt");
        TestSupport::TempFolder::WriteAt(data + names.back(), names.back());
    }
    TestSupport::AddEntry(dialog->FileList(), String_cl(U16("/dir")),
                          String_cl(U16(data + "/dir")));
    dialog->EnableControls();
    Seam().SetWorkers(1);
    int files = 0;
    Seam().SetFolderFileHook([&] {
        if (++files == 2)
            Seam().RequestCancel();
    });
    Answer(out);
    Click(kCopyButton);
    Seam().SetFolderFileHook({});
    std::vector<std::string> copied, left;
    for (const std::string& name : names) {
        if (fs::exists(out + name))
            copied.push_back(name);
        else
            left.push_back(name);
    }
    EXPECT_EQ(copied.size(), 2u) << "the current file is finished, no other";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    left.push_back("/g.txt");
    left.push_back("/h.txt");
    std::u16string expected = u"已复制 2 个，未复制 5 个";
    std::u16string details;
    for (const std::string& name : left) {
        expected += u"\r\n" + U16(name) + u"（已取消，未处理）";
        details += U16(name) + u"（已取消，未处理）\n";
    }
    EXPECT_EQ(boxes.Boxes()[0].title, u"已取消复制");
    EXPECT_EQ(boxes.Boxes()[0].text, expected);
    EXPECT_EQ(boxes.Boxes()[0].details, details);
}

// Inside a folder entry the window names the file being copied, by its path
// below the output folder, not the folder entry.
TEST_F(TransferProgressTest, WindowNamesTheFileBeingCopiedInsideAFolder) {
    Click(kClearButton);
    for (const char* name : {"/dir/a/one.txt", "/dir/b/two.txt"})
        TestSupport::TempFolder::WriteAt(data + name, name);
    TestSupport::AddEntry(dialog->FileList(), String_cl(U16("/dir")),
                          String_cl(U16(data + "/dir")));
    dialog->EnableControls();
    Seam().SetWorkers(1);
    int files = 0;
    QString named;
    Seam().SetFolderFileHook([&] {
        if (++files != 2)
            return;
        AdvanceTo(1000);
        ASSERT_TRUE(WaitFor([this] { return Seam().ProgressShown(); }));
        AdvanceTo(1100);
        named = OnUiThread([] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<App_ns::ProgressWindow*>(widget))
                    return window->CurrentFileLabel()->accessibleName();
            }
            return QString();
        });
    });
    Answer(out);
    Click(kCopyButton);
    Seam().SetFolderFileHook({});
    EXPECT_TRUE(named == QStringLiteral("dir/a/one.txt") ||
                named == QStringLiteral("dir/b/two.txt"))
        << named.toStdString();
    EXPECT_TRUE(fs::exists(out + "/dir/b/two.txt"));
}

TEST_F(TransferProgressTest, DropsAreRefusedWhileBusy) {
    std::atomic<bool> accepted{true};
    Seam().SetEntryHook([&](int index) {
        if (index == 0)
            accepted = OnUiThread([this] { return Drop({data + "/late.txt"}); });
    });
    Answer(out);
    Click(kCopyButton);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(DisplayTexts().size(), 5u);
    EXPECT_TRUE(Drop({data + "/late.txt"})) << "accepted again afterwards";
}

TEST_F(TransferProgressTest, ErrorEndsTheCommandWithoutStoringTheOutputFolder) {
    Seam().SetEntryHook([](int index) {
        if (index == 1) {
            const Base_ns::ErrorItem_cl table[] = {{1, String_cl(u"失败。")}};
            throw Base_ns::SysError_cl(__LINE__, String_cl(u"" __FILE__), String_cl(), 1, table, 1,
                                       String_cl());
        }
    });
    Answer(out);
    Click(kCopyButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"系统错误");
    EXPECT_TRUE(Storage_ns::GetCustomFromFile()->GetCustom(String_cl(u"输出目录")).IsEmpty());
    EXPECT_TRUE(fs::exists(out + "/f0.txt")) << "work done before the error stays done";
    EXPECT_TRUE(Enabled(kCopyButton));
    EXPECT_TRUE(Enabled(kCloseButton));
    EXPECT_TRUE(dialog->IsCloseCommandEnabled());
}

// The files that failed before a worker's error are named as well as the
// error: the summary first, then the error's own box.
TEST_F(TransferProgressTest, ErrorKeepsTheFailuresMetBeforeIt) {
    Click(kClearButton);
    // Listed in this order: the missing file, then the two that exist.
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"/a-gone.txt"),
                          String_cl(U16(data + "/a-gone.txt")));
    Make("/f0.txt", "content 0");
    Make("/f1.txt", "content 1");
    Seam().SetWorkers(1);
    Seam().SetEntryHook([](int index) {
        if (index == 2)
            throw std::runtime_error("worker broke");
    });
    Answer(out);
    Click(kCopyButton);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].title, u"复制未全部完成");
    EXPECT_EQ(boxes.Boxes()[0].text, u"已复制 1 个，未复制 1 个\r\n/a-gone.txt（源文件不存在）");
    EXPECT_EQ(boxes.Boxes()[1].title, u"系统错误");
    EXPECT_TRUE(fs::exists(out + "/f0.txt")) << "work done before the error stays done";
    EXPECT_FALSE(fs::exists(out + "/f1.txt"));
    EXPECT_TRUE(Enabled(kCopyButton));
}

// A worker that cannot be started ends the command with its error once the
// workers already started have stopped: nothing is left running, and the
// seam no longer points at the finished run.
TEST_F(TransferProgressTest, WorkerThatCannotStartIsReportedAndTheOthersJoined) {
    for (int failingStart : {0, 1, 3}) {
        SCOPED_TRACE(failingStart);
        fs::remove_all(out);
        fs::create_directories(out);
        std::atomic<int> starts{0};
        std::atomic<int> entriesBegun{0};
        Seam().SetWorkers(4);
        Seam().SetEntryHook([&](int) { ++entriesBegun; });
        Seam().SetThreadStarter([&](std::function<void()> body) {
            if (starts++ == failingStart)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
            return std::thread(std::move(body));
        });
        size_t shown = boxes.Boxes().size();
        Answer(out);
        Click(kCopyButton);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes()[shown].title, u"系统错误");
        EXPECT_EQ(starts.load(), failingStart + 1) << "no start after the one that failed";
        // Each entry a started worker took was finished, whole.
        int copied = 0;
        for (int i = 0; i < 5; ++i) {
            std::string name = out + "/f" + std::to_string(i) + ".txt";
            if (fs::exists(name)) {
                ++copied;
                EXPECT_EQ(TestSupport::TempFolder::ReadFile(name), "content " + std::to_string(i));
            }
        }
        EXPECT_EQ(copied, entriesBegun.load());
        EXPECT_FALSE(Seam().CancelRequested());
        Seam().RequestCancel(); // reaches no flag of the finished run
        EXPECT_TRUE(Enabled(kCopyButton));
        EXPECT_TRUE(dialog->IsCloseCommandEnabled());
    }
    Seam().SetThreadStarter({});
    Seam().SetEntryHook({});
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(TestSupport::TempFolder::ReadFile(out + "/f4.txt"), "content 4")
        << "the next command starts its workers again";
}

// The reasons are put into words on the UI thread, never on a worker: the
// translation is asked only from the thread that shows the box.
TEST_F(TransferProgressTest, ReasonsAreWordedOnTheUiThread) {
    Click(kClearButton);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "/gone" + std::to_string(i) + ".txt";
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(name)),
                              String_cl(U16(data + name)));
    }
    Make("/f0.txt", "content 0");
    Seam().SetWorkers(2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    Platform_ns::TranslateFunction previous =
        Platform_ns::SetTranslateFunction([&](const char*, const char* source) {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            return Platform_ns::Utf8ToUtf16(source);
        });
    Answer(out);
    Click(kCopyButton);
    Platform_ns::SetTranslateFunction(previous);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].details.find(u"/gone5.txt（源文件不存在）\n"), std::u16string::npos);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// The box names the first few failures, long names shortened in the middle;
// its details name every one whole.
TEST_F(TransferProgressTest, SummaryNamesTheFirstFewAndItsDetailsEveryOne) {
    Click(kClearButton);
    for (int i = 0; i < 25; ++i) {
        std::string name = "/missing" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        TestSupport::AddEntry(dialog->FileList(), String_cl(U16(name)),
                              String_cl(U16(data + name)));
    }
    const std::string deep = "/" + std::string(100, 'd') + "/end.txt";
    TestSupport::AddEntry(dialog->FileList(), String_cl(U16(deep)), String_cl(U16(data + deep)));
    TestSupport::AddEntry(dialog->FileList(), String_cl(u"/../x.txt"), String_cl(u"/../x.txt"));
    dialog->EnableControls();
    Answer(out);
    Click(kCopyButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::u16string& text = boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].title, u"复制未全部完成");
    EXPECT_TRUE(boxes.Boxes()[0].warning);
    EXPECT_TRUE(text.starts_with(u"已复制 0 个，未复制 27 个\r\n/../x.txt（路径含有“..”）\r\n"))
        << "the two-dot entry, sorted first, is named too: " << U8(text);
    EXPECT_NE(text.find(u"\r\n/" + std::u16string(28, u'd') + u"…" + std::u16string(22, u'd') +
                        u"/end.txt（源文件不存在）\r\n"),
              std::u16string::npos)
        << U8(text);
    EXPECT_NE(text.find(u"/missing02.txt（源文件不存在）"), std::u16string::npos) << U8(text);
    EXPECT_EQ(text.find(u"/missing03.txt"), std::u16string::npos);
    EXPECT_TRUE(text.ends_with(u"\r\n……另有 22 个，见详细信息。")) << U8(text);
    const std::u16string& details = boxes.Boxes()[0].details;
    // Built by appending: GCC 12 warns falsely of an overlap in u"\n" + text.
    std::u16string deepLine(u"\n");
    deepLine += U16(deep);
    deepLine += u"（源文件不存在）\n";
    EXPECT_NE(details.find(deepLine), std::u16string::npos);
    EXPECT_TRUE(details.ends_with(u"/missing24.txt（源文件不存在）\n")) << U8(details);
}

} // namespace
