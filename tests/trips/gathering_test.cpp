#include "app/environment.h"
#include "trips/tripslog.h"
#include "trips/tripstore.h"
#include "trips/tripstestsupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>

using namespace mivel;
using mivel::test::flight;
using mivel::test::utc;

namespace {

const QDateTime kNow = utc("2026-03-14T12:00:00Z");

Trip sourced(Trip t, const char *source, double score)
{
    t.source = QString::fromUtf8(source);
    t.score = score;
    return t;
}

class Marks final : public TripMarks
{
public:
    QSet<QString> settled;
    QSet<QString> confirmed;
    double bar = 0.75;
    bool isSettled(const QString &id) const override { return settled.contains(id); }
    bool isConfirmed(const QString &id) const override { return confirmed.contains(id); }
    double confidenceBar(const QDateTime &) const override { return bar; }
};

struct Gathered {
    TripStore mail{std::nullopt};
    QList<Trip> calendar;
    int calendarReads = 0;
    std::shared_ptr<Marks> marks = std::make_shared<Marks>();
    std::unique_ptr<TripGathering> gathering;
    Gathered()
    {
        TripGathering::Sources s;
        s.calendar = [this](const QDateTime &, int) {
            ++calendarReads;
            return calendar;
        };
        s.mail = &mail;
        s.marks = marks;
        s.log = false;
        gathering = std::make_unique<TripGathering>(std::move(s));
    }
};

TEST(TripGathering, TwinsMergeAcrossSpellingsAndStayApartOtherwise)
{
    struct Case {
        const char *name;
        Trip a;
        Trip b;
        int count;
    };
    Trip trainLH = flight("LH 1234", "2026-03-15T09:00:00Z");
    trainLH.kind = Trip::Kind::Train;
    const Case cases[] = {
        {"LH1234 and LH 1234", flight("LH1234", "2026-03-15T09:00:00Z"), flight("LH 1234", "2026-03-15T09:30:00Z"), 1},
        {"other number", flight("LH 1234", "2026-03-15T09:00:00Z"), flight("LH 1235", "2026-03-15T09:00:00Z"), 2},
        {"no number, one destination", flight("", "2026-03-15T09:00:00Z", {}, QStringLiteral("Paris")),
         flight("", "2026-03-15T11:00:00Z"), 1},
        {"seven hours apart", flight("", "2026-03-15T09:00:00Z", {}, QStringLiteral("Paris")),
         flight("", "2026-03-15T16:00:00Z"), 2},
        {"flight and train", flight("LH 1234", "2026-03-15T09:00:00Z"), trainLH, 2},
    };
    for (const Case &c : cases) {
        const QList<Trip> merged = TripGathering::mergeTwins({sourced(c.a, "Calendar", 1.0), sourced(c.b, "Mail · x", 0.8)});
        EXPECT_EQ(merged.size(), c.count) << c.name;
        if (c.count == 1) {
            EXPECT_EQ(merged[0].source, QStringLiteral("Calendar · Mail · x")) << c.name;
        }
    }
}

TEST(TripGathering, WindowScreenAndConfidence)
{
    Gathered g;
    const auto at = [](qint64 hours) { return kNow.addSecs(hours * 3600); };
    Trip departed11 = sourced(flight("AA 1", "2026-03-14T01:00:00Z"), "Mail · a", 0.8);
    departed11.arrives = at(5);
    Trip departed13 = sourced(flight("AA 2", "2026-03-13T23:00:00Z"), "Mail · a", 0.8);
    departed13.arrives = at(5);
    Trip arrived30 = sourced(flight("AA 3", "2026-03-14T08:00:00Z"), "Mail · a", 0.8);
    arrived30.arrives = kNow.addSecs(-1800);
    Trip arrived61 = sourced(flight("AA 4", "2026-03-14T08:00:00Z"), "Mail · a", 0.8);
    arrived61.arrives = kNow.addSecs(-3660);
    const Trip low = sourced(flight("AA 5", "2026-03-16T08:00:00Z"), "Mail · a", 0.44);
    const Trip edge = sourced(flight("AA 6", "2026-03-16T08:00:00Z"), "Mail · a", 0.45);
    const Trip sure = sourced(flight("AA 7", "2026-03-16T08:00:00Z"), "Mail · a", 0.8);
    const Trip confirmed = sourced(flight("AA 8", "2026-03-16T08:00:00Z"), "Mail · a", 0.5);
    const Trip dismissed = sourced(flight("AA 9", "2026-03-16T08:00:00Z"), "Mail · a", 0.9);
    const Trip far = sourced(flight("AA 10", "2026-05-16T08:00:00Z"), "Mail · a", 0.9);
    g.mail.store.setValue({departed11, departed13, arrived30, arrived61, low, edge, sure, confirmed, dismissed, far});
    g.marks->confirmed.insert(confirmed.id());
    g.marks->settled.insert(dismissed.id());
    const QList<Trip> shown = g.gathering->upcomingHere(kNow, 60, true);
    QStringList numbers;
    for (const Trip &t : shown)
        numbers << t.number + u'=' + confidenceWord(t.confidence);
    EXPECT_EQ(numbers.join(u' ').toStdString(), "AA 1=high AA 3=high AA 6=medium AA 7=high AA 8=high");
    g.marks->bar = 0.85;
    const QList<Trip> stricter = g.gathering->upcomingHere(kNow, 60, true);
    EXPECT_EQ(stricter[3].confidence, Confidence::Medium); // 0.8 under a bar of 0.85
}

// The cache is kept per window length: a short window asked first never answers a longer one.
TEST(TripGathering, CacheIsKeptPerWindowForTenMinutes)
{
    Gathered g;
    g.calendar = {sourced(flight("LH 1", "2026-03-16T08:00:00Z"), "Calendar", 1.0),
                  sourced(flight("LH 2", "2026-04-20T08:00:00Z"), "Calendar", 1.0)};
    EXPECT_EQ(g.gathering->upcomingHere(kNow, 7, false).size(), 1);
    EXPECT_EQ(g.gathering->upcomingHere(kNow.addSecs(60), 60, false).size(), 2);
    EXPECT_EQ(g.calendarReads, 2);
    EXPECT_EQ(g.gathering->upcomingHere(kNow.addSecs(599), 7, false).size(), 1);
    EXPECT_EQ(g.calendarReads, 2);
    (void)g.gathering->upcomingHere(kNow.addSecs(600), 7, false);
    EXPECT_EQ(g.calendarReads, 3);
    (void)g.gathering->upcomingHere(kNow.addSecs(601), 7, true);
    EXPECT_EQ(g.calendarReads, 4);
    g.gathering->emptyCache();
    (void)g.gathering->upcomingHere(kNow.addSecs(602), 7, false);
    EXPECT_EQ(g.calendarReads, 5);
}

// The trips that have left within the days asked, however long ago, for the life record: the
// calendar read from the window's start, the stores whole, the user's marks applied.
TEST(TripGathering, DepartedTripsReachBackOverTheWholeWindow)
{
    Gathered g;
    QDateTime calendarFrom;
    int calendarDays = 0;
    TripGathering::Sources s;
    s.calendar = [&](const QDateTime &from, int days) {
        calendarFrom = from;
        calendarDays = days;
        return QList<Trip>{sourced(flight("LH 9", "2025-03-01T08:00:00Z"), "Calendar", 1.0)};
    };
    s.mail = &g.mail;
    s.marks = g.marks;
    s.log = false;
    TripGathering gathering(std::move(s));
    Trip threeDaysAgo = sourced(flight("AZ 1", "2026-03-11T10:00:00Z"), "Mail · a", 0.9);
    threeDaysAgo.arrives = utc("2026-03-12T06:00:00Z");
    const Trip inTheAir = sourced(flight("AZ 2", "2026-03-14T02:00:00Z"), "Mail · a", 0.9);
    const Trip tooOld = sourced(flight("AZ 3", "2025-02-01T10:00:00Z"), "Mail · a", 0.9);
    const Trip notYet = sourced(flight("AZ 4", "2026-03-15T10:00:00Z"), "Mail · a", 0.9);
    const Trip dismissed = sourced(flight("AZ 5", "2026-03-01T10:00:00Z"), "Mail · a", 0.9);
    g.mail.store.setValue({notYet, inTheAir, threeDaysAgo, tooOld, dismissed});
    g.marks->settled.insert(dismissed.id());
    const QList<Trip> departed = gathering.departedWithin(kNow, 400);
    QStringList numbers;
    for (const Trip &t : departed)
        numbers << t.number;
    EXPECT_EQ(numbers, (QStringList{"LH 9", "AZ 1", "AZ 2"}));
    EXPECT_EQ(calendarFrom, kNow.addDays(-400));
    EXPECT_GE(calendarDays, 400);
    EXPECT_EQ(departed.at(1).arrives, threeDaysAgo.arrives);
}

TEST(TripGathering, RunsOffTheCallingThreadAndNothingInATestRun)
{
    Gathered g;
    QThread *gatheredOn = nullptr;
    TripGathering::Sources s;
    s.calendar = [&](const QDateTime &, int) {
        gatheredOn = QThread::currentThread();
        return QList<Trip>{sourced(flight("LH 1", "2026-03-16T08:00:00Z"), "Calendar", 1.0)};
    };
    s.log = false;
    TripGathering gathering(s);
    const QList<Trip> trips = QCoro::waitFor(gathering.upcoming(kNow, 60, false));
    EXPECT_EQ(trips.size(), 1);
    EXPECT_NE(gatheredOn, QThread::currentThread());
    s.testRun = true;
    TripGathering quiet(s);
    gatheredOn = nullptr;
    EXPECT_TRUE(QCoro::waitFor(quiet.upcoming(kNow, 60, false)).isEmpty());
    EXPECT_EQ(gatheredOn, nullptr);
}

TEST(TripsLog, FirstWriteClearsOldLogsThenAppendsOwnerOnly)
{
    const QString file = tripsLogFile();
    QDir().mkpath(QFileInfo(file).path());
    for (const QString &name : {file, QFileInfo(file).path() + QStringLiteral("/trips.old.log")}) {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("Mail · Your booking to Rome\n");
    }
    TripGathering::Sources s;
    TripGathering gathering(s); // logs, no sources
    (void)gathering.gather(kNow, 60);
    tripsLog(QStringLiteral("one\ntwo\nthree"));
    flushTripsLog();
    QFile log(file);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("Rome")));
    EXPECT_FALSE(QFile::exists(QFileInfo(file).path() + QStringLiteral("/trips.old.log")));
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  trips: calendar 0 · mail 0 · files 0")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  one")));
    EXPECT_EQ(lines[2], QStringLiteral("two"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
}

TEST(TripsLog, LinesSayWhatWasShownWithoutSubjects)
{
    Trip kept = sourced(flight("LH 1", "2026-03-16T08:00:00Z", QStringLiteral("FCO"), QStringLiteral("Rome")),
                        "Mail · Your booking to Rome", 0.8);
    kept.from.city = QStringLiteral("Berlin");
    kept.confidence = Confidence::High;
    Trip left = sourced(flight("LH 2", "2026-03-16T09:00:00Z"), "Calendar · Mail · x", 0.3);
    const QString message = TripGathering::logMessage(1, 1, 0, {kept, left}, {kept});
    const QStringList lines = message.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("trips: calendar 1 · mail 1 · files 0"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("    Flight to Rome LH 1 · ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" · high · Mail"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" · left out · Calendar")));
}

TEST(TripStore, RebookingReplacesAnOlderVersionOnly)
{
    Trip first = sourced(flight("LH 1", "2026-03-16T08:00:00Z", QStringLiteral("FCO")), "Mail · a", 0.8);
    first.confirmation = QStringLiteral("ABC");
    first.seen = utc("2026-03-01T00:00:00Z");
    Trip moved = first;
    moved.departs = utc("2026-03-18T08:00:00Z");
    moved.seen = utc("2026-03-05T00:00:00Z");
    QList<Trip> list{first};
    TripStore::add(list, moved, kNow);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].departs, moved.departs);
    // An older mail about the booking read late changes nothing.
    TripStore::add(list, first, kNow);
    EXPECT_EQ(list, QList<Trip>{moved});
    // Ended more than two days ago: dropped.
    Trip old = sourced(flight("LH 9", "2026-03-11T08:00:00Z"), "Mail · a", 0.8);
    list << old;
    TripStore::add(list, moved, kNow);
    EXPECT_EQ(list.size(), 1);
}

} // namespace

