// The trips page's model over a clock the test sets and trips it hands over, the pass outline,
// and the page itself loaded in Qt Quick.

#include "brief/promiselist.h"
#include "signals/signalmarks.h"
#include "signals/signalviews.h"
#include "trips/passshape.h"
#include "trips/qml/triplook.h"
#include "trips/tripsignalmarks.h"
#include "trips/tripspage.h"
#include "trips/tripprep.h"
#include "trips/tripviews.h"

#include "app/settingsstore.h"

#include "support/filesizelimit.h"
#include "support/wait.h"
#include "support/zone.h"
#include "tripstestsupport.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QColor>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace mivel::test {
namespace {

struct PageRig {
    QDateTime now = utc("2027-03-01T09:00:00Z");
    QList<QUrl> opened;
    std::unique_ptr<TripsPage> page;

    explicit PageRig(std::function<QCoro::Task<QList<Trip>>(QDateTime)> trips = {})
    {
        TripsPage::Services services;
        services.trips = std::move(trips);
        services.clock = [this] { return now; };
        services.open = [this](const QUrl &link) { opened << link; };
        services.mapsHost = QStringLiteral("maps.example.org");
        services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
        page = std::make_unique<TripsPage>(std::move(services));
    }
};

// The items of that name under `item` in the item tree (a Repeater's items have no QObject parent).
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

QStringList numbersOf(const QVariantList &passes)
{
    QStringList numbers;
    for (const QVariant &pass : passes)
        numbers << pass.toMap().value(QStringLiteral("title")).toString();
    return numbers;
}

TEST(TripsPage, ListsEveryTripByDepartureKeepingTheOrderOfEqualTimes)
{
    PageRig rig;
    EXPECT_FALSE(rig.page->loaded());
    EXPECT_EQ(rig.page->subtitle(), "Looking for flights and trains");
    EXPECT_TRUE(rig.page->board().isEmpty());
    // One that left an hour ago stays on the page; it just isn't the next departure.
    rig.page->setTrips({flight("AZ 3", "2027-03-04T09:00:00Z", "LIS", "Lisbon"), flight("AZ 1", "2027-03-01T08:00:00Z", "LHR"),
                        flight("AZ 4", "2027-03-02T09:00:00Z", "CDG", "Paris"), flight("AZ 2", "2027-03-02T09:00:00Z", "NRT", "Tokyo")});
    EXPECT_TRUE(rig.page->loaded());
    EXPECT_EQ(numbersOf(rig.page->passes()), (QStringList{"AZ 1", "AZ 4", "AZ 2", "AZ 3"}));
    EXPECT_EQ(rig.page->subtitle(), QString::fromUtf8("Paris tomorrow · Tokyo tomorrow · Lisbon in 3 days"));
    const QVariantMap board = rig.page->board();
    EXPECT_EQ(board.value("heading").toString(), QString::fromUtf8("Paris · AZ 4"));
    EXPECT_EQ(board.value("days").toString(), "01");
    EXPECT_EQ(board.value("hours").toString(), "00");
    EXPECT_EQ(board.value("minutes").toString(), "00");
    EXPECT_EQ(board.value("symbol").toString(), "airplane.departure");
}

TEST(TripsPage, ATripThatIsOverNeverStandsAsTheWidePassOverNothingBooked)
{
    PageRig rig;
    // AZ 1 left at 07:00 and landed at 08:30 (UTC); AZ 9 leaves in two days
    Trip over = flight("AZ 1", "2027-03-01T07:00:00Z", "LHR", "London");
    over.arrives = utc("2027-03-01T08:30:00Z");
    rig.page->setTrips({over, flight("AZ 9", "2027-03-03T09:00:00Z", "LIS", "Lisbon")});
    EXPECT_EQ(numbersOf(rig.page->passes()), (QStringList{"AZ 9", "AZ 1"}));
    // only the trip that is over: the page says so rather than "Nothing booked"
    rig.page->setTrips({over});
    EXPECT_EQ(rig.page->subtitle(), QStringLiteral("Arrived in London"));
    Trip flying = flight("AZ 5", "2027-03-01T08:00:00Z", "LIS", "Lisbon");
    flying.arrives = utc("2027-03-01T10:30:00Z");
    rig.page->setTrips({over, flying});
    EXPECT_EQ(rig.page->subtitle(), QStringLiteral("On the way to Lisbon"));
    EXPECT_EQ(numbersOf(rig.page->passes()), (QStringList{"AZ 5", "AZ 1"}));
    rig.page->setTrips({});
    EXPECT_EQ(rig.page->subtitle(), QStringLiteral("Nothing booked"));
}

TEST(TripsPage, TheEmptyPageSaysBookingMailsNeedTheMailReading)
{
    bool reading = false;
    TripsPage::Services services;
    services.clock = [] { return utc("2027-03-01T09:00:00Z"); };
    services.mailReading = [&reading] { return reading; };
    services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TripsPage page(std::move(services));
    page.setTrips({});
    // The switch is in the AI tab's "What your AI reads"; the Mail tab holds the mail itself.
    EXPECT_TRUE(page.emptyText().endsWith(QString::fromUtf8("\u201CLet your AI read everything\u201D is on, in Settings \u203A AI.")))
        << page.emptyText().toStdString();
    EXPECT_FALSE(page.emptyText().contains(QStringLiteral("booking emails show here")));
    QSignalSpy told(&page, &TripsPage::emptyTextChanged);
    reading = true;
    page.tick();
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(page.emptyText().contains(QStringLiteral("booking emails show here")));
}

TEST(TripsPage, AnUnsureTripsQuestionSaysItsTimeOnTheAirportsClock)
{
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/London");
    ::tzset();
    Trip trip = flight("LH 1234", "2027-01-15T09:25:00Z", "FCO", "Rome"); // 10:25 in Berlin
    trip.from = {"BER", "Berlin"};
    const QString text = tripMaybe(trip, QLocale(QLocale::English, QLocale::UnitedKingdom)).text;
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 10:25 CET"))) << text.toStdString();
}

TEST(TripsPage, ThePassIsAtTheAirportWhenTheCardIs)
{
    // the user's own minutes at the airport ("life.airportMinutes"): 60, where the usual are 120
    TripsPage::Services services;
    const QDateTime now = utc("2027-03-01T09:00:00Z");
    services.clock = [now] { return now; };
    services.airportMinutes = [] { return std::optional<int>(60); };
    services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TripsPage page(std::move(services));
    Trip trip = flight("AZ 7", "2027-03-01T12:00:00Z", "LIN", "Milan"); // 13:00 in Rome
    trip.from = {"FCO", "Rome"};
    page.setTrips({trip});
    const QVariantMap pass = page.passes().value(0).toMap();
    EXPECT_EQ(pass.value("label").toString(), QStringLiteral("Be at the airport by"));
    EXPECT_EQ(pass.value("big").toString(), QStringLiteral("12:00"));
}

TEST(TripsPage, TheLeaveHomeStepComesOnceThePlannerKnowsItAndIsAskedAgainEachTenMinutes)
{
    // A flight at 13:00 in Rome: at the airport by 11:00, a 45-minute drive, leave at 10:05.
    QDateTime now = utc("2027-03-01T07:30:00Z"); // 8:30 in Rome
    QList<QDateTime> asked;
    std::optional<QDateTime> answer;
    TripsPage::Services services;
    services.clock = [&now] { return now; };
    services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    services.leaveTime = [&](Trip, QDateTime at) -> QCoro::Task<std::optional<QDateTime>> {
        asked << at;
        co_return answer;
    };
    services.keptDrive = [&](const QString &) -> std::optional<double> {
        return answer ? std::optional<double>(2700) : std::nullopt;
    };
    TripsPage page(std::move(services));
    Trip trip = flight("AZ 7", "2027-03-01T12:00:00Z", "LIN", "Milan");
    trip.from = {"FCO", "Rome"};

    // Nothing known yet: the stub is the airport's.
    page.setTrips({trip});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(page.passes().value(0).toMap().value("label").toString(), QStringLiteral("Be at the airport by"));
    EXPECT_FALSE(page.passes().value(0).toMap().value("leave").toDateTime().isValid());

    // Within the same ten minutes nothing is asked again; past the boundary it is.
    now = utc("2027-03-01T07:39:00Z");
    page.tick();
    EXPECT_EQ(asked.size(), 1);
    answer = utc("2027-03-01T09:05:00Z");
    now = utc("2027-03-01T07:40:00Z");
    page.tick();
    ASSERT_EQ(asked.size(), 2);
    const QVariantMap pass = page.passes().value(0).toMap();
    EXPECT_EQ(pass.value("label").toString(), QStringLiteral("Leave home by"));
    EXPECT_EQ(pass.value("big").toString(), QStringLiteral("10:05"));
    EXPECT_EQ(pass.value("small").toString(), QStringLiteral("45 min to FCO by car"));
    EXPECT_EQ(pass.value("leave").toDateTime(), utc("2027-03-01T09:05:00Z"));

    // A train is never asked about.
    Trip train = trip;
    train.kind = Trip::Kind::Train;
    train.number = QStringLiteral("FR 9");
    now = utc("2027-03-01T07:50:00Z");
    asked.clear();
    page.setTrips({train});
    EXPECT_TRUE(asked.isEmpty());
}

TEST(TripsPage, ABerlinDepartureShowsBerlinsTimeNamedFromAnotherZone)
{
    TripsPage::Services services;
    services.clock = [] { return utc("2027-01-10T09:00:00Z"); };
    services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/London")), QLocale(QLocale::English, QLocale::UnitedStates),
                                   HourCycle::TwentyFour};
    TripsPage page(std::move(services));
    Trip trip = flight("LH 1234", "2027-01-15T09:25:00Z", "FCO", "Rome"); // 10:25 in Berlin
    trip.from = {"BER", "Berlin"};
    trip.arrives = utc("2027-01-15T11:30:00Z");
    trip.carrier = QStringLiteral("Lufthansa");
    page.setTrips({trip});
    const QVariantMap pass = page.passes().value(0).toMap();
    // (the pass's route band draws its ends the same way: ThePassesRouteBand… below)
    const QString help = page.board().value("help").toString();
    EXPECT_TRUE(help.endsWith(QStringLiteral(" 10:25 CET"))) << help.toStdString();
    // a check-in time in the desktop's 24 hours, never "AM" beside 24-hour times
    EXPECT_FALSE(pass.value("big").toString().contains(QStringLiteral("AM"))) << pass.value("big").toString().toStdString();
}

