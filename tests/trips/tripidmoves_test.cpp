// A trip whose id changes (a later booking mail moves the flight to another day, or a trip still
// known by its departure's UTC day) keeps what the notice queue told or holds about it: the
// reminders of the trip under its new id are neither told again nor left behind under the old
// one. Over a real settings store in a temporary folder, in Rome's time zone.

#include "app/settingsstore.h"
#include "proactive/notices.h"
#include "trips/checkinreminder.h"
#include "trips/tripautopilot.h"
#include "trips/tripsmail.h"
#include "trips/tripstore.h"

#include "tripstestsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace mivel::test {
namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

QDateTime rome(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

Trip booked(const char *departs)
{
    Trip t = flight(QStringLiteral("LH 1862"), departs, QStringLiteral("MUC"), QStringLiteral("Munich"));
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.confirmation = QStringLiteral("QX7TRP");
    t.source = QStringLiteral("Mail · Your flight");
    t.score = 0.9;
    t.confidence = Confidence::High;
    return t;
}

// The reminders of `trip` at `now` the queue takes, by key.
QStringList posted(Notices &queue, const Trip &trip, const QDateTime &now)
{
    QStringList keys;
    for (const TripAutopilot::Reminder &r : TripAutopilot::dueReminders({trip}, now, {})) {
        if (!r.key.startsWith(QLatin1String("checkin|")) && !r.key.startsWith(QLatin1String("pack|")))
            continue;
        Notice n;
        n.key = r.key;
        n.kind = Notice::Kind::Travel;
        n.title = r.title;
        n.body = r.body;
        n.urgent = r.urgent;
        n.validUntil = r.validUntil;
        if (queue.post(n, now))
            keys << r.key;
    }
    queue.deliver(now);
    return keys;
}

class TripIdMoves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRome);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        queue = std::make_unique<Notices>(*settings, [this](const Notice &n, const Notices::Shown &shown) {
            sent << n.key;
            shown(true);
        });
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Notices> queue;
    QStringList sent;
};

TEST_F(TripIdMoves, AMovedBookingsRemindersAreNotToldAgainUnderItsNewId)
{
    const Trip first = booked("2027-03-10T09:00:00Z");
    // the evening before: check-in is open and it is time to pack
    const QStringList told = posted(*queue, first, rome("2027-03-09T19:00:00"));
    ASSERT_EQ(told.size(), 2) << told.join(' ').toStdString();
    ASSERT_EQ(sent.size(), 2);

    // a later mail moves the flight a day on: the store tells which id gave way
    Trip moved = first;
    moved.departs = utc("2027-03-11T09:00:00Z");
    moved.seen = utc("2027-03-05T00:00:00Z");
    Trip stored = first;
    stored.seen = utc("2027-03-01T00:00:00Z");
    QList<Trip> list{stored};
    QStringList from;
    ASSERT_TRUE(TripStore::add(list, moved, rome("2027-03-06T10:00:00"), &from));
    ASSERT_NE(moved.id(), first.id());
    EXPECT_EQ(from, QStringList{first.id()});

    queue->moveKeys(first.id(), moved.id());
    sent.clear();
    EXPECT_EQ(posted(*queue, moved, rome("2027-03-10T19:00:00")), QStringList{});
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    EXPECT_TRUE(queue->told(QStringLiteral("pack|") + moved.id()));
    // the old keys stay told
    EXPECT_TRUE(queue->told(QStringLiteral("pack|") + first.id()));
}

// A trip still known by its departure's UTC day: what waits under that id is the trip's and
// goes out once, under the trip's id.
TEST_F(TripIdMoves, AHeldNoticeOfTheFormerIdFollowsTheTripAndGoesOutOnce)
{
    // 00:30 in Rome on the 11th, still the 10th in UTC
    const Trip trip = booked("2027-03-10T23:30:00Z");
    ASSERT_TRUE(trip.formerId());
    const QDateTime night = rome("2027-03-09T23:30:00");
    Notice held;
    held.key = QStringLiteral("pack|") + *trip.formerId();
    held.kind = Notice::Kind::Travel;
    ASSERT_TRUE(queue->post(held, night));
    queue->deliver(night); // waits for the morning
    ASSERT_EQ(queue->pending().size(), 1);

    queue->moveKeys(*trip.formerId(), trip.id(), Notices::Waiting::Move);
    ASSERT_EQ(queue->pending().size(), 1);
    EXPECT_EQ(queue->pending()[0].key, QStringLiteral("pack|") + trip.id());
    // the pass after the move finds it waiting already
    Notice again = held;
    again.key = QStringLiteral("pack|") + trip.id();
    EXPECT_FALSE(queue->post(again, night.addSecs(600)));
    queue->deliver(rome("2027-03-10T09:00:00"));
    EXPECT_EQ(sent, QStringList{QStringLiteral("pack|") + trip.id()});
}