namespace {

// The calendar's many bookings go in at once; the result must be add() of each in turn.
TEST(TripStore, AddAllIsAddOfEachInTurn)
{
    quint32 seed = 7;
    const auto next = [&](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 40; ++round) {
        QList<Trip> start;
        QList<Trip> incoming;
        for (int i = 0; i < 30; ++i) {
            Trip t;
            t.kind = next(5) == 0 ? Trip::Kind::Train : Trip::Kind::Flight;
            t.number = next(4) == 0 ? QString() : QStringLiteral("LH%1%2").arg(next(2) ? " " : "").arg(next(6));
            t.from.code = QStringLiteral("FRA");
            t.to.code = next(2) ? QStringLiteral("JFK") : QStringLiteral("FCO");
            t.departs = kNow.addSecs(qint64(next(8)) * 40000 - 250000);
            if (next(3) == 0)
                t.arrives = t.departs.addSecs(qint64(next(3)) * 3600);
            t.confirmation = next(2) ? QStringLiteral("C%1").arg(next(3)) : QString();
            if (next(2))
                t.seen = kNow.addSecs(-qint64(next(5)) * 86400);
            t.source = next(2) ? QStringLiteral("Calendar") : QStringLiteral("Mail · %1").arg(next(2));
            t.score = 0.4 + 0.1 * next(6);
            (next(3) == 0 ? start : incoming) << t;
        }
        QList<Trip> oneByOne = start;
        for (const Trip &t : std::as_const(incoming))
            TripStore::add(oneByOne, t, kNow);
        QList<Trip> atOnce = start;
        TripStore::addAll(atOnce, incoming, kNow);
        ASSERT_EQ(atOnce, oneByOne) << "round " << round;
    }
}

} // namespace