TEST(TripsPage, TicksTellOnlyWhatChanged)
{
    PageRig rig;
    rig.page->setTrips({flight("AZ 1", "2027-03-01T10:30:30Z", "LHR", "London")});
    QSignalSpy passes(rig.page.get(), &TripsPage::passesChanged);
    QSignalSpy board(rig.page.get(), &TripsPage::boardChanged);
    QSignalSpy subtitle(rig.page.get(), &TripsPage::subtitleChanged);
    rig.now = rig.now.addSecs(20); // the same minute: nothing shown changes
    rig.page->tick();
    EXPECT_EQ(passes.count(), 0);
    EXPECT_EQ(board.count(), 0);
    rig.now = rig.now.addSecs(60);
    rig.page->tick();
    EXPECT_EQ(passes.count(), 1);
    EXPECT_EQ(board.count(), 1);
    EXPECT_EQ(subtitle.count(), 0);
    EXPECT_EQ(rig.page->passes().value(0).toMap().value("countdown").toString(), "In 1 h 29 min");
    EXPECT_EQ(rig.page->board().value("minutes").toString(), "29");
    // Past its departure the board goes.
    rig.now = utc("2027-03-01T10:31:00Z");
    rig.page->tick();
    EXPECT_TRUE(rig.page->board().isEmpty());
    EXPECT_EQ(rig.page->subtitle(), "On the way to London"); // left, not yet arrived: not "Nothing booked"
}

TEST(TripsPage, StubColoursFollowToneAndKind)
{
    using Tone = TripStub::Tone;
    const struct {
        Tone tone;
        Trip::Kind kind;
        const char *hex;
        double opacity;
    } cases[] = {
        {Tone::Plain, Trip::Kind::Flight, "#f472b6", 0.05}, {Tone::Plain, Trip::Kind::Train, "#60a5fa", 0.05},
        {Tone::Soon, Trip::Kind::Flight, "#fb923c", 0.06},  {Tone::Soon, Trip::Kind::Train, "#fb923c", 0.06},
        {Tone::There, Trip::Kind::Flight, "#4ade80", 0.05}, {Tone::There, Trip::Kind::Train, "#4ade80", 0.05},
    };
    for (const auto &c : cases) {
        const QColor colour = TripsPage::stubFill(c.tone, c.kind);
        EXPECT_EQ(colour.name(), c.hex) << int(c.tone) << int(c.kind);
        EXPECT_NEAR(colour.alphaF(), c.opacity, 0.004) << int(c.tone) << int(c.kind);
    }
    EXPECT_EQ(TripsPage::chipFill(Tone::Plain, Trip::Kind::Train).name(), "#3b82f6");
    EXPECT_EQ(TripsPage::chipText(Tone::Plain, Trip::Kind::Flight).name(), "#f9a8d4");
}

// On the day of travel the stub's "Directions" opens the maps at the departure airport; an
// action the page can't carry out shows no button and opens nothing.
TEST(TripsPage, TheStubsButtonOpensOnlyWhatItOffers)
{
    PageRig rig;
    Trip t = flight("AZ 1", "2027-03-01T12:30:00Z", "LHR", "London");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    rig.page->setTrips({t});
    QVariantMap pass = rig.page->passes().value(0).toMap();
    EXPECT_EQ(pass.value("label").toString(), "Be at the airport by");
    EXPECT_EQ(pass.value("actionTitle").toString(), "Directions");
    // The link opens in the browser: there is no maps program to name.
    EXPECT_EQ(pass.value("actionHelp").toString(), "Opens directions in your browser");
    rig.page->act(pass.value("id").toString());
    ASSERT_EQ(rig.opened.size(), 1);
    EXPECT_EQ(rig.opened[0].toString(), "https://maps.example.org/?daddr=41.8003%2C12.2389");
    rig.page->act(QStringLiteral("flight-NOPE-1"));
    EXPECT_EQ(rig.opened.size(), 1);

    // A week ahead, the stub offers a reminder of check-in: without a way to set one, no
    // button and nothing opened.
    rig.now = utc("2027-02-20T09:00:00Z");
    rig.page->tick();
    pass = rig.page->passes().value(0).toMap();
    // The airline's own lead time is known, so the stub says when it opens outright.
    EXPECT_EQ(pass.value("label").toString(), "Check-in opens");
    EXPECT_TRUE(pass.value("actionTitle").toString().isEmpty());
    rig.page->act(pass.value("id").toString());
    EXPECT_EQ(rig.opened.size(), 1);
}

