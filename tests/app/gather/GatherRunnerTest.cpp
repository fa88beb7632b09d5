// The gathering's worker thread and the progress window over it: none for a
// quick gathering, the window after the delay of a copy for a long one, with
// the count of files looked at, and "取消" stopping the work.
#include "app/gather/GatherRunner.h"

#include "app/progress/ProgressWindow.h"
#include "app/progress/TransferSeam.h"
#include "app/transfer/TransferRunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using App_ns::GatherRunner;
using App_ns::ProgressWindow;
using App_ns::TransferSeam;

namespace {

using std::chrono::milliseconds;

class GatherRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        seam.SetClock(
            [this] { return std::chrono::steady_clock::time_point(milliseconds(now.load())); });
    }

    // The progress window shown over owner, if any.
    ProgressWindow* Window() { return owner.findChild<ProgressWindow*>(); }

    QWidget owner;
    TransferSeam seam;
    std::atomic<long long> now{0};
    std::atomic<std::size_t> examined{0};
    std::atomic<bool> stop{false};
};

TEST_F(GatherRunnerTest, AQuickGatheringShowsNoWindow) {
    bool ran = false;
    EXPECT_TRUE(GatherRunner::Run(
        &owner, QStringLiteral("t"), QStringLiteral("/f"), [&] { ran = true; }, nullptr, stop,
        seam));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(seam.ProgressShown());
}

TEST_F(GatherRunnerTest, ALongGatheringShowsTheCountAndStopsOnCancel) {
    QString countShown;
    bool finished = GatherRunner::Run(
        &owner, QStringLiteral("添加有改动的文件"), QStringLiteral("/data"),
        [&] {
            examined = 1234;
            // Just before the delay: still no window.
            now = (App_ns::TransferRunner::kProgressDelay - milliseconds(1)).count();
            const int ticks = seam.Ticks();
            while (seam.Ticks() < ticks + 2)
                std::this_thread::sleep_for(milliseconds(5));
            EXPECT_FALSE(seam.ProgressShown());
            now = App_ns::TransferRunner::kProgressDelay.count();
            while (!seam.ProgressShown() || seam.Ticks() < ticks + 5)
                std::this_thread::sleep_for(milliseconds(5));
            // The window is the UI thread's: it is read and clicked there.
            QMetaObject::invokeMethod(
                &owner,
                [&] {
                    countShown = Window()->CountLabel()->text();
                    Window()->CancelButton()->click();
                },
                Qt::BlockingQueuedConnection);
            while (!stop)
                std::this_thread::sleep_for(milliseconds(5));
        },
        [&] { return examined.load(); }, stop, seam);
    EXPECT_FALSE(finished) << "cancelled";
    EXPECT_EQ(countShown, QStringLiteral("已查看 1234 个文件"));
    EXPECT_FALSE(seam.ProgressShown()) << "the window goes with the work";
}

TEST_F(GatherRunnerTest, WhatTheWorkThrowsIsThrownToTheCaller) {
    EXPECT_THROW(GatherRunner::Run(
                     &owner, QStringLiteral("t"), QStringLiteral("/f"),
                     [] { throw std::runtime_error("no"); }, nullptr, stop, seam),
                 std::runtime_error);
}

} // namespace