#include "trips/tripfindings.h"

namespace {

// The memory tools' trips tool reads the gathering: kinds, places and the shown confidence
// carried over, gathered afresh when asked.
TEST(GatheredTrips, TheTripsToolReadsTheGathering)
{
    Gathered g;
    Trip train = sourced(flight("ICE 5", "2026-03-16T08:00:00Z", QStringLiteral("ZRH"), QStringLiteral("Zurich")),
                         "Calendar", 1.0);
    train.kind = Trip::Kind::Train;
    const Trip unsure = sourced(flight("AZ 7", "2026-03-17T08:00:00Z"), "Mail · x", 0.6);
    g.calendar = {train, unsure};
    bool reads = false;
    GatheredTrips source(*g.gathering, [&] { return reads; });
    const QList<TripFinding> found = QCoro::waitFor(source.upcoming(kNow, 60, TripSource::Freshness::Cached));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].kind, TripFinding::Kind::Train);
    EXPECT_EQ(found[0].to.city, QStringLiteral("Zurich"));
    EXPECT_EQ(found[0].confidence, FindingConfidence::High);
    EXPECT_EQ(found[1].confidence, FindingConfidence::Medium);
    g.calendar.clear();
    EXPECT_EQ(QCoro::waitFor(source.upcoming(kNow, 60, TripSource::Freshness::Cached)).size(), 2);
    EXPECT_TRUE(QCoro::waitFor(source.upcoming(kNow, 60, TripSource::Freshness::Fresh)).isEmpty());
    EXPECT_FALSE(source.readsBookingMail());
    reads = true;
    EXPECT_TRUE(source.readsBookingMail());
}

} // namespace