// "Remind me" sets the check-in reminder once, for the minute check-in opens, and the pass then
// reads "Reminder set" and can't set it again.
TEST(TripsPage, RemindMeSetsTheCheckInReminderOnce)
{
    QList<QPair<QString, QDateTime>> set;
    TripsPage::Services services;
    QDateTime now = utc("2027-02-20T09:00:00Z");
    services.clock = [&now] { return now; };
    services.remind = [&set](const Trip &trip, const QDateTime &at) { set.append({trip.id(), at}); };
    services.reminded = [&set](const QString &id) {
        return std::any_of(set.begin(), set.end(), [&id](const auto &s) { return s.first == id; });
    };
    services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    TripsPage page(std::move(services));
    Trip t = flight("AZ 1", "2027-03-01T12:30:00Z", "LHR", "London");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    page.setTrips({t});
    QVariantMap pass = page.passes().value(0).toMap();
    EXPECT_EQ(pass.value("actionTitle").toString(), "Remind me");
    EXPECT_TRUE(pass.value("actionEnabled").toBool());
    page.act(pass.value("id").toString());
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(set[0].first, t.id());
    EXPECT_LT(set[0].second, t.departs) << "the minute check-in opens, before the flight";
    EXPECT_GT(set[0].second, now);
    pass = page.passes().value(0).toMap();
    EXPECT_EQ(pass.value("actionTitle").toString(), "Reminder set");
    EXPECT_FALSE(pass.value("actionEnabled").toBool());
    page.act(pass.value("id").toString());
    EXPECT_EQ(set.size(), 1) << "set once";
}

TEST(TripsPage, TheWayBackAndTheStayComeIntoTheArrivedStub)
{
    PageRig rig;
    Trip out = flight("TP 1", "2027-03-01T06:00:00Z", "LIS", "Lisbon");
    out.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    out.arrives = utc("2027-03-01T08:00:00Z");
    Trip back = flight("TP 2", "2027-03-05T17:00:00Z", "FCO", "Rome");
    back.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    rig.page->setTrips({back, out});
    // the way back, still to come, is the wide pass; the arrived trip follows it
    EXPECT_EQ(numbersOf(rig.page->passes()), (QStringList{"TP 2", "TP 1"}));
    const QVariantMap pass = rig.page->passes().value(1).toMap();
    EXPECT_EQ(pass.value("label").toString(), "You're in");
    EXPECT_EQ(pass.value("big").toString(), "Lisbon");
    // on Lisbon's clock, its zone named from Rome
    EXPECT_EQ(pass.value("small").toString(), QString::fromUtf8("Back on TP 2 · Fri 17:00 WET"));
    EXPECT_EQ(pass.value("nowLabel").toString(), "Now");
    EXPECT_EQ(pass.value("stubTone").toString(), "there");
}

// A load answers only while the page lives, and only the latest load is shown.
TEST(TripsPage, ALoadWritesOnlyWhileThePageLivesAndOnlyTheLatest)
{
    QList<std::shared_ptr<QPromise<QList<Trip>>>> promises;
    auto source = [&promises](QDateTime) -> QCoro::Task<QList<Trip>> {
        auto promise = std::make_shared<QPromise<QList<Trip>>>();
        promise->start();
        promises << promise;
        QFuture<QList<Trip>> future = promise->future();
        const QList<Trip> trips = co_await future;
        co_return trips;
    };
    {
        PageRig rig(source);
        rig.page->reload();
        rig.page->reload();
        ASSERT_EQ(promises.size(), 2);
        promises[1]->addResult(QList<Trip>{flight("AZ 2", "2027-03-02T09:00:00Z", "LHR")});
        promises[1]->finish();
        ASSERT_TRUE(waitUntil([&] { return rig.page->loaded(); }));
        promises[0]->addResult(QList<Trip>{flight("AZ 1", "2027-03-02T09:00:00Z", "LHR")});
        promises[0]->finish();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(numbersOf(rig.page->passes()), QStringList{"AZ 2"});
        rig.page->reload();
    }
    // The page went with its third load still waiting.
    ASSERT_EQ(promises.size(), 3);
    promises[2]->addResult(QList<Trip>{});
    promises[2]->finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The pass outline: bites 22 points across centred on the edge where the stub tears off.
TEST(PassShape, BitesSitOnTheTearAndNowhereElse)
{
    const QRectF card(0, 0, 400, 200);
    const QPainterPath plain = passOutline(card, 24, std::nullopt);
    QPainterPath rounded;
    rounded.setFillRule(Qt::WindingFill);
    rounded.addRoundedRect(card, 24, 24);
    EXPECT_EQ(plain, rounded);

    const QPainterPath top = passOutline(card, 24, PassTear{PassTear::Edge::Top, 80});
    EXPECT_FALSE(top.contains(QPointF(5, 80)));    // inside the left bite
    EXPECT_FALSE(top.contains(QPointF(395, 80)));  // inside the right bite
    EXPECT_TRUE(top.contains(QPointF(12, 80)));    // just past its radius
    EXPECT_TRUE(top.contains(QPointF(5, 95)));     // below it
    EXPECT_TRUE(top.contains(QPointF(200, 80)));

    const QPainterPath trailing = passOutline(card, 26, PassTear{PassTear::Edge::Trailing, 301});
    EXPECT_FALSE(trailing.contains(QPointF(99, 5)));
    EXPECT_FALSE(trailing.contains(QPointF(99, 195)));
    EXPECT_TRUE(trailing.contains(QPointF(99, 12)));
    EXPECT_TRUE(trailing.contains(QPointF(80, 5)));

    // A tear beyond the card cuts nothing.
    const QPainterPath below = passOutline(card, 24, PassTear{PassTear::Edge::Top, 211});
    EXPECT_TRUE(below.contains(QPointF(2, 190)) == rounded.contains(QPointF(2, 190)));
    EXPECT_NEAR(below.boundingRect().height(), 200, 0.01);
    EXPECT_TRUE(below.contains(QPointF(30, 199)));
    EXPECT_NE(PassTear({PassTear::Edge::Top, 10}), PassTear({PassTear::Edge::Trailing, 10}));
}

// The page in Qt Quick over three trips: the board, the wide pass and two tall ones, with the
// texts the model gives.
TEST(TripsPageView, LoadsWithTheBoardTheWidePassAndTheTallOnes)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PageRig rig;
    Trip first = flight("AZ 4", "2027-03-02T09:00:00Z", "CDG", "Paris");
    first.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    first.arrives = utc("2027-03-02T11:05:00Z");
    Trip train = first;
    train.kind = Trip::Kind::Train;
    train.number = QStringLiteral("FR 9612");
    train.departs = utc("2027-03-05T09:00:00Z");
    train.arrives.reset();
    train.seat = QStringLiteral("7A");
    rig.page->setTrips({train, first, flight("AZ 9", "2027-03-09T09:00:00Z", "LIS", "Lisbon")});

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(rig.page.get())}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();

    QObject *heading = item->findChild<QObject *>(QStringLiteral("boardHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), QString::fromUtf8("Paris · AZ 4"));
    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hero->height() > 100; }));
    QObject *title = hero->findChild<QObject *>(QStringLiteral("passTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "AZ 4");
    QObject *count = hero->findChild<QObject *>(QStringLiteral("passCountdown"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->property("text").toString(), "Tomorrow");
    QObject *middle = hero->findChild<QObject *>(QStringLiteral("middleText"));
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->property("text").toString(), "2 h 5");
    const QList<QQuickItem *> tall = itemsNamed(item, QStringLiteral("tallPass"));
    ASSERT_EQ(tall.size(), 2);
    QStringList values;
    for (QQuickItem *pass : tall) {
        EXPECT_GT(pass->width(), 500);
        const QList<QQuickItem *> value = itemsNamed(pass, QStringLiteral("bottomValue"));
        ASSERT_EQ(value.size(), 1);
        values << value[0]->property("text").toString();
    }
    EXPECT_TRUE(values.contains(QString::fromUtf8("Be at the station by Fri 09:30"))) << values.join(" | ").toStdString();
    EXPECT_EQ(item->findChild<QObject *>(QStringLiteral("noTrips"))->property("visible").toBool(), false);

    // Under the wide pass and above the other passes: the first trip's day of travel.
    auto *journey = item->findChild<QQuickItem *>(QStringLiteral("journey"));
    ASSERT_NE(journey, nullptr);
    ASSERT_TRUE(waitUntil([&] { return journey->isVisible() && journey->height() > 100; }));
    EXPECT_EQ(journey->property("value").toMap().value(QStringLiteral("number")).toString(), "AZ 4");
    auto *grid = item->findChild<QQuickItem *>(QStringLiteral("otherPasses"));
    ASSERT_NE(grid, nullptr);
    // Each block sits in its arrival's holder; the arrivals are the page's column.
    const QQuickItem *heroSlot = hero->parentItem()->parentItem();
    const QQuickItem *journeySlot = journey->parentItem()->parentItem();
    const QQuickItem *gridSlot = grid->parentItem()->parentItem();
    EXPECT_TRUE(waitUntil([&] {
        return heroSlot->height() > 0 && journeySlot->y() >= heroSlot->y() + heroSlot->height()
               && gridSlot->y() >= journeySlot->y() + journeySlot->height();
    })) << heroSlot->y() << ' ' << heroSlot->height() << ' ' << journeySlot->y() << ' ' << journeySlot->height() << ' '
        << gridSlot->y();
}

// The pass's route band, in a London user's window: a flight under way from Berlin says how much
// of the way is done, one not started its travel time; each end shows its code and its time on
// its own airport's clock, the zone named where it differs from London's.
class ThePassesRouteBand : public InZone
{
protected:
    ThePassesRouteBand()
        : InZone("Europe/London")
    {
    }
    void SetUp() override
    {
        InZone::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        InZone::TearDown();
    }

private:
    QLocale m_locale;
};

TEST_F(ThePassesRouteBand, ShowsTheShareOfTheWayOrTheTravelTimeBetweenBothEnds)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PageRig rig; // 09:00 UTC
    Trip flying = flight("LH 5", "2027-03-01T08:00:00Z", "FCO", "Rome"); // 09:00 in Berlin
    flying.from = {QStringLiteral("BER"), QStringLiteral("Berlin")};
    flying.arrives = utc("2027-03-01T10:20:00Z"); // 11:20 in Rome; 60 of 140 minutes flown
    Trip later = flight("AZ 4", "2027-03-02T09:00:00Z", "LHR", "London"); // 10:00 in Rome
    later.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    later.arrives = utc("2027-03-02T11:05:00Z"); // 11:05 in London
    rig.page->setTrips({flying, later});
    const QVariantList passes = rig.page->passes();
    ASSERT_EQ(passes.size(), 2);

    const struct {
        bool hero;
        QString middle;
        QString fromCode, fromTime, toCode, toTime;
        int spacing;
    } cases[] = {
        {true, QStringLiteral("42% of the way"), QStringLiteral("BER"), QStringLiteral("09:00 CET"), QStringLiteral("FCO"),
         QStringLiteral("11:20 CET"), 20},
        {false, QStringLiteral("2 h 5"), QStringLiteral("FCO"), QStringLiteral("10:00 CET"), QStringLiteral("LHR"),
         QStringLiteral("11:05"), 16},
    };
    for (qsizetype i = 0; i < 2; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.middle.toStdString());
        QQmlEngine engine;
        prepareTripViews(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripPass.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(c.hero ? 1000 : 560, 600);
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("pass"), passes.at(i)}, {QStringLiteral("hero"), c.hero}}));
        ASSERT_NE(made, nullptr) << component.errorString().toStdString();
        auto *pass = qobject_cast<QQuickItem *>(made.get());
        ASSERT_NE(pass, nullptr);
        pass->setParentItem(window.contentItem());
        pass->setWidth(c.hero ? 1000 : 560);
        window.show();

        const QList<QQuickItem *> bands = itemsNamed(pass, QStringLiteral("passRoute"));
        QQuickItem *band = nullptr;
        for (QQuickItem *b : bands)
            if (b->isVisible())
                band = b;
        ASSERT_NE(band, nullptr);
        ASSERT_TRUE(waitUntil([&] { return band->width() > 300 && band->height() > 40; }));
        EXPECT_EQ(band->property("spacing").toInt(), c.spacing);
        const auto textIn = [](QQuickItem *root, const char *name) {
            const QList<QQuickItem *> found = itemsNamed(root, QLatin1String(name));
            return found.size() == 1 ? found[0]->property("text").toString() : QStringLiteral("<%1 found>").arg(found.size());
        };
        EXPECT_EQ(textIn(band, "middleText"), c.middle);
        const QList<QQuickItem *> from = itemsNamed(band, QStringLiteral("departure"));
        const QList<QQuickItem *> to = itemsNamed(band, QStringLiteral("arrival"));
        ASSERT_EQ(from.size(), 1);
        ASSERT_EQ(to.size(), 1);
        EXPECT_EQ(textIn(from[0], "place"), c.fromCode);
        EXPECT_EQ(textIn(from[0], "time"), c.fromTime);
        EXPECT_EQ(textIn(to[0], "place"), c.toCode);
        EXPECT_EQ(textIn(to[0], "time"), c.toTime);
        // departure, line, arrival from left to right
        EXPECT_LT(from[0]->x() + from[0]->width(), to[0]->x());
    }
}

} // namespace
} // namespace mivel::test

