// The today page's stat cards: the usual focus and recovery they compare with, the headline, the
// comparison line of each section with its fall-back to the tile's detail, the next trip (one end
// for every "not over"), the life lines (renewals from today on, the next bill), the picture's
// width; the model over an overview model with its stores read on a worker, and its shut-down.
#include "overview/statcard.h"
#include "overview/statcards.h"

#include "support/coro.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// A fixed Tuesday morning: every date below is made from it.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0), kBerlin);

TripClock clock24()
{
    TripClock c;
    c.zone = kBerlin;
    c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    c.hours = HourCycle::TwentyFour;
    return c;
}

WorkDay day(int daysBefore, std::optional<std::pair<double, double>> activeFocus)
{
    WorkDay d;
    d.day = kNow.addDays(-daysBefore);
    if (activeFocus) {
        DayStats stats;
        stats.active = activeFocus->first;
        stats.focus = activeFocus->second;
        d.stats = stats;
    }
    return d;
}

overview::Inputs inputs()
{
    overview::Inputs in;
    in.now = kNow;
    in.clock = clock24();
    return in;
}

overview::Summary summary(overview::Section section, const QString &id, std::optional<double> number,
                          overview::Format format = {}, const QString &detail = QStringLiteral("the detail"))
{
    overview::Summary s;
    s.section = section;
    s.primary.id = id;
    s.primary.section = section;
    s.primary.title = QStringLiteral("Tile title");
    s.primary.number = number;
    s.primary.format = format;
    s.primary.value = QStringLiteral("value");
    s.primary.detail = detail;
    return s;
}

Trip trip(const QString &from, const QString &to, QDateTime departs, std::optional<QDateTime> arrives = std::nullopt)
{
    Trip t;
    t.from.code = from;
    t.to.code = to;
    t.number = from + to;
    t.departs = std::move(departs);
    t.arrives = std::move(arrives);
    return t;
}

TEST(StatCardBaselines, UsualFocusCountsEarlierDaysWithFocus)
{
    const struct {
        const char *name;
        std::optional<QList<WorkDay>> week;
        FocusWeek expected;
    } cases[] = {
        {"no week", std::nullopt, {}},
        {"an empty week", QList<WorkDay>{}, {}},
        // Days without statistics or without focus are left out, active time or not: the mean
        // of 3,600, 1,800 and 5,400.
        {"six days",
         QList<WorkDay>{day(5, {{7200, 0}}), day(4, {{7200, 3600}}), day(3, std::nullopt), day(2, {{0, 1800}}),
                        day(1, {{9000, 5400}}), day(0, {{3000, 1200}})},
         {1200.0, 3600.0}},
        {"one day", QList<WorkDay>{day(0, {{3000, 600}})}, {600.0, std::nullopt}},
        {"one earlier day with focus",
         QList<WorkDay>{day(2, {{9000, 0}}), day(1, {{9000, 5400}}), day(0, {{3000, 0}})}, {0.0, std::nullopt}},
        {"today without statistics",
         QList<WorkDay>{day(2, {{7200, 3600}}), day(1, {{9000, 5400}}), day(0, std::nullopt)}, {std::nullopt, 4500.0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusComparison(c.week), c.expected);
    }
}

TEST(StatCardBaselines, UsualRecoveryIsTheMedianOfTheDaysBefore)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QList<double> week;
        std::optional<double> expected;
    } cases[] = {
        {{60, 70, 80, 90}, 70.0},
        {{50, 70, 60, 80, 99}, 65.0},
        {{60, 70, 80}, std::nullopt},
        {{}, std::nullopt},
        // A score that isn't a number is no score: 60, 70, 80 remain.
        {{60, nan, 70, 80, 90}, 70.0},
        {{nan, 70, 80, 90}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<double>(c.week.begin(), c.week.end())));
        EXPECT_EQ(usualRecovery(c.week), c.expected);
    }
}