TEST(TripGathering, AFlightTakesItsBoardingPassSeatOnItsAirportsDay)
{
    // 00:30 on 15 March in Berlin is 23:30 on the 14th in UTC: the pass's day is Berlin's
    Trip early = flight("LH 1234", "2026-03-14T23:30:00Z", "FCO", "Rome");
    early.from = {"BER", "Berlin"};
    early.seat = "30C"; // the booking's seat gives way to the pass's
    Trip other = flight("LH 99", "2026-03-15T09:00:00Z", "FCO", "Rome");
    other.from = {"BER", "Berlin"};
    Trip unknown = flight("XY 7", "2026-03-15T22:30:00Z");
    unknown.from = {"QQQ", ""};
    QList<Trip> trips{early, other, unknown};
    const QList<PassSeat> seats{{"LH1234", QDate(2026, 3, 15), "12A"},
                                {"LH99", QDate(2026, 3, 16), "1A"},   // another day: not this flight
                                {"XY7", QDate(2026, 3, 16), "4F"}};   // an unknown airport: the given zone
    TripGathering::takePassSeats(trips, seats, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(trips[0].seat, QStringLiteral("12A"));
    EXPECT_EQ(trips[1].seat, QString());
    EXPECT_EQ(trips[2].seat, QStringLiteral("4F"));

    // the gathering hands the seats to the trips it shows
    TripGathering::Sources s;
    s.calendar = [&](const QDateTime &, int) { return QList<Trip>{sourced(early, "Calendar", 1.0)}; };
    s.passSeats = [] { return QList<PassSeat>{{"LH1234", QDate(2026, 3, 15), "12A"}}; };
    s.log = false;
    TripGathering gathering(s);
    const QList<Trip> shown = QCoro::waitFor(gathering.upcoming(kNow, 60, false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].seat, QStringLiteral("12A"));
}

// The worker reads the gathering's sources and cache: it is waited for before they go, by the
// area's shut-down (waitForWork) and by the gathering's own end.
TEST(TripGathering, ItsWorkerIsWaitedForAtTheShutDownAndAtItsEnd)
{
    for (const bool shutDownFirst : {true, false}) {
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        TripGathering::Sources s;
        s.calendar = [&](const QDateTime &, int) {
            while (!release)
                QThread::msleep(5);
            QThread::msleep(50);
            finished = true;
            return QList<Trip>{sourced(flight("LH 1", "2026-03-16T08:00:00Z"), "Calendar", 1.0)};
        };
        s.log = false;
        auto gathering = std::make_unique<TripGathering>(s);
        auto task = gathering->upcoming(kNow, 60, false);
        release = true;
        if (shutDownFirst)
            gathering->waitForWork();
        else
            gathering.reset();
        EXPECT_TRUE(finished) << shutDownFirst;
        // the waiting frame reads nothing of the gathering once the worker answered
        EXPECT_EQ(QCoro::waitFor(std::move(task)).size(), 1);
    }
}