namespace mivel::test {
namespace {

// The page asks about the unsure trips: one question each; an answer is a mark in the store and,
// 1.2 s later, the question leaves the list for good (a reload doesn't bring it back) and the
// owner hears of it. The page shows the questions as maybe rows.
TEST(TripsPageQuestions, UnsureTripsAreAskedAndAnAnsweredOneLeaves)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    SignalMarks marks(std::nullopt);
    const Trip sure = flight("AZ 4", "2027-03-02T09:00:00Z", "CDG", "Paris");
    const Trip maybe = flight("TP 837", "2027-03-04T09:00:00Z", "LIS", "Lisbon");
    const Trip other = flight("LH 20", "2027-03-03T09:00:00Z", "MUC", "Munich");
    int answered = 0;
    TripsPage::Services services;
    services.trips = [sure](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{sure}; };
    services.unsure = [maybe, other](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{maybe, other}; };
    services.marks = &marks;
    services.answered = [&answered] { ++answered; };
    services.clock = [] { return utc("2027-03-01T09:00:00Z"); };
    TripsPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 2; }));
    auto *first = qobject_cast<MaybeRowModel *>(page.maybes().at(0).value<QObject *>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->maybe().key, other.id()); // earliest first
    EXPECT_EQ(first->yesTitle(), "Yes, mine");

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(&page)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(item, QStringLiteral("maybeRow")).size() == 2; }));

    first->confirm();
    const auto mark = marks.latestMark(SignalKind::Trip, other.id());
    ASSERT_TRUE(mark && mark->confirmed);
    EXPECT_EQ(page.maybes().size(), 2); // the thank-you line stays for a while
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 1; }));
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(item, QStringLiteral("maybeRow")).size() == 1; }));
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return page.loaded(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(waitUntil([&] { return page.maybes().size() == 2; }, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace mivel::test

namespace mivel::test {
namespace {

// What the passes prepare: a trip to New York in three days with a passport that runs out
// before the journey's end plus six months, a packing list of five lines with two ticked, and
// a stored answer that the German passport needs an ESTA. The passport check and the store are
// real; nothing is asked of the network.
struct PreparedRig {
    QTemporaryDir folder;
    QDateTime now = utc("2027-03-01T09:00:00Z");
    QList<QUrl> opened;
    TripAutopilot::PackingStore packing{std::nullopt, TripAutopilot::PackingLists{}};
    TripPreparation prep;
    Trip trip;
    std::unique_ptr<TripsPage> page;

    explicit PreparedRig(const QString &source = QStringLiteral("https://esta.cbp.example/"))
    {
        trip = flight("LH 400", "2027-03-04T10:00:00Z", "JFK", "New York");
        trip.from = {QStringLiteral("FRA"), QStringLiteral("Frankfurt")};
        trip.arrives = utc("2027-03-04T18:40:00Z");
        trip.seat = QStringLiteral("12A");
        trip.confirmation = QStringLiteral("QX7TRP");
        trip.confidence = Confidence::High;
        TripAutopilot::Packing list;
        for (int i = 0; i < 5; ++i)
            list.items << TripAutopilot::PackingItem{QStringLiteral("line%1").arg(i), QStringLiteral("Line %1").arg(i),
                                                     i < 2 ? std::optional<bool>(true) : std::nullopt};
        list.made = now;
        packing.modify([&](TripAutopilot::PackingLists &lists) { lists[trip.id()] = list; });
        prep.packing = &packing;
        prep.visas = std::make_shared<VisaCheck::Stores>(folder.path());
        VisaCheck::Answer esta;
        esta.need = VisaCheck::Need::Authorisation;
        esta.name = QStringLiteral("ESTA");
        esta.note = QStringLiteral("Apply online at least 72 hours before.");
        esta.source = source;
        esta.checked = now;
        prep.visas->answers.modify([&](auto &answers) { answers[QStringLiteral("DE>US>visit")] = esta; });
        prep.documents = [] { return QList<TravelDocument>{{true, utc("2027-05-01T00:00:00Z"), QStringLiteral("DE")}}; };
        prep.upcoming = [t = trip](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{t}; };
        prep.now = [this] { return now; };

        TripsPage::Services services;
        services.clock = [this] { return now; };
        services.open = [this](const QUrl &link) { opened << link; };
        services.preparation = &prep;
        services.remind = [](const Trip &, const QDateTime &) {};
        services.tripClock = TripClock{QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
        page = std::make_unique<TripsPage>(std::move(services));
    }
    QVariantMap pass() const { return page->passes().value(0).toMap(); }
};

TEST(TripsPagePass, ThePassShowsItsDetailsPassportPillEntryWarningAndPacking)
{
    PreparedRig rig;
    rig.page->setTrips({rig.trip});
    // the stored list shows at once, before the preparation has run
    EXPECT_EQ(rig.pass().value("packingTitle").toString(), QString::fromUtf8("Packing · 3 left"));
    ASSERT_TRUE(waitUntil([&] { return !rig.page->preparing() && !rig.pass().value("passportText").toString().isEmpty(); }));
    const QVariantMap pass = rig.pass();
    EXPECT_EQ(pass.value("passportText").toString(), "Passport runs out soon");
    EXPECT_EQ(pass.value("passportSymbol").toString(), "exclamationmark.triangle.fill");
    QStringList facts;
    for (const QVariant &fact : pass.value("facts").toList())
        facts << fact.toMap().value("label").toString() + '=' + fact.toMap().value("value").toString();
    EXPECT_EQ(facts, (QStringList{"Seat=12A", "Booking=QX7TRP"}));

    const QVariantMap entry = pass.value("entry").toMap();
    EXPECT_EQ(entry.value("title").toString(), "ESTA for New York");
    EXPECT_FALSE(entry.value("visa").toBool());
    EXPECT_EQ(entry.value("titleColour").value<QColor>(), QColor("#FDBA74"));
    // the departure's own day, on Frankfurt's calendar
    EXPECT_EQ(entry.value("applyBy").toString(), "Apply before Thu, 4 Mar") << entry.value("applyBy").toString().toStdString();
    EXPECT_EQ(entry.value("help").toString(), "Apply online at least 72 hours before.");
    EXPECT_TRUE(entry.value("hasSource").toBool());
    EXPECT_EQ(pass.value("bottomFill").value<QColor>(), [] {
        QColor c("#FB923C");
        c.setAlphaF(0.06f);
        return c;
    }());
    rig.page->openEntryPage(rig.trip.id());
    EXPECT_EQ(rig.opened, QList<QUrl>{QUrl("https://esta.cbp.example/")});

    // ticking a line counts at once and is saved
    rig.page->togglePacked(rig.trip.id(), QStringLiteral("line4"));
    EXPECT_EQ(rig.pass().value("packingTitle").toString(), QString::fromUtf8("Packing · 2 left"));
    EXPECT_EQ(rig.packing.value().at(rig.trip.id()).checkedCount(), 3);
    for (const QString &id : {QStringLiteral("line2"), QStringLiteral("line3")})
        rig.page->togglePacked(rig.trip.id(), id);
    EXPECT_EQ(rig.pass().value("packingTitle").toString(), "Packed");

    // dismissed: the warning goes from the pass
    rig.prep.visas->handled.modify([&](QStringList &keys) { VisaCheck::addHandledKey(keys, rig.trip.id() + QStringLiteral("|US")); });
    rig.page->tick();
    EXPECT_TRUE(rig.pass().value("entry").toMap().isEmpty());
    // once the trip has left there is no packing button
    rig.now = utc("2027-03-04T10:01:00Z");
    rig.page->tick();
    EXPECT_TRUE(rig.pass().value("packingTitle").toString().isEmpty());
}

TEST(TripsPagePass, ThePassSaysWhyEarlierPackingListsAreGone)
{
    for (const QString &note : {QString(), QStringLiteral("Mivel couldn't read your earlier packing lists, so their ticks aren't shown.")}) {
        PreparedRig rig;
        rig.prep.packingNote = note;
        rig.page->setTrips({rig.trip});
        EXPECT_EQ(rig.pass().value("packingNote").toString(), note);
    }
}

// A tick the disk won't take: the pass counts the line as unticked and its list says why, the
// file keeps what it had.
TEST(TripsPagePass, ATickThatCannotBeSavedIsNotCountedAndThePassSaysWhy)
{
    PreparedRig rig;
    const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("packing.json"));
    TripAutopilot::PackingStore onDisk(path, {});
    ASSERT_TRUE(onDisk.update([&](TripAutopilot::PackingLists &lists) { lists = rig.packing.value(); }));
    rig.prep.packing = &onDisk;
    rig.page->setTrips({rig.trip});
    ASSERT_TRUE(waitUntil([&] { return !rig.page->preparing(); }));
    const QString leftBefore = rig.pass().value("packingTitle").toString();
    EXPECT_EQ(leftBefore, QString::fromUtf8("Packing · 3 left"));
    const TripAutopilot::PackingLists before = TripAutopilot::PackingStore(path, {}).value();
    {
        const FileSizeLimit full(16);
        rig.page->togglePacked(rig.trip.id(), QStringLiteral("line4"));
    }
    EXPECT_EQ(rig.pass().value("packingTitle").toString(), leftBefore);
    EXPECT_TRUE(rig.pass().value("packingNote").toString().startsWith(QStringLiteral("Mivel couldn't save that tick")))
        << rig.pass().value("packingNote").toString().toStdString();
    bool ticked = false;
    for (const QVariant &line : rig.pass().value("packingItems").toList())
        ticked |= line.toMap().value("id") == QStringLiteral("line4") && line.toMap().value("checked").toBool();
    EXPECT_FALSE(ticked);
    EXPECT_EQ(TripAutopilot::PackingStore(path, {}).value(), before);

    rig.page->togglePacked(rig.trip.id(), QStringLiteral("line4"));
    EXPECT_EQ(rig.pass().value("packingTitle").toString(), QString::fromUtf8("Packing · 2 left"));
    EXPECT_TRUE(rig.pass().value("packingNote").toString().isEmpty());
}

// An entry answer that couldn't be saved: both passes' entry tiles say so inside the pass, the
// reason in the tile's tooltip after the note.
TEST(TripsPageView, AnEntryAnswerNotSavedIsSaidOnTheEntryTile)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PreparedRig rig;
    rig.prep.visas->unsaved.failed(QStringLiteral("DE>US>visit"), QStringLiteral("Couldn't save visas.json: File too large"));
    Trip later = rig.trip;
    later.number = QStringLiteral("LH 402");
    later.departs = utc("2027-03-20T10:00:00Z");
    later.arrives = utc("2027-03-20T18:40:00Z");
    rig.page->setTrips({rig.trip, later});
    ASSERT_TRUE(waitUntil([&] { return !rig.page->preparing(); }));
    const QString why = rig.pass().value("entry").toMap().value("unsaved").toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("Mivel couldn't save this entry answer"))) << why.toStdString();

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(rig.page.get())}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();
    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hero->height() > 100; }));
    const QList<QQuickItem *> tall = itemsNamed(item, QStringLiteral("tallPass"));
    ASSERT_EQ(tall.size(), 1);
    for (QQuickItem *pass : {hero, tall[0]}) {
        SCOPED_TRACE(pass == hero ? "wide" : "tall");
        QQuickItem *said = nullptr;
        for (QQuickItem *candidate : itemsNamed(pass, QStringLiteral("entryUnsaved")))
            if (candidate->isVisible())
                said = candidate;
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->property("text").toString(), QStringLiteral("Not saved yet"));
        const QRectF box = said->mapRectToItem(pass, QRectF(0, 0, said->width(), said->height()));
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), pass->width());
        EXPECT_LE(box.bottom(), pass->height());
        QObject *tip = nullptr;
        for (QObject *candidate : pass->findChildren<QObject *>(QStringLiteral("entryTip")))
            if (candidate->parent() == said->parentItem() || candidate->parent() == said->parent())
                tip = candidate;
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->property("text").toString().endsWith(QStringLiteral("Apply online at least 72 hours before.\n") + why))
            << tip->property("text").toString().toStdString();
    }
}

