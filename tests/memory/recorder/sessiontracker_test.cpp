#include "memory/sessiontracker.h"

#include "../memorytesting.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;
using Action = SessionAction;

namespace {

ActivitySnapshot window(const char *bundle, std::optional<QString> title, std::optional<QString> document = {},
                        std::optional<QString> url = {})
{
    return ActivitySnapshot{QString::fromLatin1(bundle), QString::fromLatin1(bundle), 100, title, document, url};
}

const QDateTime t0 = at("2025-03-14T09:00:00");

QDateTime plus(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

const ActivitySnapshot A = window("editor", QStringLiteral("Notes"));
const ActivitySnapshot B = window("browser", QStringLiteral("News"));
const ActivitySnapshot C = window("terminal", QStringLiteral("bash"));

// A tracker with A open since t0 (confirmed at t0 + 2 s).
SessionTracker openOnA()
{
    SessionTracker tracker;
    (void)tracker.step(A, t0, 0);
    EXPECT_EQ(tracker.step(A, plus(2), 0), (QList<Action>{Action::open(A, t0), Action::extend(plus(2))}));
    return tracker;
}

} // namespace

TEST(SessionTracker, ASessionOpensWhenItsWindowStaysForTheSettleTimeAndStartsWhenFirstSeen)
{
    SessionTracker tracker;
    EXPECT_TRUE(tracker.step(A, t0, 0).isEmpty());
    // An extra tick sooner than the settle time confirms nothing and keeps the first sighting.
    EXPECT_TRUE(tracker.step(A, plus(1), 0).isEmpty());
    EXPECT_EQ(tracker.candidate()->since, t0);
    EXPECT_FALSE(tracker.isSettled());
    EXPECT_EQ(tracker.step(A, plus(2), 0), (QList<Action>{Action::open(A, t0), Action::extend(plus(2))}));
    EXPECT_TRUE(tracker.isSettled());
}

TEST(SessionTracker, SwitchesGlancesAndInterruptions)
{
    {
        // A glance at B that doesn't last: A is extended, no close and no open.
        SessionTracker tracker = openOnA();
        EXPECT_TRUE(tracker.step(B, plus(10), 0).isEmpty());
        EXPECT_FALSE(tracker.isSettled());
        EXPECT_EQ(tracker.step(A, plus(12), 0), (QList<Action>{Action::extend(plus(12))}));
        EXPECT_FALSE(tracker.candidate());
    }
    {
        // B stays: A ends and B starts at the moment B was first seen.
        SessionTracker tracker = openOnA();
        (void)tracker.step(B, plus(10), 0);
        EXPECT_EQ(tracker.step(B, plus(12), 0),
                  (QList<Action>{Action::close(plus(10)), Action::open(B, plus(10)), Action::extend(plus(12))}));
    }
    {
        // B, then C: the candidate becomes C; A is neither extended nor closed meanwhile.
        SessionTracker tracker = openOnA();
        (void)tracker.step(B, plus(10), 0);
        EXPECT_TRUE(tracker.step(C, plus(12), 0).isEmpty());
        EXPECT_EQ(tracker.candidate()->snapshot, C);
        EXPECT_EQ(tracker.candidate()->since, plus(12));
    }
}

TEST(SessionTracker, WhatCountsAsTheSameSession)
{
    struct Case {
        const char *name;
        ActivitySnapshot a;
        ActivitySnapshot b;
        bool same;
    };
    const ActivitySnapshot doc = window("editor", QStringLiteral("Notes"), QStringLiteral("/home/u/a.txt"));
    ActivitySnapshot otherPid = A;
    otherPid.pid = 7;
    otherPid.app = QStringLiteral("Renamed");
    const Case cases[] = {
        {"a document learned later", A, doc, true},
        {"another document", doc, window("editor", QStringLiteral("Notes"), QStringLiteral("/home/u/b.txt")), false},
        {"another page", window("b", QStringLiteral("T"), {}, QStringLiteral("https://a")),
         window("b", QStringLiteral("T"), {}, QStringLiteral("https://b")), false},
        {"a page on one side only", window("b", QStringLiteral("T"), {}, QStringLiteral("https://a")),
         window("b", QStringLiteral("T")), true},
        {"another title", A, window("editor", QStringLiteral("Notes 2")), false},
        {"a title that goes away", A, window("editor", std::nullopt), false},
        {"another pid and name", A, otherPid, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.sameSession(c.b), c.same) << c.name;
        EXPECT_EQ(c.b.sameSession(c.a), c.same) << c.name << " (turned round)";
    }
}

TEST(SessionTracker, ADocumentLearnedLaterUpdatesTheOpenSessionOnce)
{
    SessionTracker tracker = openOnA();
    const ActivitySnapshot withDocument = window("editor", QStringLiteral("Notes"), QStringLiteral("/home/u/a.txt"));
    EXPECT_EQ(tracker.step(withDocument, plus(4), 0),
              (QList<Action>{Action::update(withDocument), Action::extend(plus(4))}));
    // Not reported again: nothing changes but the end.
    EXPECT_EQ(tracker.step(A, plus(6), 0), (QList<Action>{Action::extend(plus(6))}));
}

TEST(SessionTracker, IdleAndNothingToRecordEndTheSession)
{
    {
        // 119 s then 121 s without input: the close is at the previous step's time.
        SessionTracker tracker = openOnA();
        (void)tracker.step(A, plus(4), 119);
        EXPECT_EQ(tracker.step(A, plus(6), 121), (QList<Action>{Action::close(plus(4))}));
    }
    {
        // Steps were skipped meanwhile: the close is at the last input.
        SessionTracker tracker = openOnA();
        EXPECT_EQ(tracker.step(A, plus(300), 200), (QList<Action>{Action::close(plus(100))}));
    }
    {
        // Idle exactly at the limit counts as away.
        SessionTracker tracker = openOnA();
        EXPECT_EQ(tracker.step(A, plus(4), 120).size(), 1);
    }
    {
        // Nothing to record while the user is active: closed now, or when the pending switch began.
        SessionTracker tracker = openOnA();
        EXPECT_EQ(tracker.step(std::nullopt, plus(8), 0), (QList<Action>{Action::close(plus(8))}));
        SessionTracker switching = openOnA();
        (void)switching.step(B, plus(5), 0);
        EXPECT_EQ(switching.step(std::nullopt, plus(8), 0), (QList<Action>{Action::close(plus(5))}));
    }
    {
        // Nothing open: no actions, and a pending candidate is dropped.
        SessionTracker tracker;
        (void)tracker.step(A, t0, 0);
        EXPECT_TRUE(tracker.step(std::nullopt, plus(2), 0).isEmpty());
        EXPECT_FALSE(tracker.candidate());
    }
}

TEST(SessionTracker, AnInterruptClosesWhatIsOpenAndStartsAfresh)
{
    SessionTracker tracker = openOnA();
    (void)tracker.step(B, plus(5), 0);
    EXPECT_EQ(tracker.interrupt(plus(6)), (QList<Action>{Action::close(plus(6))}));
    EXPECT_FALSE(tracker.current());
    EXPECT_FALSE(tracker.candidate());
    EXPECT_TRUE(tracker.interrupt(plus(7)).isEmpty());
}