// A booking moved to another day: what waited speaks of the old day and is taken back; the
// reminder of the new day goes out once.
TEST_F(TripIdMoves, AHeldNoticeOfAMovedBookingIsTakenBackForTheNewOne)
{
    const Trip first = booked("2027-03-10T09:00:00Z");
    const QDateTime night = rome("2027-03-09T23:30:00");
    posted(*queue, first, night);
    ASSERT_FALSE(queue->pending().isEmpty());
    Trip moved = first;
    moved.departs = utc("2027-03-10T17:00:00Z"); // moved within Rome's day: same id
    ASSERT_EQ(moved.id(), first.id());
    moved.departs = utc("2027-03-11T09:00:00Z");

    queue->moveKeys(first.id(), moved.id(), Notices::Waiting::Drop);
    EXPECT_TRUE(queue->pending().isEmpty());
    sent.clear();
    // the evening before the new day
    EXPECT_EQ(posted(*queue, moved, rome("2027-03-10T19:00:00")).count(QStringLiteral("pack|") + moved.id()), 1);
    EXPECT_EQ(sent.count(QStringLiteral("pack|") + moved.id()), 1) << sent.join(' ').toStdString();
    EXPECT_EQ(sent.count(QStringLiteral("pack|") + first.id()), 0);
}

TEST_F(TripIdMoves, OnlyKeysEndingInTheWholeOldIdMove)
{
    Notice a;
    a.key = QStringLiteral("pack|flight-LH1862-20522");
    Notice b;
    b.key = QStringLiteral("pack|flight-XLH1862-20522"); // another id that merely ends the same
    Notice c;
    c.key = QStringLiteral("pack|flight-LH1862-20523"); // the new id queued already
    const QDateTime now = rome("2027-03-09T23:30:00");
    ASSERT_TRUE(queue->post(a, now) && queue->post(b, now) && queue->post(c, now));
    queue->deliver(now); // held over the night
    queue->moveKeys(QStringLiteral("flight-LH1862-20522"), QStringLiteral("flight-LH1862-20523"));
    QStringList held;
    for (const Notice &n : queue->pending())
        held << n.key;
    EXPECT_EQ(held, (QStringList{QStringLiteral("pack|flight-XLH1862-20522"), QStringLiteral("pack|flight-LH1862-20523")}));
    queue->moveKeys(QString(), QStringLiteral("x"));
    EXPECT_EQ(queue->pending().size(), 2);
}

TEST(TripIdMovesFromMail, AMailThatMovesABookingTellsTheOldIdAndTheTripOnce)
{
    const auto reading = [](const char *departs) {
        MailSense::Leg leg;
        leg.mode = QStringLiteral("flight");
        leg.number = QStringLiteral("LH 1862");
        leg.fromCode = QStringLiteral("FCO");
        leg.toCode = QStringLiteral("MUC");
        leg.departs = QString::fromLatin1(departs);
        MailSense::Reading r;
        r.kind = QStringLiteral("booking");
        r.legs = QList<MailSense::Leg>{leg};
        r.reference = QStringLiteral("QX7TRP");
        r.from = QStringLiteral("lufthansa.com");
        return r;
    };
    const auto mail = [](const char *received) {
        MailItem m;
        m.header.sender = QStringLiteral("booking@lufthansa.com");
        m.header.subject = QStringLiteral("Your booking QX7TRP");
        m.header.received = utc(received);
        m.subject = m.header.subject;
        return m;
    };
    TripStore store(std::nullopt);
    QList<std::pair<QString, QString>> told;
    TripsFromMail into;
    into.trips = &store;
    into.moved = [&told](const QString &from, const Trip &to) { told << std::pair{from, to.id()}; };
    const QDateTime now = utc("2027-03-02T09:00:00Z");
    ASSERT_TRUE(addFromMail(reading("2027-03-10T10:00"), mail("2027-03-01T08:00:00Z"), now, into, QStringLiteral("Mail · a")));
    EXPECT_TRUE(told.isEmpty());
    const QString before = store.store.value().value(0).id();
    ASSERT_TRUE(addFromMail(reading("2027-03-11T10:00"), mail("2027-03-02T08:00:00Z"), now, into, QStringLiteral("Mail · b")));
    ASSERT_EQ(store.store.value().size(), 1);
    const QString after = store.store.value().value(0).id();
    ASSERT_NE(before, after);
    EXPECT_EQ(told, (QList<std::pair<QString, QString>>{{before, after}}));
    // read again: nothing moves
    addFromMail(reading("2027-03-11T10:00"), mail("2027-03-02T08:00:00Z"), now, into, QStringLiteral("Mail · b"));
    EXPECT_EQ(told.size(), 1);
}

} // namespace
} // namespace mivel::test