TEST(TripsPagePass, AnEntryPageThatIsntHttpsIsNeitherOfferedNorOpened)
{
    for (const char *source : {"file:///etc/passwd", "http://esta.example/", "https://user@esta.example/"}) {
        PreparedRig rig{QString::fromLatin1(source)};
        rig.page->setTrips({rig.trip});
        const QVariantMap entry = rig.pass().value("entry").toMap();
        EXPECT_EQ(entry.value("title").toString(), "ESTA for New York") << source;
        EXPECT_FALSE(entry.value("hasSource").toBool()) << source;
        rig.page->openEntryPage(rig.trip.id());
        EXPECT_TRUE(rig.opened.isEmpty()) << source;
    }
}

TEST(TripsPagePass, TheEntryTileNamesTheDocument)
{
    const Trip toCode = flight("LH 1", "2027-03-04T10:00:00Z", "JFK");
    const Trip nowhere = flight("LH 1", "2027-03-04T10:00:00Z");
    VisaCheck::EntryFlag flag;
    flag.visa = true;
    EXPECT_EQ(TripsPage::entryTitle(flag, toCode), "Visa for JFK");
    flag.name = QStringLiteral("e-Visa");
    EXPECT_EQ(TripsPage::entryTitle(flag, toCode), "e-Visa for JFK");
    flag = {};
    EXPECT_EQ(TripsPage::entryTitle(flag, nowhere), "Entry permit for ");
    TripAutopilot::Packing empty;
    EXPECT_EQ(TripsPage::packingButtonTitle(empty), "Packed");
}

