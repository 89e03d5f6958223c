// The marks where they are read and written outside the views: the trip gathering over the one
// store (settled trips dropped, confirmed ones sure, the bar raised by wrong ones), an unsure
// trip as a question, and the promise row's verdicts with their undo.
#include "brief/signalpromisemarks.h"
#include "signals/signalmarks.h"
#include "trips/tripsignalmarks.h"
#include "trips/tripstore.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace mivel::test {
namespace {

const QDateTime kNow = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);

Trip trip(const QString &number, double score)
{
    Trip t;
    t.number = number;
    t.carrier = QStringLiteral("TAP");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.to = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    t.departs = kNow.addDays(10);
    t.source = QStringLiteral("Mail · Your booking");
    t.score = score;
    t.sender = QStringLiteral("bookings@flytap.com");
    return t;
}

QStringList numbers(const QList<Trip> &trips, Confidence confidence)
{
    QStringList out;
    for (const Trip &t : trips)
        if (t.confidence == confidence)
            out << t.number;
    return out;
}

TEST(TripMarksOverSignalMarks, SettledDroppedConfirmedSure)
{
    SignalMarks marks(std::nullopt);
    const SignalTripMarks tripMarks(marks);
    const QList<Trip> trips = {trip("TP1", 0.6), trip("TP2", 0.6), trip("TP3", 0.6), trip("TP4", 0.9)};
    marks.markConfirmed(SignalKind::Trip, trips[0].id(), QString());
    marks.markDone(SignalKind::Trip, trips[1].id(), QString());
    marks.record(SignalMarks::Mark{SignalKind::Trip, trips[3].id(), kNow, false, false, NotRight::NotReal, QString()});
    // A promise mark of the same key settles no trip.
    marks.markDone(SignalKind::Promise, trips[2].id(), QString());
    const QList<Trip> shown = TripGathering::screen(trips, &tripMarks, kNow);
    EXPECT_EQ(numbers(shown, Confidence::High), QStringList({"TP1"}));
    EXPECT_EQ(numbers(shown, Confidence::Medium), QStringList({"TP3"}));
}

TEST(TripMarksOverSignalMarks, ManyWrongRaiseTheBar)
{
    SignalMarks marks(std::nullopt);
    const SignalTripMarks tripMarks(marks);
    QStringList shownIds;
    for (int i = 0; i < 8; ++i)
        shownIds << QStringLiteral("shown%1").arg(i);
    marks.markShown(SignalKind::Trip, shownIds, kNow.addDays(-1));
    for (int i = 0; i < 2; ++i)
        marks.record(SignalMarks::Mark{SignalKind::Trip, shownIds[i], kNow, false, false, NotRight::WrongPerson, ""});
    const QList<Trip> shown = TripGathering::screen({trip("TP5", 0.8)}, &tripMarks, kNow);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].confidence, Confidence::Medium); // 0.8 is under the raised bar of 0.85
}

TEST(TripMaybe, AnUnsureTripAsAQuestion)
{
    Trip t = trip("TP 837", 0.6);
    const Maybe maybe = tripMaybe(t, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(maybe.kind, SignalKind::Trip);
    EXPECT_EQ(maybe.key, t.id());
    EXPECT_TRUE(maybe.id().startsWith("trip:"));
    EXPECT_EQ(maybe.question, "Is this your trip?");
    EXPECT_TRUE(maybe.text.startsWith(QString::fromUtf8("Flight to Lisbon · TAP · TP 837 · "))) << maybe.text.toStdString();
    EXPECT_EQ(maybe.evidence.source, t.source);
    EXPECT_EQ(maybe.place, "bookings@flytap.com");
    // A trip's own evidence is kept.
    t.evidence = Evidence{"Mail", "TP 837", "Your flight TP 837", "TAP", kNow};
    EXPECT_EQ(tripMaybe(t).evidence, *t.evidence);
}

TEST(PromiseMarksOverSignalMarks, VerdictsAreMarksAndUndoBringsBackTheOldOne)
{
    SignalMarks marks(std::nullopt);
    brief::SignalPromiseMarks promiseMarks(marks, [](const brief::Promise &p) { return p.text + "|" + p.to; });
    brief::Promise promise;
    promise.text = QStringLiteral("send the deck");
    promise.to = QStringLiteral("anna");
    promise.app = QStringLiteral("Slack");
    promise.source = QStringLiteral("Slack — #design");
    const QString key = QStringLiteral("send the deck|anna");

    marks.markConfirmed(SignalKind::Promise, key, QString());
    const auto confirmed = marks.latestMark(SignalKind::Promise, key);
    const auto undoDone = promiseMarks.setMarked(promise, false);
    auto mark = marks.latestMark(SignalKind::Promise, key);
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->done);
    EXPECT_EQ(mark->place, QString::fromUtf8("Slack|Slack — #design"));
    EXPECT_TRUE(marks.isPromiseSettled(key, key, QDateTime::currentDateTimeUtc()));
    undoDone();
    EXPECT_EQ(marks.latestMark(SignalKind::Promise, key), confirmed);
    EXPECT_FALSE(marks.isPromiseSettled(key, key, QDateTime::currentDateTimeUtc()));

    const auto undoNotNeeded = promiseMarks.setMarked(promise, true);
    mark = marks.latestMark(SignalKind::Promise, key);
    EXPECT_FALSE(mark->done);
    EXPECT_EQ(mark->reason, NotRight::AlreadyDone);
    // Not needed is no mistake of the finder and mutes nothing.
    EXPECT_FALSE(marks.isPlaceMuted(SignalKind::Promise, brief::SignalPromiseMarks::place(promise)));
    undoNotNeeded();
    EXPECT_EQ(marks.latestMark(SignalKind::Promise, key), confirmed);
}

} // namespace
} // namespace mivel::test
