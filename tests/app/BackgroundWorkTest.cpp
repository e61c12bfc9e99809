/*
 * Checks the life of a background run: starting, replacing, cancelling, failing and being
 * destroyed while still busy. A run does its work on a thread of its own and returns a function,
 * which is then called on the window's thread through the event loop. Stopping is cooperative: the
 * progress hook returns false and the work throws to leave. That is why the tests tell a run that
 * no longer counts, by Running(), from a thread that has really ended, by Threads().
 */
#include "app/TBackgroundWork.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Work that reports progress until it is told to stop.
TBackgroundWork::Work Endless(std::atomic<int>& reports) {
    // The loop has no normal exit; it ends only by the exception once the hook returns false. The
    // counter is captured by reference and must outlive the thread.
    return [&reports](const quarvel::ProgressHook& progress) -> std::function<void()> {
        for (;;) {
            ++reports;
            if (!progress(0.5))
                throw quarvel::MergeCancelledError();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
}

// The first run is replaced while it loops, the second straight after its start, so just the third
// may deliver.
TEST(BackgroundWork, DeliversTheNewestRunOnlyAndOnTheWindowsThread) {
    TBackgroundWork work;
    std::atomic<int> reports{0};
    work.Start(Endless(reports), [](const std::string&) {});
    int delivered = 0;
    std::thread::id deliveredOn;
    work.Start(
        [](const quarvel::ProgressHook&) -> std::function<void()> { return [] {}; }, [](const std::string&) {});
    work.Start(
        [&delivered, &deliveredOn](const quarvel::ProgressHook&) -> std::function<void()> {
            return [&delivered, &deliveredOn] {
                ++delivered;
                deliveredOn = std::this_thread::get_id();
            };
        },
        [](const std::string&) {});
    // Waiting for the threads rather than for Running() gives the replaced runs time to end too,
    // so a stray delivery from them would be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.Threads() == 0; }, 10000));
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_FALSE(work.Running());
}

TEST(BackgroundWork, CancelStopsTheRunAtItsNextReportAndDeliversNothing) {
    TBackgroundWork work;
    std::atomic<int> reports{0};
    bool failed = false;
    work.Start(Endless(reports), [&failed](const std::string&) { failed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 3; }, 10000));
    EXPECT_TRUE(work.Running());
    EXPECT_DOUBLE_EQ(work.Progress(), 0.5);
    work.Cancel();
    // Cancelling takes effect at once for the caller, while the thread may still be on its way to
    // its next report.
    EXPECT_FALSE(work.Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.Threads() == 0; }, 10000));
    // The cancel exception is how the work stops, not an error, so it must not reach the failure
    // callback.
    EXPECT_FALSE(failed);
}

TEST(BackgroundWork, AFailureIsReportedWithItsMessage) {
    TBackgroundWork work;
    std::string message;
    // The exception is thrown on the worker thread; its text has to cross to the callback given
    // here.
    work.Start([](const quarvel::ProgressHook&) -> std::function<void()> { throw quarvel::MergePlanError("No plan."); },
               [&message](const std::string& text) { message = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !work.Running(); }, 10000));
    EXPECT_EQ(message, "No plan.");
}

TEST(BackgroundWork, DestroyingItWaitsForACancelledRun) {
    std::atomic<int> reports{0};
    {
        TBackgroundWork work;
        work.Start(Endless(reports), [](const std::string&) {});
        // Makes sure that the destructor meets a run already in its loop, not one yet to start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 0; }, 10000));
    }
    // The count is frozen only if the thread is gone: a live one would add a report about every
    // millisecond.
    const int after = reports;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reports, after);  // the thread has ended with its owner
}

// Work that does not look at its hook: closing must not wait for it.
TEST(BackgroundWork, DestroyingItAbandonsARunThatDoesNotStopInTime) {
    // Shared ownership, because the thread outlives both the work object and the block it was
    // started in.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    {
        TBackgroundWork work;
        work.Start(
            [release, ended, delivered](const quarvel::ProgressHook&) -> std::function<void()> {
                while (!*release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                *ended = true;
                return [delivered] { *delivered = true; };
            },
            [](const std::string&) {});
        // Started last in the block, so the time measured is that of the destructor.
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 1000);
    // The work is still held by `release`, so the destructor must have returned without it.
    EXPECT_FALSE(*ended);
    *release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended->load(); }, 10000));
    // Gives a late delivery the chance to come through the event loop before the check that none
    // did.
    QTest::qWait(20);
    EXPECT_FALSE(*delivered);
}

}  // namespace