TEST(TripsPagePass, WithTheVisaCheckOffThereIsNoWarningAndWithTripsOffNoPreparation)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    PreparedRig rig;
    rig.prep.settings = &settings;
    settings.setValue(QStringLiteral("life.visaCheck"), false);
    rig.page->setTrips({rig.trip});
    EXPECT_TRUE(rig.pass().value("entry").toMap().isEmpty());
    settings.setValue(QStringLiteral("life.visaCheck"), true);
    settings.setValue(QStringLiteral("life.trips"), false);
    PreparedRig off;
    off.prep.settings = &settings;
    off.page->setTrips({off.trip});
    EXPECT_FALSE(off.page->preparing());
    QCoreApplication::processEvents();
    EXPECT_TRUE(off.pass().value("passportText").toString().isEmpty());
    EXPECT_TRUE(off.pass().value("entry").toMap().isEmpty());
}

// The wide pass draws what the model gives: its details, the pill, the entry tile with its
// button, and the packing button with its list; the tall pass the tile in place of its row.
TEST(TripsPageView, TheWidePassDrawsTheEntryTilePillDetailsAndPacking)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PreparedRig rig;
    Trip later = rig.trip;
    later.number = QStringLiteral("LH 402");
    later.departs = utc("2027-03-20T10:00:00Z");
    later.arrives = utc("2027-03-20T18:40:00Z");
    rig.page->setTrips({rig.trip, later});
    ASSERT_TRUE(waitUntil([&] { return !rig.page->preparing(); }));

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(rig.page.get())}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();

    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hero->height() > 100; }));
    // each pass holds both layouts' pieces; the wide one's are those shown
    const auto shown = [](QList<QQuickItem *> items) {
        items.removeIf([](const QQuickItem *i) { return !i->isVisible(); });
        return items;
    };
    const QList<QQuickItem *> titles = shown(itemsNamed(hero, QStringLiteral("entryTitle")));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0]->property("text").toString(), "ESTA for New York");
    // An authorisation, not a visa: the wide tile shows the passport picture on its orange glow.
    EXPECT_EQ(shown(itemsNamed(hero, QStringLiteral("entryPassport"))).size(), 1);
    EXPECT_TRUE(shown(itemsNamed(hero, QStringLiteral("entryVisa"))).isEmpty());
    EXPECT_TRUE(shown(itemsNamed(hero, QStringLiteral("entrySymbol"))).isEmpty());
    const QList<QQuickItem *> glow = shown(itemsNamed(hero, QStringLiteral("entryPictureShadow")));
    ASSERT_EQ(glow.size(), 1);
    const QList<QQuickItem *> layers = shown(itemsNamed(glow[0], QStringLiteral("flatShadowLayer")));
    ASSERT_FALSE(layers.isEmpty());
    double clear = 1;
    for (const QQuickItem *layer : layers)
        clear *= 1 - layer->property("color").value<QColor>().alphaF();
    EXPECT_NEAR(1 - clear, 0.5, 0.005);
    EXPECT_EQ(layers.last()->property("color").value<QColor>().rgb(), QColor(0xFB, 0x92, 0x3C).rgb());
    // A document's name too long for the tile is cut, and the tooltip gives it whole before the note.
    const QString longName = QStringLiteral("Electronic System for Travel Authorization ").repeated(6) + QStringLiteral("for New York");
    titles[0]->setProperty("text", longName);
    EXPECT_TRUE(waitUntil([&] { return titles[0]->property("truncated").toBool(); }));
    EXPECT_LE(titles[0]->mapToItem(hero, QPointF(titles[0]->width(), 0)).x(), hero->width());
    QObject *tip = nullptr;
    for (QObject *candidate : hero->findChildren<QObject *>(QStringLiteral("entryTip")))
        if (candidate->parent() == titles[0]->parentItem() || candidate->parent() == titles[0]->parent())
            tip = candidate;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("text").toString(), longName + "\nApply online at least 72 hours before.");
    EXPECT_EQ(shown(itemsNamed(hero, QStringLiteral("passPassportPill"))).size(), 1);
    QStringList values;
    for (QQuickItem *value : shown(itemsNamed(hero, QStringLiteral("factValue"))))
        values << value->property("text").toString();
    EXPECT_EQ(values, (QStringList{"12A", "QX7TRP"}));
    const QList<QQuickItem *> packing = shown(itemsNamed(hero, QStringLiteral("passPacking")));
    ASSERT_EQ(packing.size(), 1);
    EXPECT_EQ(packing[0]->property("text").toString(), QString::fromUtf8("Packing · 3 left"));
    QMetaObject::invokeMethod(packing[0], "clicked");
    EXPECT_TRUE(hero->property("showList").toBool());
    const QList<QQuickItem *> apply = shown(itemsNamed(hero, QStringLiteral("entryApply")));
    ASSERT_EQ(apply.size(), 1);
    QMetaObject::invokeMethod(apply[0], "clicked");
    EXPECT_EQ(rig.opened, QList<QUrl>{QUrl("https://esta.cbp.example/")});

    const QList<QQuickItem *> tall = itemsNamed(item, QStringLiteral("tallPass"));
    ASSERT_EQ(tall.size(), 1);
    EXPECT_EQ(shown(itemsNamed(tall[0], QStringLiteral("entryTile"))).size(), 1);
    // The tall tile shows the document's symbol, no picture.
    EXPECT_EQ(shown(itemsNamed(tall[0], QStringLiteral("entrySymbol"))).size(), 1);
    EXPECT_TRUE(shown(itemsNamed(tall[0], QStringLiteral("entryPassport"))).isEmpty());
    const QList<QQuickItem *> bottom = itemsNamed(tall[0], QStringLiteral("bottomValue"));
    ASSERT_EQ(bottom.size(), 1);
    EXPECT_FALSE(bottom[0]->isVisible());
    EXPECT_TRUE(shown(itemsNamed(tall[0], QStringLiteral("passPacking"))).isEmpty());
}

