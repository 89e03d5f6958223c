#include "app/futurewatch.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include "support/wait.h"

using namespace mivel;

TEST(WhenFinished, HandsTheResultToTheOwnersThread)
{
    QObject owner;
    QPromise<int> promise;
    std::optional<int> heard;
    QThread *heardOn = nullptr;
    whenFinished(&owner, promise.future(), [&](int value) {
        heard = value;
        heardOn = QThread::currentThread();
    });
    std::thread worker([&promise] {
        promise.start();
        promise.addResult(42);
        promise.finish();
    });
    worker.join();
    ASSERT_TRUE(test::waitUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, 42);
    EXPECT_EQ(heardOn, owner.thread());
    // The watcher goes with the delivery.
    ASSERT_TRUE(test::waitUntil([&] { return owner.findChildren<QFutureWatcherBase *>().size() == 0; }));
}

// Futures finishing on other threads while their owners go: nothing is heard, nothing is touched.
// Run many times, the finish and the destruction race each other.
TEST(WhenFinished, AnOwnerGoneBeforeTheFinishHearsNothing)
{
    std::atomic<int> heard = 0;
    for (int round = 0; round < 200; ++round) {
        auto owner = std::make_unique<QObject>();
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        whenFinished(owner.get(), promise->future(), [&heard](int) { ++heard; });
        std::thread worker([promise, round] {
            promise->addResult(round);
            promise->finish();
        });
        owner.reset();
        worker.join();
    }
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(heard.load(), 0);
}

TEST(WhenFinished, AFutureWithoutAResultCallsNothing)
{
    QObject owner;
    bool heard = false;
    bool finished = false;
    QPromise<int> promise;
    whenFinished(&owner, promise.future(), [&](int) { heard = true; });
    QObject::connect(owner.findChild<QFutureWatcherBase *>(), &QFutureWatcherBase::finished, [&] { finished = true; });
    promise.start();
    promise.future().cancel();
    promise.finish();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_FALSE(heard);
}
