// What the progress window of a long move or copy says, for a table of
// moments of the work, with the time taken from the transfer's clock.
#include "app/progress/ProgressWindow.h"
#include "app/progress/TransferMeter.h"
#include "app/progress/TransferSeam.h"
#include "platform/qt/OpenWindows.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using App_ns::ProgressWindow;
using App_ns::TransferCounts;
using App_ns::TransferMeter;
using App_ns::TransferSeam;

namespace {

constexpr std::int64_t kMiB = std::int64_t{1024} * 1024;

// The counters as the window saw them at a moment since the work started.
struct Moment {
    int milliseconds;
    TransferCounts counts;
};

struct ProgressCase {
    const char* name;
    std::vector<Moment> moments;
    std::u16string countText;
    std::u16string rateText;
    int permille;
};

// A failing case names itself, not its bytes.
void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

TransferCounts Counts(int filesDone, int files, std::int64_t bytesDone, std::int64_t bytes,
                      bool cancelled = false) {
    return {filesDone, files, bytesDone, bytes, cancelled};
}

// Ten megabytes in five files, two megabytes a second, unless a case says otherwise.
const ProgressCase kCases[] = {
    {"Start",
     {{1000, Counts(0, 5, 0, 10 * kMiB)}},
     u"已完成 0 / 5 个文件，0.0 / 10.0 MB",
     u"正在估算剩余时间…",
     0},
    {"MidWayWithBytes",
     {{1000, Counts(1, 5, 2 * kMiB, 10 * kMiB)},
      {2000, Counts(2, 5, 4 * kMiB, 10 * kMiB)},
      {3000, Counts(3, 5, 6 * kMiB, 10 * kMiB)}},
     u"已完成 3 / 5 个文件，6.0 / 10.0 MB",
     u"2.0 MB/秒，剩余约 2 秒",
     600},
    {"RateNotYetSteady",
     {{1000, Counts(1, 5, 2 * kMiB, 10 * kMiB)}, {1900, Counts(1, 5, 3 * kMiB, 10 * kMiB)}},
     u"已完成 1 / 5 个文件，3.0 / 10.0 MB",
     u"正在估算剩余时间…",
     300},
    {"Cancelled",
     {{1000, Counts(1, 5, 2 * kMiB, 10 * kMiB)}, {3000, Counts(3, 5, 6 * kMiB, 10 * kMiB, true)}},
     u"已完成 3 / 5 个文件，6.0 / 10.0 MB",
     u"",
     600},
    {"OneBigFileMoving",
     {{1000, Counts(0, 2, 100 * kMiB, 512 * kMiB)}, {3000, Counts(0, 2, 300 * kMiB, 512 * kMiB)}},
     u"已完成 0 / 2 个文件，300.0 / 512.0 MB",
     u"100.0 MB/秒，剩余约 3 秒",
     585},
    {"TotalStillBeingSummed",
     {{1000, Counts(1, 5, 1 * kMiB, -1)}, {3000, Counts(2, 5, 3 * kMiB, -1)}},
     u"已完成 2 / 5 个文件，3.0 MB",
     u"1.0 MB/秒",
     400},
    {"MoveByRenames",
     {{1000, Counts(10, 40, 0, -1)}, {2000, Counts(20, 40, 0, -1)}},
     u"已完成 20 / 40 个文件",
     u"每秒 10 个文件，剩余约 2 秒",
     500},
    // Ten megabytes a second for three seconds, then one: at twelve seconds
    // the pace is that of the last ten (19 MB and 10 files).
    {"MinutesLeftFromTheLastTenSeconds",
     {{1000, Counts(1, 100, 10 * kMiB, 200 * kMiB)},
      {2000, Counts(2, 100, 20 * kMiB, 200 * kMiB)},
      {3000, Counts(3, 100, 30 * kMiB, 200 * kMiB)},
      {4000, Counts(4, 100, 31 * kMiB, 200 * kMiB)},
      {5000, Counts(5, 100, 32 * kMiB, 200 * kMiB)},
      {6000, Counts(6, 100, 33 * kMiB, 200 * kMiB)},
      {7000, Counts(7, 100, 34 * kMiB, 200 * kMiB)},
      {8000, Counts(8, 100, 35 * kMiB, 200 * kMiB)},
      {9000, Counts(9, 100, 36 * kMiB, 200 * kMiB)},
      {10000, Counts(10, 100, 37 * kMiB, 200 * kMiB)},
      {11000, Counts(11, 100, 38 * kMiB, 200 * kMiB)},
      {12000, Counts(12, 100, 39 * kMiB, 200 * kMiB)}},
     u"已完成 12 / 100 个文件，39.0 / 200.0 MB",
     u"1.9 MB/秒，剩余约 1 分 25 秒",
     195},
    // A hundred files of 1 KB a second: their pace in files, and the time
    // left counts what each file costs besides its bytes.
    {"SmallFilesGoByFiles",
     {{1000, Counts(100, 1000, 102400, 1024000)},
      {2000, Counts(200, 1000, 204800, 1024000)},
      {3000, Counts(300, 1000, 307200, 1024000)}},
     u"已完成 300 / 1000 个文件，0.3 / 1.0 MB",
     u"每秒 100 个文件，剩余约 7 秒",
     300},
    {"OneSlowFile",
     {{1000, Counts(0, 1, 102400, kMiB)},
      {2000, Counts(0, 1, 204800, kMiB)},
      {3000, Counts(0, 1, 307200, kMiB)}},
     u"已完成 0 / 1 个文件，0.3 / 1.0 MB",
     u"100 KB/秒，剩余约 8 秒",
     292},
    {"FileGrewWhileCopied",
     {{1000, Counts(1, 1, 3 * kMiB, 2 * kMiB)}},
     u"已完成 1 / 1 个文件，3.0 / 3.0 MB",
     u"正在估算剩余时间…",
     1000},
};

class ProgressWindowTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressWindowTest, ShowsCountsRateAndTimeLeft) {
    const ProgressCase& c = GetParam();
    std::chrono::milliseconds now{0};
    TransferSeam seam;
    seam.SetClock([&now] { return std::chrono::steady_clock::time_point(now); });
    TransferMeter meter(seam);
    ProgressWindow window(nullptr, QStringLiteral("复制"));
    for (const Moment& moment : c.moments) {
        now = std::chrono::milliseconds(moment.milliseconds);
        meter.Record(moment.counts);
        window.Update(meter, QStringLiteral("/a/b.txt"));
    }
    EXPECT_EQ(window.CountLabel()->text().toStdU16String(), c.countText);
    EXPECT_EQ(window.RateLabel()->text().toStdU16String(), c.rateText);
    EXPECT_EQ(meter.Permille(), c.permille);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("复制"));
}