// Nothing on a pass runs past its edge or is cut short in a wide dashboard: the wide pass's stub
// holds "Remind me", the packing button and the jet-lag pill inside its 300 points, and a tall
// pass keeps its next step whole beside or above its passport pill.
TEST(TripsPageView, NothingOnAPassRunsPastItsEdgeOrIsCutShort)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PreparedRig rig;
    Trip later = rig.trip;
    later.number = QStringLiteral("LH 716");
    later.to = {QStringLiteral("HND"), QStringLiteral("Tokyo")};
    later.departs = utc("2027-03-20T10:00:00Z");
    later.arrives = utc("2027-03-21T02:00:00Z");
    rig.page->setTrips({rig.trip, later});
    ASSERT_TRUE(waitUntil([&] { return !rig.page->preparing(); }));

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1240, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(rig.page.get())}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1240, 900));
    window.show();

    const auto shown = [](QQuickItem *under, const char *name) {
        QList<QQuickItem *> items = itemsNamed(under, QLatin1String(name));
        items.removeIf([](const QQuickItem *i) { return !i->isVisible(); });
        return items;
    };
    const auto within = [](QQuickItem *part, QQuickItem *pass) {
        const QRectF box = part->mapRectToItem(pass, QRectF(0, 0, part->width(), part->height()));
        return box.left() >= 0 && box.right() <= pass->width() && box.width() > 0;
    };

    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hero->height() > 100; }));
    QQuickItem *stub = itemsNamed(hero, QStringLiteral("passStub")).value(0);
    ASSERT_NE(stub, nullptr);
    for (const char *name : {"passAction", "passPacking", "jetLagButton"}) {
        const QList<QQuickItem *> parts = shown(hero, name);
        ASSERT_EQ(parts.size(), 1) << name;
        EXPECT_TRUE(within(parts[0], stub)) << name << ' ' << parts[0]->property("text").toString().toStdString();
    }
    EXPECT_TRUE(shown(hero, "jetLagButton")[0]->property("text").toString().startsWith(QStringLiteral("Jet lag")));

    const QList<QQuickItem *> tall = itemsNamed(item, QStringLiteral("tallPass"));
    ASSERT_EQ(tall.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return tall[0]->height() > 100; }));
    const QList<QQuickItem *> value = shown(tall[0], "bottomValue");
    ASSERT_EQ(value.size(), 1);
    EXPECT_TRUE(value[0]->property("text").toString().startsWith(QStringLiteral("Check-in opens ")))
        << value[0]->property("text").toString().toStdString();
    EXPECT_FALSE(value[0]->property("truncated").toBool()) << value[0]->width();
    const QList<QQuickItem *> pill = shown(tall[0], "passPassportPill");
    ASSERT_EQ(pill.size(), 1);
    EXPECT_EQ(pill[0]->property("text").toString(), "Passport runs out soon");
    EXPECT_TRUE(within(pill[0], tall[0]));
    EXPECT_TRUE(within(shown(tall[0], "passAction").value(0, tall[0]), tall[0]));
    // the pill and the text never lie over each other
    const QRectF pillBox = pill[0]->mapRectToItem(tall[0], QRectF(0, 0, pill[0]->width(), pill[0]->height()));
    const QRectF valueBox = value[0]->mapRectToItem(tall[0], QRectF(0, 0, value[0]->implicitWidth(), value[0]->height()));
    EXPECT_FALSE(pillBox.intersects(valueBox));
    EXPECT_LE(pillBox.bottom(), tall[0]->height());
}