TEST(StatCardTexts, EachSectionComparesOrFallsBackToTheDetail)
{
    using overview::Section;
    const overview::Format percent{overview::Format::Kind::Percent, {}};
    const overview::Format euros = overview::Format::money(QStringLiteral("€"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto week = [](double todayFocus) {
        return QList<WorkDay>{day(2, {{7200, 3600}}), day(1, {{7200, 3600}}), day(0, {{7200, todayFocus}})};
    };
    auto money = [](double spent, double previous) {
        MoneySummary m;
        m.spent = spent;
        m.previous = previous;
        return m;
    };
    const struct {
        const char *name;
        overview::Summary summary;
        std::function<void(overview::Inputs &)> set;
        QString title;
        QString headline;
        QString comparison;
        QString tone; // of the comparison's first piece
    } cases[] = {
        {"recovery below a usual of 61.5: −3.5 made −4", summary(Section::Health, QStringLiteral("recovery"), 58, percent),
         [](overview::Inputs &in) { in.recoveryWeek = {60, 61, 62, 63, 58}; }, QStringLiteral("Recovery"),
         QStringLiteral("58%"), QStringLiteral("\u22124 vs your usual"), QStringLiteral("bad")},
        {"recovery above a usual of 57.5: 0.5 made 1", summary(Section::Health, QStringLiteral("recovery"), 58, percent),
         [](overview::Inputs &in) { in.recoveryWeek = {56, 57, 58, 59, 58}; }, QStringLiteral("Recovery"),
         QStringLiteral("58%"), QStringLiteral("+1 vs your usual"), QStringLiteral("good")},
        {"recovery without three earlier days", summary(Section::Health, QStringLiteral("recovery"), 58, percent),
         [](overview::Inputs &in) { in.recoveryWeek = {60, 61, 58}; }, QStringLiteral("Recovery"), QStringLiteral("58%"),
         QStringLiteral("the detail"), QStringLiteral("muted")},
        {"a recovery that isn't a number", summary(Section::Health, QStringLiteral("recovery"), nan, percent),
         [](overview::Inputs &in) { in.recoveryWeek = {60, 61, 62, 63, 58}; }, QStringLiteral("Recovery"),
         QStringLiteral("value"), QStringLiteral("the detail"), QStringLiteral("muted")},
        {"a health card led by another tile", summary(Section::Health, QStringLiteral("training"), 3),
         [](overview::Inputs &in) { in.recoveryWeek = {60, 61, 62, 63, 58}; }, QStringLiteral("Tile title"),
         QStringLiteral("3"), QStringLiteral("the detail"), QStringLiteral("muted")},
        {"focus 59.6 minutes under the usual: −1 h", summary(Section::Work, QStringLiteral("work"), 5),
         [&](overview::Inputs &in) { in.week = week(3600 - 3576); }, QStringLiteral("Focus today"),
         QStringLiteral("0 h 00"), QStringLiteral("\u22121 h vs your usual"), QStringLiteral("warn")},
        {"focus 20 minutes over: 1 h 20 today", summary(Section::Work, QStringLiteral("work"), 5),
         [&](overview::Inputs &in) { in.week = week(4800); }, QStringLiteral("Focus today"), QStringLiteral("1 h 20"),
         QStringLiteral("+20 min vs your usual"), QStringLiteral("good")},
        {"185 minutes of focus, 125 more than usual", summary(Section::Work, QStringLiteral("work"), 5),
         [&](overview::Inputs &in) { in.week = week(185 * 60); }, QStringLiteral("Focus today"), QStringLiteral("3 h 05"),
         QStringLiteral("+2 h 05 vs your usual"), QStringLiteral("good")},
        {"no statistics for today", summary(Section::Work, QStringLiteral("work"), 5),
         [](overview::Inputs &in) { in.week = QList<WorkDay>{day(2, {{7200, 3600}}), day(1, {{7200, 3600}}), day(0, std::nullopt)}; },
         QStringLiteral("Focus today"), QStringLiteral("5"), QStringLiteral("the detail"), QStringLiteral("muted")},
        {"spending up 12% on February", summary(Section::Life, QStringLiteral("money"), 112, euros),
         [&](overview::Inputs &in) { in.money = money(112, 100); }, QStringLiteral("Spent in March"),
         QStringLiteral("€112"), QStringLiteral("\u2191 12% vs February"), QStringLiteral("warn")},
        {"spending unchanged", summary(Section::Life, QStringLiteral("money"), 100, euros),
         [&](overview::Inputs &in) { in.money = money(100, 100); }, QStringLiteral("Spent in March"),
         QStringLiteral("€100"), QStringLiteral("\u2193 0% vs February"), QStringLiteral("good")},
        {"nothing spent last month", summary(Section::Life, QStringLiteral("money"), 100, euros),
         [&](overview::Inputs &in) { in.money = money(100, 0); }, QStringLiteral("Spent in March"),
         QStringLiteral("€100"), QStringLiteral("the detail"), QStringLiteral("muted")},
        {"no money summary", summary(Section::Life, QStringLiteral("money"), 100, euros), [](overview::Inputs &) {},
         QStringLiteral("Spent in March"), QStringLiteral("€100"), QStringLiteral("the detail"), QStringLiteral("muted")},
        {"a life card led by the documents", summary(Section::Life, QStringLiteral("documents"), 2),
         [&](overview::Inputs &in) { in.money = money(112, 100); }, QStringLiteral("Tile title"), QStringLiteral("2"),
         QStringLiteral("the detail"), QStringLiteral("muted")},
        {"a card without a detail says nothing more", summary(Section::Work, QStringLiteral("work"), 5, {}, QString()),
         [](overview::Inputs &) {}, QStringLiteral("Focus today"), QStringLiteral("5"), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        overview::Inputs in = inputs();
        c.set(in);
        const StatCardText card = statCard(c.summary, in);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.headlineText(), c.headline);
        EXPECT_EQ(card.comparisonText(), c.comparison);
        EXPECT_EQ(card.comparison.isEmpty() ? QString() : card.comparison.first().tone, c.tone);
    }
}

// Only a number gathers from stardust ("text"); the focus hours, the trip and a value without a
// number are drawn at once in the same look ("plain").
TEST(StatCardTexts, OnlyANumberGathersFromStardust)
{
    using overview::Section;
    const overview::Format percent{overview::Format::Kind::Percent, {}};
    const QList<WorkDay> week{day(2, {{7200, 3600}}), day(1, {{7200, 3600}}), day(0, {{7200, 4800}})};
    const struct {
        const char *name;
        overview::Summary summary;
        bool withWeek;
        QStringList tones;
    } cases[] = {
        {"recovery", summary(Section::Health, QStringLiteral("recovery"), 58, percent), false, {QStringLiteral("text")}},
        {"a value without a number", summary(Section::Health, QStringLiteral("recovery"), std::nullopt), false,
         {QStringLiteral("plain")}},
        {"the focus hours", summary(Section::Work, QStringLiteral("work"), 5), true,
         {QStringLiteral("plain"), QStringLiteral("muted"), QStringLiteral("plain")}},
        {"work without today's statistics", summary(Section::Work, QStringLiteral("work"), 5), false, {QStringLiteral("text")}},
        {"the trip's countdown", summary(Section::Trips, QStringLiteral("trip"), 3), false, {QStringLiteral("plain")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        overview::Inputs in = inputs();
        if (c.withWeek)
            in.week = week;
        QStringList tones;
        for (const Piece &p : statCard(c.summary, in).headline)
            tones << p.tone;
        EXPECT_EQ(tones, c.tones);
    }
}

TEST(StatCardTexts, TheTripsCardNamesTheRouteAndTheNextTripNotOver)
{
    overview::Summary s = summary(overview::Section::Trips, QStringLiteral("trip"), std::nullopt);
    s.primary.value = QStringLiteral("in 3 days");
    s.primary.route = {QStringLiteral("LIS"), QStringLiteral("AMS")};
    overview::Inputs in = inputs();

    // Left half an hour ago with no arrival: not over (an hour after the departure), so it is the
    // next trip, on its way; the later one leaves after it.
    const Trip flying = trip(QStringLiteral("BER"), QStringLiteral("LIS"), kNow.addSecs(-1800));
    const Trip later = trip(QStringLiteral("LIS"), QStringLiteral("AMS"), QDateTime(QDate(2026, 3, 13), QTime(9, 5), kBerlin));
    const Trip over = trip(QStringLiteral("AMS"), QStringLiteral("BER"), kNow.addSecs(-7200));
    in.trips = QList<Trip>{later, over, flying};
    ASSERT_TRUE(nextTrip(in.trips, kNow));
    EXPECT_EQ(nextTrip(in.trips, kNow)->number, QStringLiteral("BERLIS"));
    StatCardText card = statCard(s, in);
    EXPECT_EQ(card.headlineText(), QStringLiteral("in 3 days"));
    EXPECT_TRUE(card.comparisonText().startsWith(QStringLiteral("LIS \u2192 AMS \u00B7 Tue ")))
        << qPrintable(card.comparisonText());
    ASSERT_TRUE(card.tripProgress);
    EXPECT_GT(*card.tripProgress, 0);
    EXPECT_TRUE(card.flight);

    // An arrival still ahead keeps a trip that left long ago.
    in.trips = QList<Trip>{later, trip(QStringLiteral("AMS"), QStringLiteral("BER"), kNow.addSecs(-7200), kNow.addSecs(600))};
    EXPECT_EQ(nextTrip(in.trips, kNow)->number, QStringLiteral("AMSBER"));

    // The departure of the next trip, on Friday at 09:05.
    in.trips = QList<Trip>{later, over};
    card = statCard(s, in);
    EXPECT_TRUE(card.comparisonText().startsWith(QStringLiteral("LIS \u2192 AMS \u00B7 Fri ")))
        << qPrintable(card.comparisonText());
    EXPECT_EQ(card.tripProgress, 0.0);

    // Half past midnight on Friday in Berlin is still Thursday evening at Lisbon airport: the
    // weekday goes with the time written, on Lisbon's clock.
    in.trips = QList<Trip>{trip(QStringLiteral("LIS"), QStringLiteral("AMS"), QDateTime(QDate(2026, 3, 13), QTime(0, 30), kBerlin))};
    EXPECT_EQ(statCard(s, in).comparisonText(), QStringLiteral("LIS \u2192 AMS \u00B7 Thu 23:30 WET"));

    // No next trip: the route alone and no line.
    in.trips = QList<Trip>{over};
    card = statCard(s, in);
    EXPECT_EQ(card.comparisonText(), QStringLiteral("LIS \u2192 AMS"));
    EXPECT_FALSE(card.tripProgress);

    // A route of one place: the detail.
    s.primary.route = {QStringLiteral("LIS")};
    EXPECT_EQ(statCard(s, in).comparisonText(), QStringLiteral("the detail"));
}

TEST(StatCardTexts, TheLifeCardShowsTheWeeksRenewalsThenTheNextBill)
{
    const overview::Summary s = summary(overview::Section::Life, QStringLiteral("money"), 100, overview::Format::money(QStringLiteral("€")));
    auto subscription = [](QDateTime next) {
        Subscription sub;
        sub.name = QStringLiteral("Stream");
        sub.next = std::move(next);
        return sub;
    };
    const BillDue bill{QStringLiteral("City Power"), kNow.addDays(1)};
    const struct {
        const char *name;
        QList<QDateTime> charges;
        std::optional<BillDue> bill;
        QString extra;
    } cases[] = {
        {"three this week and a bill", {kNow.addDays(1), kNow.addDays(3), kNow.addDays(7)}, bill, QStringLiteral("3 to renew")},
        // A charge a week and a minute away isn't this week's renewal; one whose date has gone by
        // is still to renew.
        {"only the bill", {kNow.addDays(7).addSecs(60)}, bill, QStringLiteral("City Power due tomorrow")},
        {"earlier today still counts", {QDateTime(kNow.date(), QTime(0, 30), kBerlin)}, std::nullopt, QStringLiteral("1 to renew")},
        {"one gone by last week counts", {kNow.addDays(-8), kNow.addDays(8)}, bill, QStringLiteral("1 to renew")},
        {"nothing", {}, std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        overview::Inputs in = inputs();
        for (const QDateTime &at : c.charges)
            in.upcoming << subscription(at);
        EXPECT_EQ(statCard(s, in, c.bill).extra, c.extra);
    }
}

TEST(StatCardTexts, ThePictureTakesAThirdOfTheCardWithinItsBounds)
{
    EXPECT_DOUBLE_EQ(statArtWidth(200), 78);
    EXPECT_DOUBLE_EQ(statArtWidth(300), 99);
    EXPECT_DOUBLE_EQ(statArtWidth(400), 112);
    EXPECT_DOUBLE_EQ(statArtWidth(std::numeric_limits<double>::quiet_NaN()), 78);
}

// The model: a card per summary of the overview model, the comparisons once the worker's read of
// the stores is in, a click opening the section's link, nothing read or built after the shut-down.
TEST(StatCardsModel, BuildsFromTheSummariesAndTheStoresReadOnAWorker)
{
    overview::Feed feed;
    feed.now = [] { return kNow; };
    feed.clock = clock24;
    feed.stores = [](QDateTime, QList<Trip>) {
        overview::Inputs in;
        in.readiness.tier = health::Readiness::Tier::Steady;
        in.readiness.recovery = 58;
        in.recoveryWeek = {60, 61, 62, 63, 58};
        return in;
    };
    QUrl opened;
    feed.openUrl = [&](const QUrl &url) { opened = url; };
    overview::OverviewModel model(feed);
    ASSERT_TRUE(test::waitUntil([&] { return !model.reading() && !model.summaryList().isEmpty(); }));

    std::atomic<int> reads = 0;
    StatFeed stats;
    stats.overview = &model;
    stats.now = [] { return kNow; };
    stats.clock = clock24;
    stats.stores = [&reads](QDateTime, QList<Trip>) {
        ++reads;
        overview::Inputs in;
        in.recoveryWeek = {60, 61, 62, 63, 58};
        return in;
    };
    StatCards cards(stats);
    QSignalSpy changed(&cards, &StatCards::changed);
    ASSERT_EQ(cards.cardList().size(), model.summaryList().size());
    ASSERT_TRUE(test::waitUntil([&] { return !cards.reading() && changed.size() > 0; }));
    const StatCardText &health = cards.cardList().first();
    EXPECT_EQ(health.section, QStringLiteral("health"));
    EXPECT_EQ(health.title, QStringLiteral("Recovery"));
    EXPECT_EQ(health.comparisonText(), QStringLiteral("\u22124 vs your usual"));
    EXPECT_EQ(cards.cards().first().toMap().value(QStringLiteral("comparisonText")).toString(), health.comparisonText());

    // A rebuild within the minute reads no store again.
    cards.refresh();
    EXPECT_EQ(reads, 1);

    cards.open(QStringLiteral("health"));
    EXPECT_EQ(opened, QUrl(QStringLiteral("mivel://dashboard?section=health")));

    cards.shutDown();
    opened = QUrl();
    cards.open(QStringLiteral("health"));
    cards.refresh();
    EXPECT_FALSE(opened.isValid());
    EXPECT_EQ(reads, 1);
}

} // namespace