INSTANTIATE_TEST_SUITE_P(Moments, ProgressWindowTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProgressCase>& param) {
                             return std::string(param.param.name);
                         });

// Seconds that alternate a large file (8 MB) and a run of small ones (10
// files, 100 KB): once the pace is steady, the time left shrinks second by
// second and never jumps, whichever kind of second the last one was.
TEST(ProgressPaceTest, TheTimeLeftDoesNotSwingBetweenLargeAndSmallFiles) {
    std::chrono::milliseconds now{0};
    TransferSeam seam;
    seam.SetClock([&now] { return std::chrono::steady_clock::time_point(now); });
    TransferMeter meter(seam);
    TransferCounts counts = Counts(0, 400, 0, 600 * kMiB);
    double before = -1;
    for (int second = 1; second <= 40; ++second) {
        const bool large = second % 2 == 1;
        counts.filesDone += large ? 1 : 10;
        counts.bytesDone += large ? 8 * kMiB : std::int64_t{100} * 1024;
        now = std::chrono::seconds(second);
        meter.Record(counts);
        const double left = meter.SecondsLeft();
        if (second > TransferMeter::kRateWindow.count() + 1) {
            ASSERT_GT(before, 0) << second;
            EXPECT_LT(left, before) << second << ": it only shrinks";
            EXPECT_GT(left, before * 0.8) << second << ": by little at a time";
        }
        before = left;
    }
}

// While the window runs, a screen reader can read the counts, the whole path of
// the current file and the bar's name and value. (That it is told of each
// change, Qt does only while a reader listens: tests/a11y hears it.)
TEST(ProgressWindowReaderTest, CountsFileAndBarAreRead) {
    std::chrono::milliseconds now{1000};
    TransferSeam seam;
    seam.SetClock([&now] { return std::chrono::steady_clock::time_point(now); });
    TransferMeter meter(seam);
    ProgressWindow window(nullptr, QStringLiteral("复制"));
    window.show();
    QApplication::processEvents();
    const QString longPath =
        QStringLiteral("/数据/") + QString(200, u'长') + QStringLiteral("/b.txt");
    meter.Record(Counts(1, 5, 2 * kMiB, 10 * kMiB));
    window.Update(meter, longPath);

    auto reader = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    EXPECT_EQ(reader(window.CountLabel())->text(QAccessible::Name),
              QStringLiteral("已完成 1 / 5 个文件，2.0 / 10.0 MB"));
    // The label shows the path shortened; the reader is told all of it.
    EXPECT_NE(window.CurrentFileLabel()->text(), longPath);
    EXPECT_EQ(reader(window.CurrentFileLabel())->text(QAccessible::Name), longPath);
    QAccessibleInterface* bar = reader(window.Bar());
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("进度"));
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 200);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 1000);
}

} // namespace

// A request to end the program (SIGTERM at a logout) stops the work as "取消"
// does: the window's own cancel handler is called, once.
TEST(ProgressWindowEndTest, ARequestToEndStopsTheWorkAsCancelDoes) {
    QWidget owner;
    owner.show();
    ProgressWindow window(&owner, QStringLiteral("复制"));
    int cancels = 0;
    window.SetCancelHandler([&cancels] { ++cancels; });
    window.show();
    Platform_ns::CloseWindowsOver(&owner);
    EXPECT_TRUE(window.CancelRequested());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(owner.isVisible());
}