// The To check part: the bar offers it while questions wait, the questions show only on it, and
// once the last is answered the page is back on the trips.
TEST(TripsPageQuestions, TheToCheckPartHoldsTheQuestionsAndGivesWayWhenAllAreAnswered)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    SignalMarks marks(std::nullopt);
    const Trip sure = flight("AZ 4", "2027-03-02T09:00:00Z", "CDG", "Paris");
    const Trip maybe = flight("TP 837", "2027-03-04T09:00:00Z", "LIS", "Lisbon");
    const Trip other = flight("LH 20", "2027-03-03T09:00:00Z", "MUC", "Munich");
    TripsPage::Services services;
    services.trips = [sure](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{sure}; };
    services.unsure = [maybe, other](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{maybe, other}; };
    services.marks = &marks;
    services.clock = [] { return utc("2027-03-01T09:00:00Z"); };
    // A finding of another kind waits too: it follows the trips' questions.
    Maybe link;
    link.kind = SignalKind::Health;
    link.key = QStringLiteral("late-coffee>sleep");
    link.question = QStringLiteral("Is this right?");
    link.text = QStringLiteral("Coffee after 3 pm shortens your sleep");
    services.otherUnsure = [link](QDateTime) -> QCoro::Task<QList<Maybe>> { co_return QList<Maybe>{link}; };
    TripsPage page(std::move(services));
    EXPECT_EQ(page.parts().size(), 1);
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 3; }));
    ASSERT_EQ(page.parts().size(), 2);
    EXPECT_EQ(page.parts()[1].toMap().value("title").toString(), "To check 3");
    QStringList asked;
    for (const QVariant &row : page.maybes())
        asked << qobject_cast<MaybeRowModel *>(row.value<QObject *>())->maybeId();
    EXPECT_EQ(asked, (QStringList{tripMaybe(other).id(), tripMaybe(maybe).id(), link.id()}));
    page.setPart(QStringLiteral("nonsense"));
    EXPECT_EQ(page.part(), "trips");

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("trips"), QVariant::fromValue<QObject *>(&page)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();
    auto *bar = item->findChild<QQuickItem *>(QStringLiteral("tripsPartBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    auto *unsure = item->findChild<QQuickItem *>(QStringLiteral("unsureTrips"));
    ASSERT_NE(unsure, nullptr);
    EXPECT_FALSE(unsure->isVisible());
    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    ASSERT_TRUE(waitUntil([&] { return hero->isVisible(); }));

    // the bar's second segment, To check
    ASSERT_EQ(itemsNamed(bar, QStringLiteral("segment1")).size(), 1);
    QMetaObject::invokeMethod(bar, "activated", Q_ARG(QVariant, QVariant(QStringLiteral("unsure"))));
    EXPECT_EQ(page.part(), "unsure");
    ASSERT_TRUE(waitUntil([&] { return unsure->isVisible() && !hero->isVisible(); }));
    // The heading over the card is amber, the questions' card rounded 24.
    auto *symbol = item->findChild<QQuickItem *>(QStringLiteral("unsureSymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->property("color").value<QColor>(), QColor(QStringLiteral("#F59E0B")));
    auto *card = item->findChild<QQuickItem *>(QStringLiteral("unsureCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->property("radius").toDouble(), 24.0);
    EXPECT_TRUE(waitUntil([&] {
        return symbol->mapToScene(QPointF(0, symbol->height())).y() < card->mapToScene(QPointF(0, 0)).y();
    })) << "the heading stands over the card";

    for (const QVariant &row : page.maybes())
        qobject_cast<MaybeRowModel *>(row.value<QObject *>())->confirm();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().isEmpty(); }));
    // The health finding's answer is the health kind's mark, as the health page records it.
    const std::optional<SignalMarks::Mark> kept = marks.latestMark(SignalKind::Health, link.key);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->confirmed);
    // The last answer takes To check out of the bar, which with Trips alone isn't drawn, and the
    // page back to the trips: never an empty page with no way out.
    EXPECT_EQ(page.parts().size(), 1);
    EXPECT_EQ(page.part(), "trips");
    ASSERT_TRUE(waitUntil([&] { return hero->isVisible() && !unsure->isVisible() && !bar->isVisible(); }));
}

// The trips' questions don't wait for the slower search of the other kinds, and a reload keeps
// the other kinds' questions up while they are looked for again.
TEST(TripsPageQuestions, TheTripsQuestionsShowWhileTheOtherKindsAreLookedFor)
{
    SignalMarks marks(std::nullopt);
    const Trip maybe = flight("TP 837", "2027-03-04T09:00:00Z", "LIS", "Lisbon");
    Maybe promise;
    promise.kind = SignalKind::Promise;
    promise.key = QStringLiteral("illsendyoutheslides|anna");
    promise.question = QStringLiteral("Did you promise this?");
    promise.text = QStringLiteral("Send Anna the slides");
    QList<std::shared_ptr<QPromise<QList<Maybe>>>> searches;
    TripsPage::Services services;
    services.trips = [](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{}; };
    services.unsure = [maybe](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{maybe}; };
    services.otherUnsure = [&searches](QDateTime) -> QCoro::Task<QList<Maybe>> {
        auto search = std::make_shared<QPromise<QList<Maybe>>>();
        search->start();
        searches << search;
        QFuture<QList<Maybe>> future = search->future();
        const QList<Maybe> found = co_await future;
        co_return found;
    };
    services.marks = &marks;
    services.clock = [] { return utc("2027-03-01T09:00:00Z"); };
    TripsPage page(std::move(services));
    const auto asked = [&page] {
        QStringList ids;
        for (const QVariant &row : page.maybes())
            ids << qobject_cast<MaybeRowModel *>(row.value<QObject *>())->maybeId();
        return ids;
    };
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 1; }));
    EXPECT_EQ(asked(), QStringList{tripMaybe(maybe).id()});
    ASSERT_EQ(searches.size(), 1);
    searches[0]->addResult(QList<Maybe>{promise});
    searches[0]->finish();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 2; }));
    EXPECT_EQ(page.parts().last().toMap().value("title").toString(), "To check 2");
    page.setPart(QStringLiteral("unsure"));

    page.reload();
    ASSERT_TRUE(waitUntil([&] { return searches.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked(), (QStringList{tripMaybe(maybe).id(), promise.id()}));
    EXPECT_EQ(page.part(), "unsure");
    searches[1]->addResult(QList<Maybe>{});
    searches[1]->finish();
    ASSERT_TRUE(waitUntil([&] { return page.maybes().size() == 1; }));
}

// The Promises part: the bar offers "Promises N" between the trips and To check while promises
// about trips are listed, the part shows them as "Promises for your trips", and once the list has
// none the bar drops the part and the page is back on the trips.
TEST(TripsPagePromises, ThePromisesPartListsTheTripPromisesAndGivesWayWhenNoneIsLeft)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    struct Marks final : brief::PromiseMarks {
        std::function<void()> setMarked(const brief::Promise &, bool) override { return [] {}; }
    };
    const auto promise = [](const QString &text, brief::PromiseArea area) {
        brief::Promise p;
        p.id = QUuid::createUuid();
        p.text = text;
        p.area = area;
        p.at = utc("2027-02-28T09:00:00Z");
        return p;
    };
    QList<brief::Promise> found{promise("I'll book the hotel in Paris", brief::PromiseArea::Trip),
                                promise("I'll send the deck", brief::PromiseArea::Work),
                                promise("I'll print the boarding passes", brief::PromiseArea::Trip)};
    brief::PromiseFeed feed;
    feed.promises = [&found] { return found; };
    std::function<void()> tell;
    feed.watch = [&tell](QObject *, std::function<void()> changed) { tell = std::move(changed); };
    feed.marks = std::make_shared<Marks>();

    const Trip sure = flight("AZ 4", "2027-03-02T09:00:00Z", "CDG", "Paris");
    TripsPage::Services services;
    services.trips = [sure](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{sure}; };
    services.clock = [] { return utc("2027-03-01T09:00:00Z"); };
    TripsPage page(std::move(services));
    brief::PromiseListModel promises(brief::PromiseArea::Trip, feed);
    QObject::connect(&promises, &brief::PromiseListModel::rowsChanged, &page, [&] { page.setPromiseCount(promises.count()); });
    page.setPart(QStringLiteral("promises"));
    EXPECT_EQ(page.part(), "trips") << "no part without promises";
    page.setPromiseCount(promises.count());
    page.reload();
    ASSERT_EQ(page.parts().size(), 2);
    EXPECT_EQ(page.parts()[1].toMap().value("part").toString(), "promises");
    EXPECT_EQ(page.parts()[1].toMap().value("title").toString(), "Promises 2");

    QQmlEngine engine;
    prepareTripViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Trips/TripsPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1280, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("trips"), QVariant::fromValue<QObject *>(&page)},
         {QStringLiteral("promises"), QVariant::fromValue<QObject *>(&promises)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1280, 900));
    window.show();
    auto *hero = item->findChild<QQuickItem *>(QStringLiteral("heroPass"));
    auto *list = item->findChild<QQuickItem *>(QStringLiteral("tripPromises"));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return hero->isVisible(); }));
    EXPECT_FALSE(list->isVisible());

    QMetaObject::invokeMethod(item->findChild<QQuickItem *>(QStringLiteral("tripsPartBar")), "activated",
                              Q_ARG(QVariant, QVariant(QStringLiteral("promises"))));
    EXPECT_EQ(page.part(), "promises");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && !hero->isVisible(); }));
    EXPECT_EQ(list->property("title").toString(), "Promises for your trips");
    QStringList texts;
    for (QQuickItem *row : itemsNamed(list, QStringLiteral("mainText")))
        texts << row->property("text").toString();
    EXPECT_EQ(texts, (QStringList{"Book the hotel in Paris", "Print the boarding passes"}));

    // The next search finds no trip promise: the part goes and the trips come back.
    found = {promise("I'll send the deck", brief::PromiseArea::Work)};
    ASSERT_TRUE(tell);
    tell();
    EXPECT_EQ(page.part(), "trips");
    EXPECT_EQ(page.parts().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return hero->isVisible() && !list->isVisible(); }));
}

} // namespace
} // namespace mivel::test
