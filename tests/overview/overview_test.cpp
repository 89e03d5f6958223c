// The overview as tables: the numbers, due labels, expiries and departures written on Berlin's
// clock (its spring-forward day included), each tile's states and edges, the entry alert, the
// four summaries' primaries and chips, the summary line, the weekly training from workouts, and
// the model over a feed whose store read runs on a worker (change-only, waited for at the
// shut-down). Dates in other locales are checked against python3-babel.

#include "overview/overviewfeed.h"
#include "app/clocktext.h"
#include "overview/overview.h"
#include "overview/overviewmodel.h"
#include "money/moneystore.h"
#include "healthstore/healthstore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace mivel;
using namespace mivel::overview;

namespace {

const QTimeZone kZone("Europe/Berlin");

TripClock clock24(const char *locale = "en_GB")
{
    TripClock c;
    c.zone = kZone;
    c.locale = QLocale(QString::fromLatin1(locale));
    c.hours = HourCycle::TwentyFour;
    return c;
}

QDateTime at(int y, int m, int d, int h = 9, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kZone);
}

Inputs base(QDateTime now = at(2026, 3, 10))
{
    Inputs in;
    in.now = now;
    in.clock = clock24();
    in.brief = brief::Brief{};
    in.trips = QList<Trip>{};
    in.promises = QList<brief::Promise>{};
    in.week = QList<day::WorkDay>{};
    in.memoryOn = true;
    return in;
}

brief::Event event(const QString &title, QDateTime start, int minutes, bool allDay = false, bool busy = true)
{
    brief::Event e;
    e.uid = title;
    e.title = title;
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.allDay = allDay;
    e.busy = busy;
    e.tint = QStringLiteral("#112233");
    e.id = brief::eventId(e.uid, e.start);
    return e;
}

Trip trip(const QString &number, QDateTime departs, const QString &toCity, const QString &toCode,
          std::optional<QDateTime> arrives = std::nullopt)
{
    Trip t;
    t.number = number;
    t.departs = departs;
    t.arrives = arrives;
    t.from = {QStringLiteral("BER"), QStringLiteral("Berlin")};
    t.to = {toCode, toCity};
    return t;
}

Tile made(const char *id, Tile::State state, std::optional<double> number = std::nullopt, const char *unit = "",
          Format format = {})
{
    Tile t;
    t.id = QLatin1String(id);
    t.title = QLatin1String(id);
    t.symbol = QStringLiteral("s");
    t.tint = QStringLiteral("#000000");
    t.state = state;
    t.number = number;
    t.unit = QString::fromUtf8(unit);
    t.format = format;
    return t;
}

QString python(const QString &script)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// ---- texts ----

TEST(OverviewTexts, NumbersInTheirFormats)
{
    struct Case {
        Format format;
        double x;
        const char *text;
    };
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const Case cases[] = {
        {{Format::Kind::Count, {}}, 1839.5, "1,840"},
        {{Format::Kind::Kcal, {}}, 1839.4, "1,839"},
        {{Format::Kind::Percent, {}}, 71.5, "72%"},
        {{Format::Kind::Percent, {}}, -0.4, "0%"},
        {{Format::Kind::Hours, {}}, 0, "0 h"},
        {{Format::Kind::Hours, {}}, -1, "0 h"},
        {{Format::Kind::Hours, {}}, 0.75, "45 min"},
        {Format::money(QStringLiteral("€")), 99.999, "€100"},
        {Format::money(QStringLiteral("€")), 100.4, "€100"},
        {Format::money(QStringLiteral("€")), 12.5, "€12.50"},
        {Format::money(QStringLiteral("€")), 1250, "€1,250"},
        {{Format::Kind::Count, {}}, std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.format.text(c.x, en), QString::fromUtf8(c.text)) << c.x;
    // A ledger's currency code reads as every other money text of the app, whatever the locale.
    const struct {
        QLocale locale;
        double x;
        const char *text;
    } money[] = {
        {QLocale::c(), 397.15, "€397"},
        {QLocale::c(), 12.5, "€12.50"},
        {en, 352, "€352"},
        {QLocale(QLocale::German, QLocale::Germany), 397.15, "397\u00A0€"},
    };
    for (const auto &m : money)
        EXPECT_EQ(Format::money(QStringLiteral("EUR")).text(m.x, m.locale), QString::fromUtf8(m.text)) << m.locale.name().toStdString();
    EXPECT_NE(Format::money(QStringLiteral("€")), Format::money(QStringLiteral("$")));
    EXPECT_EQ(Format::money(QStringLiteral("€")), Format::money(QStringLiteral("€")));
    EXPECT_NE(Format::money(QString()), Format{});
}

TEST(OverviewTexts, DueExpiryAndDeparture)
{
    const TripClock c = clock24();
    const QDateTime today = at(2026, 3, 10, 0, 0);
    EXPECT_EQ(dueLabel(std::nullopt, today, c), "Any time");
    EXPECT_EQ(dueLabel(at(2026, 3, 10, 0, 0), today, c), "Today");
    EXPECT_EQ(dueLabel(at(2026, 3, 9, 0, 0), today, c), "Overdue");
    EXPECT_EQ(dueLabel(at(2026, 3, 10, 14, 0), today, c), "14:00");
    EXPECT_EQ(dueLabel(at(2026, 3, 13, 9, 0), today, c), "Fri 13");

    struct Expiry {
        int days;
        const char *phrase;
    };
    // Counted in calendar days across the spring-forward night (29 March), never as 24-hour spans.
    const Expiry expiries[] = {{0, "today"},         {1, "tomorrow"},       {-1, "yesterday"},   {-3, "3 days ago"},
                               {45, "in 45 days"},   {59, "in 59 days"},    {60, "in 2 months"}, {75, "in 2 months"},
                               {400, "in 13 months"}, {729, "in 24 months"}, {730, "in 2 years"}, {800, "in 2 years"}};
    const QDateTime evening = at(2026, 3, 20, 23, 30);
    for (const Expiry &e : expiries) {
        LifeDocument d;
        d.expires = QDateTime(evening.date().addDays(e.days), QTime(0, 30), kZone);
        EXPECT_EQ(expiryPhrase(d, evening, kZone), QLatin1String(e.phrase)) << e.days;
    }
    EXPECT_EQ(expiryPhrase(LifeDocument{}, evening, kZone), "no date");

    struct Depart {
        QDateTime departs;
        QDateTime now;
        const char *phrase;
    };
    const Depart departs[] = {
        {at(2026, 3, 10, 9, 59), at(2026, 3, 10, 9, 0), "in 59 min"},
        {at(2026, 3, 10, 9, 0).addSecs(20), at(2026, 3, 10, 9, 0), "in 1 min"},
        {at(2026, 3, 10, 8, 0), at(2026, 3, 10, 9, 0), "in 1 min"},
        {at(2026, 3, 10, 11, 36), at(2026, 3, 10, 9, 0), "in 3 h"},
        {at(2026, 3, 11, 0, 1), at(2026, 3, 10, 23, 0), "tomorrow"},
        {at(2026, 3, 14, 8, 0), at(2026, 3, 10, 9, 0), "in 4 days"},
        // 28 → 30 March: two calendar days over a 47-hour span.
        {at(2026, 3, 30, 8, 0), at(2026, 3, 28, 9, 0), "in 2 days"},
    };
    for (const Depart &d : departs)
        EXPECT_EQ(departPhrase(d.departs, d.now, kZone), QLatin1String(d.phrase)) << d.departs.toString().toStdString();
}

TEST(OverviewTexts, DatesAgreeWithBabel)
{
    // The subscription line's day and month and the due label's weekday and day, as CLDR writes
    // them in each locale (babel's skeleton matcher as the independent peer).
    // (Japanese is left out: babel's skeleton matcher widens its weekday to the full name where
    // ICU keeps "(土)".)
    const char *locales[] = {"en_US", "en_GB", "de_DE", "fr_FR", "it_IT"};
    QString script = QStringLiteral("from babel.dates import format_skeleton\nimport datetime\n"
                                    "d = datetime.date(2026, 3, 14)\n");
    QStringList ours;
    for (const char *locale : locales) {
        script += QStringLiteral("print(format_skeleton('MMMd', d, locale='%1'))\n").arg(QLatin1String(locale));
        script += QStringLiteral("print(format_skeleton('EEEd', d, locale='%1'))\n").arg(QLatin1String(locale));
        TripClock c = clock24(locale);
        Subscription s;
        s.name = QStringLiteral("Gym");
        s.next = at(2026, 3, 14, 12, 0);
        ours << subscriptionLine(s, at(2026, 3, 10), c).lead;
        ours << dueLabel(at(2026, 3, 14, 12, 0), at(2026, 3, 10, 0, 0), c);
    }
    QStringList theirs = python(script).split(u'\n');
    const auto plain = [](QString s) { return s.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' '); };
    ASSERT_EQ(theirs.size(), ours.size()) << theirs.join(u'|').toStdString();
    for (qsizetype i = 0; i < ours.size(); ++i)
        EXPECT_EQ(plain(ours[i]), plain(theirs[i])) << i;
}

TEST(OverviewTexts, SummaryLine)
{
    struct Case {
        std::optional<double> today;
        std::optional<double> recovery;
        std::optional<double> todo;
        bool ready;
        const char *line;
    };
    const Case cases[] = {
        {std::nullopt, 72, std::nullopt, true, "A free day · recovery 72% · nothing due"},
        {2.9, std::nullopt, 4, true, "2 events left · 4 to do"},
        {0, std::nullopt, std::nullopt, true, "0 events left · nothing due"},
        {3, 72, 4, false, "Everything in one place."},
    };
    for (const Case &c : cases) {
        const Tile::State on = c.ready ? Tile::State::Ready : Tile::State::Loading;
        const Tile today = made("today", on, c.today, "events left");
        const Tile recovery = made("recovery", on, c.recovery, "recovery", {Format::Kind::Percent, {}});
        const Tile todo = made("todo", on, c.todo, "to do");
        EXPECT_EQ(summaryLine({today, recovery, todo}), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(summaryLine({}), "Everything in one place.");
    // The first letter by its full case mapping: a leading sharp s becomes "SS".
    const QList<Tile> sharp{made("recovery", Tile::State::Ready, 72, "\u00DFcore", {Format::Kind::Percent, {}})};
    EXPECT_EQ(summaryLine(sharp), QString::fromUtf8("SScore 72%"));
    const QList<Tile> lower{made("today", Tile::State::Ready, std::nullopt, "")};
    EXPECT_EQ(summaryLine(lower), "A free day");
    Tile weird = made("todo", Tile::State::Ready);
    weird.number.reset();
    EXPECT_EQ(summaryLine({weird}), "Nothing due");
}

// ---- tiles ----

TEST(OverviewTiles, CalendarTile)
{
    const QDateTime now = at(2026, 3, 10, 9, 0);
    struct Case {
        const char *name;
        QList<brief::Event> events;
        std::optional<double> number;
        const char *value;
        const char *unit;
        const char *detail;
        QStringList leads;
    };
    const Case cases[] = {
        {"empty day", {}, std::nullopt, "Free", "", "Nothing on your calendar today", {}},
        {"all over", {event("Stand-up", now.addSecs(-7200), 30)}, std::nullopt, "Free", "",
         "Nothing more on your calendar today", {}},
        {"under way", {event("Review", now.addSecs(-600), 60)}, 1, "", "event left", "Now · Review", {"08:50"}},
        {"next", {event("Lunch", at(2026, 3, 10, 12, 30), 60), event("Call", at(2026, 3, 10, 10, 0), 30)}, 2, "",
         "events left", "Next · Call at 10:00", {"10:00", "12:30"}},
        {"all-day and four timed",
         {event("Holiday", at(2026, 3, 10, 0, 0), 1440, true), event("A", at(2026, 3, 10, 10, 0), 30),
          event("B", at(2026, 3, 10, 11, 0), 30), event("C", at(2026, 3, 10, 12, 0), 30),
          event("D", at(2026, 3, 10, 13, 0), 30)},
         4, "", "events left", "Next · A at 10:00", {"All day", "10:00", "11:00"}},
        {"only all-day", {event("Holiday", at(2026, 3, 10, 0, 0), 1440, true)}, 0, "", "events left",
         "Only all-day events left", {"All day"}},
        {"free all-day counts for nothing", {event("Birthdays", at(2026, 3, 10, 0, 0), 1440, true, false)},
         std::nullopt, "Free", "", "Nothing on your calendar today", {}},
    };
    for (const Case &c : cases) {
        Inputs in = base(now);
        in.brief->events = c.events;
        const Tile t = todayTile(in);
        EXPECT_EQ(t.state, Tile::State::Ready) << c.name;
        EXPECT_EQ(t.number, c.number) << c.name;
        EXPECT_EQ(t.value, QLatin1String(c.value)) << c.name;
        EXPECT_EQ(t.unit, QLatin1String(c.unit)) << c.name;
        EXPECT_EQ(t.detail, QString::fromUtf8(c.detail)) << c.name;
        QStringList leads;
        for (const Line &l : t.lines)
            leads << l.lead;
        EXPECT_EQ(leads, c.leads) << c.name;
    }
    Inputs none = base(now);
    none.brief.reset();
    EXPECT_EQ(todayTile(none).state, Tile::State::Loading);
    Inputs blocked = base(now);
    blocked.brief->calendarBlocked = true;
    EXPECT_EQ(todayTile(blocked).state, Tile::State::Empty);
}

TEST(OverviewTiles, TodoTile)
{
    const QDateTime now = at(2026, 3, 10, 9, 0);
    Inputs in = base(now);
    in.brief->reminders = {{"a", "Pay rent", at(2026, 3, 9, 23, 0), {}, {}},
                           {"b", "Call mum", at(2026, 3, 10, 0, 0), {}, {}},
                           {"c", "Water plants", std::nullopt, {}, {}}};
    brief::Promise p1;
    p1.text = QStringLiteral("I'll send the slides");
    p1.to = QStringLiteral("Anna");
    in.brief->promises = {p1, p1};
    const Tile t = todoTile(in);
    EXPECT_EQ(t.number, 5);
    EXPECT_EQ(t.detail, "1 overdue · 2 promises");
    ASSERT_EQ(t.lines.size(), 3);
    EXPECT_EQ(t.lines[0].lead, "Overdue");
    EXPECT_EQ(t.lines[0].tint, QStringLiteral("#F97316"));
    EXPECT_EQ(t.lines[1].lead, "Today");
    EXPECT_FALSE(t.lines[1].tint.has_value());
    EXPECT_EQ(t.lines[2].lead, "Any time");

    Inputs promisesOnly = base(now);
    promisesOnly.brief->promises = {p1};
    EXPECT_EQ(todoTile(promisesOnly).detail, "1 promise");
    EXPECT_EQ(todoTile(promisesOnly).lines.first().lead, "Promise");
    Inputs clear = base(now);
    EXPECT_EQ(todoTile(clear).value, "All clear");
    clear.brief->reminders = {{"x", "Later", at(2026, 3, 10, 20, 0), {}, {}}};
    EXPECT_EQ(todoTile(clear).detail, "Due by tonight");
}

TEST(OverviewTiles, RecoveryTile)
{
    using Tier = health::Readiness::Tier;
    struct Case {
        Tier tier;
        std::optional<int> score;
        std::optional<double> recovery;
        std::optional<double> sleep;
        Tile::State state;
        std::optional<double> number;
        std::optional<double> progress;
        const char *value;
        const char *detail;
        const char *tint;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {Tier::Steady, 64, std::nullopt, 7.5, Tile::State::Ready, 64, 0.64, "", "A steady day · slept 7 h 30", "#F59E0B"},
        {Tier::Push, 80, 104, std::nullopt, Tile::State::Ready, 104, 1.0, "", "Ready to push", "#22C55E"},
        // A recovery that isn't a number is no recovery: the score stands in, the ring stays a fraction.
        {Tier::Easy, 30, nan, nan, Tile::State::Ready, 30, 0.3, "", "Take it easy today", "#EF4444"},
        {Tier::Easy, std::nullopt, std::nullopt, 6.0, Tile::State::Ready, std::nullopt, std::nullopt,
         "Take it easy today", "slept 6 h", "#EF4444"},
        {Tier::Unknown, std::nullopt, std::nullopt, std::nullopt, Tile::State::Empty, std::nullopt, std::nullopt, "",
         "Connect WHOOP or Fitbit, or import Apple Health, in Settings → Health", "#EF4444"},
    };
    for (const Case &c : cases) {
        Inputs in = base();
        in.readiness.tier = c.tier;
        in.readiness.score = c.score;
        in.readiness.recovery = c.recovery;
        in.readiness.sleep = c.sleep;
        const Tile t = recoveryTile(in);
        EXPECT_EQ(t.state, c.state) << int(c.tier);
        EXPECT_EQ(t.number, c.number) << int(c.tier);
        EXPECT_EQ(t.progress.has_value(), c.progress.has_value()) << int(c.tier);
        if (t.progress && c.progress)
            EXPECT_DOUBLE_EQ(*t.progress, *c.progress);
        EXPECT_EQ(t.value, QLatin1String(c.value));
        if (c.detail)
            EXPECT_EQ(t.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(t.tint, QLatin1String(c.tint));
    }
    Inputs holding = base();
    holding.healthHolding = true;
    holding.readiness.tier = Tier::Push;
    EXPECT_EQ(recoveryTile(holding).state, Tile::State::Loading);
    EXPECT_EQ(recoveryTile(holding).tint, "#F43F5E");
}

TEST(OverviewTiles, TrainingFoodAndBlood)
{
    Inputs in = base();
    in.training.weeks = QList<TrainingWeek>(8, TrainingWeek{0, 0});
    in.training.recent = {{at(2026, 3, 9), "Run"}};
    EXPECT_EQ(trainingTile(in).state, Tile::State::Empty); // workouts in `recent` don't count
    EXPECT_EQ(trainingTile(in).detail, "Workouts from WHOOP, Fitbit or Apple Health show here");
    in.training.weeks.last() = {90, 2};
    in.training.thisWeek = 2;
    in.training.usualMinutes = 0;
    Tile t = trainingTile(in);
    EXPECT_EQ(t.detail, "2 sessions · usual 0 h");
    EXPECT_FALSE(t.progress);
    EXPECT_EQ(t.displayValue(), "1 h 30");
    EXPECT_EQ(t.lines.first().lead, "Yesterday");
    in.training.usualMinutes = 60;
    EXPECT_EQ(trainingTile(in).progress, 1.0);

    Inputs food = base();
    EXPECT_EQ(foodTile(food).state, Tile::State::Empty);
    EXPECT_EQ(foodTile(food).detail, "Nothing logged today — a photo of your plate is enough");
    food::Meal lunch;
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.title = QStringLiteral("Pasta");
    lunch.date = at(2026, 3, 10, 13);
    food::FoodItem item;
    item.calories = 700.4;
    item.protein = 84.5;
    lunch.items = {item};
    food.meals = {lunch};
    food.goals.calories = 999.9;
    Tile f = foodTile(food);
    EXPECT_EQ(f.detail, "of 999 · 85 g protein");
    EXPECT_EQ(f.lines.first().lead, "Lunch");
    food.hideCalories = true;
    f = foodTile(food);
    EXPECT_EQ(f.number, 85);
    EXPECT_EQ(f.chip()->text, "85 g");

    Inputs blood = base();
    auto marker = [](const char *name, double value, std::optional<double> low, std::optional<double> high) {
        health::LabMarker m;
        m.name = QLatin1String(name);
        m.value = value;
        m.low = low;
        m.high = high;
        m.unit = QStringLiteral("-");
        m.date = at(2026, 2, 3);
        return m;
    };
    blood.markers = {marker("Ferritin", 3.2, 3.5, std::nullopt), marker("LDL", 3.0, std::nullopt, 3.0),
                     marker("TSH", 5, 0.4, 4.0)};
    const Tile b = bloodTile(blood);
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.unit, "of 3 in range");
    EXPECT_EQ(b.detail, "2 outside the range · 3 Feb");
    ASSERT_EQ(b.lines.size(), 2);
    EXPECT_EQ(b.lines[0].lead, "Low");
    EXPECT_EQ(b.lines[0].text, "Ferritin 3.2"); // unit "-" left out
    EXPECT_EQ(b.lines[1].lead, "High");
    EXPECT_EQ(b.chip()->text, "1/3");
    blood.markers = {marker("A", 1, std::nullopt, std::nullopt), marker("B", 2, std::nullopt, std::nullopt)};
    EXPECT_EQ(bloodTile(blood).unit, "markers");
    EXPECT_EQ(bloodTile(blood).tint, "#94A3B8");
}

TEST(OverviewTiles, WorkPromisesAndMoney)
{
    Inputs in = base();
    in.memoryOn = false;
    day::DayStats busy;
    busy.active = 7200;
    in.week = QList<day::WorkDay>{{at(2026, 3, 10, 0, 0), busy}};
    EXPECT_EQ(workTile(in).state, Tile::State::Empty);
    in.memoryOn = true;
    QList<day::WorkDay> week;
    for (int i = 0; i < 7; ++i)
        week << day::WorkDay{at(2026, 3, 4 + i, 0, 0), std::nullopt};
    day::DayStats two;
    two.active = 7200;
    week[2].stats = two;
    in.week = week;
    Tile w = workTile(in);
    EXPECT_EQ(w.value, "Not started");
    EXPECT_EQ(w.detail, "2 h active in the last 7 days");
    EXPECT_EQ(w.bars.size(), 7);
    day::DayStats today;
    today.active = 3600;
    today.switches = 1;
    today.apps = {{"Firefox", 1800, {}}, {"Terminal", 900, {}}, {"Files", 60, {}}};
    week.last().stats = today;
    in.week = week;
    w = workTile(in);
    EXPECT_EQ(w.detail, "Deep focus 0 h · 1 app switches");
    EXPECT_EQ(w.lines.size(), 2);
    EXPECT_EQ(w.lines[0].text, "Firefox");

    brief::Promise p;
    p.text = QStringLiteral("I'll send the slides");
    EXPECT_EQ(promisesTile(in).state, Tile::State::Empty);
    in.promises = QList<brief::Promise>{p};
    Tile pt = promisesTile(in);
    EXPECT_EQ(pt.unit, "promise");
    EXPECT_EQ(pt.lines.first().lead, "Open");
    EXPECT_EQ(pt.counts, (QMap<QString, int>{{"work", 1}}));
    p.to = QStringLiteral("Anna");
    EXPECT_EQ(promiseText(p), "To Anna · Send the slides");

    MoneySummary m;
    m.spent = 412.3;
    m.currency = QStringLiteral("€");
    m.byCategory = {{ExpenseCategory::Groceries, 0, 0}};
    in.money = m;
    EXPECT_EQ(moneyTile(in).detail, "Nothing spent yet this month");
    in.money->byCategory = {{ExpenseCategory::Groceries, 120.456, 0}};
    EXPECT_EQ(moneyTile(in).detail, "Most on groceries · €120");
    Subscription gym;
    gym.name = QStringLiteral("Gym");
    gym.currency = QStringLiteral("€");
    gym.amount = 30;
    gym.next = at(2026, 3, 10, 23, 30);
    Subscription empty;
    empty.amount = 9.99;
    empty.currency = QStringLiteral("€");
    empty.next = at(2026, 3, 11, 9);
    in.upcoming = {gym, empty};
    const Tile money = moneyTile(in);
    ASSERT_EQ(money.lines.size(), 2);
    EXPECT_EQ(money.lines[0].lead, "Today");
    EXPECT_EQ(money.lines[0].text, "Gym · €30");
    EXPECT_EQ(money.lines[1].text, "€9.99");
}

TEST(OverviewTiles, DocumentsRenewalWindow)
{
    const QDateTime now = at(2026, 3, 10, 22, 0);
    struct Case {
        int days;
        bool due;
    };
    // A passport: due from 120 days before to 30 days after; counted in calendar days on the
    // user's clock across the clocks' change.
    const Case cases[] = {{121, false}, {120, true}, {0, true}, {-30, true}, {-31, false}};
    for (const Case &c : cases) {
        Inputs in = base(now);
        LifeDocument d;
        d.kind = LifeDocument::Kind::Passport;
        d.title = QStringLiteral("Passport");
        d.expires = QDateTime(now.date().addDays(c.days), QTime(1, 0), kZone);
        in.documents = {d};
        const Tile t = documentsTile(in);
        EXPECT_EQ(t.number.has_value(), c.due) << c.days;
        if (c.due)
            EXPECT_EQ(t.tint, c.days < 0 ? "#EF4444" : "#F59E0B") << c.days;
        else
            EXPECT_EQ(t.value, "All good") << c.days;
    }
    Inputs undated = base(now);
    undated.documents = {LifeDocument{}, LifeDocument{}};
    EXPECT_EQ(documentsTile(undated).detail, "2 kept · no dates to watch");
}

TEST(OverviewTiles, NextTripAndEntryAlert)
{
    const QDateTime now = at(2026, 3, 10, 9, 0);
    Inputs in = base(now);
    EXPECT_EQ(tripTile(in).state, Tile::State::Empty);
    in.trips.reset();
    EXPECT_EQ(tripTile(in).state, Tile::State::Loading);

    const Trip gone = trip("LH 1", now.addSecs(-7200), "Rome", "FCO");
    const Trip flying = trip("LH 2", now.addSecs(-7200), "", "NRT", now.addSecs(3600 * 8));
    in.trips = QList<Trip>{gone};
    EXPECT_EQ(tripTile(in).state, Tile::State::Empty); // departed, no arrival: over an hour later
    const Trip second = trip("AZ 3", at(2026, 3, 14, 7, 0), "Tokyo", "HND");
    const Trip third = trip("", at(2026, 3, 15, 7, 0), "", "");
    const Trip fourth = trip("", at(2026, 3, 20, 7, 0), "Paris", "CDG");
    in.trips = QList<Trip>{fourth, second, flying, third, gone};
    Tile t = tripTile(in);
    EXPECT_EQ(t.value, "NRT");
    EXPECT_EQ(t.unit, "on the way");
    EXPECT_EQ(t.route, (QStringList{"BER", "NRT"}));
    ASSERT_EQ(t.lines.size(), 2);
    EXPECT_EQ(t.lines[0].text, second.title());
    EXPECT_FALSE(t.alert);

    // A departure from Lisbon late on Tuesday (Wednesday in Berlin) reads Tuesday, on Lisbon's clock.
    Trip lisbon = trip("TP 203", at(2026, 3, 11, 0, 5), "New York", "JFK");
    lisbon.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    in.trips = QList<Trip>{lisbon};
    EXPECT_TRUE(tripTile(in).detail.endsWith(QStringLiteral(" 23:05 WET \u00B7 TP 203"))) << tripTile(in).detail.toStdString();
    EXPECT_TRUE(tripTile(in).detail.startsWith(QStringLiteral("Tue, 10 Mar"))) << tripTile(in).detail.toStdString();
    in.trips = QList<Trip>{fourth, second, flying, third, gone};

    VisaCheck::EntryFlag visa;
    visa.visa = true;
    visa.note = QStringLiteral("Apply online");
    VisaCheck::EntryFlag eta;
    eta.name = std::nullopt;
    in.entry = {{second.id(), visa}};
    t = tripTile(in);
    ASSERT_TRUE(t.alert);
    EXPECT_EQ(t.alert->text, "Visa for Tokyo"); // four days after the first trip
    EXPECT_EQ(t.alert->help, "Apply online");
    EXPECT_EQ(t.alert->tint, "#EF4444");
    in.entry = {{flying.id(), eta}};
    EXPECT_EQ(tripTile(in).alert->text, "Authorisation needed");
    in.entry = {{third.id(), visa}};
    EXPECT_EQ(tripTile(in).alert->text, "Visa needed"); // no place
}

// ---- summaries ----

TEST(OverviewSummaries, PrimariesAndChips)
{
    auto ready = [](const char *id, std::optional<double> number, const char *unit) {
        return made(id, Tile::State::Ready, number, unit);
    };
    auto waiting = [](const char *id) { return made(id, Tile::State::Loading); };
    Tile money = waiting("money");
    money.lines = {Line{"14 Mar", "Gym · €30", std::nullopt, QStringLiteral("Gym")}};
    Tile tripT = waiting("trip");
    tripT.lines = {Line{"14 Mar", "Flight to Tokyo", std::nullopt, std::nullopt}};
    const QList<Tile> loading{waiting("today"), waiting("todo"),  waiting("recovery"), waiting("training"),
                              waiting("food"),  waiting("work"),  money,              waiting("documents"),
                              tripT,            waiting("promises"), waiting("blood")};
    QList<Summary> s = summaries(loading);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].primary.id, "recovery");
    EXPECT_TRUE(s[0].chips.isEmpty());
    EXPECT_EQ(s[2].primary.id, "money");
    ASSERT_EQ(s[2].chips.size(), 1);
    EXPECT_EQ(s[2].chips[0].text, "Gym · €30");
    EXPECT_EQ(s[2].chips[0].brand, QStringLiteral("Gym"));
    ASSERT_EQ(s[3].chips.size(), 1);
    EXPECT_EQ(s[3].chips[0].text, "14 Mar"); // the line's lead, not its text

    QList<Tile> mixed = loading;
    mixed[2].state = Tile::State::Empty;
    mixed[3] = ready("training", 1.5, "this week");
    mixed[3].format = {Format::Kind::Hours, {}};
    mixed[4] = ready("food", 82, "g protein");
    mixed[10] = ready("blood", 12, "of 14 in range");
    mixed[7] = ready("documents", 1, "to renew");
    Tile promises = ready("promises", 2, "promises");
    promises.counts = {{"work", 0}, {"life", 2}};
    mixed[9] = promises;
    Tile work = ready("work", 2, "active");
    work.lines = {Line{"1 h", "mivel"}, Line{"30 min", "docs"}, Line{"5 min", "x"}};
    mixed[5] = work;
    s = summaries(mixed);
    EXPECT_EQ(s[0].primary.id, "training");
    ASSERT_EQ(s[0].chips.size(), 2);
    EXPECT_EQ(s[0].chips[0].text, "82 g");
    EXPECT_EQ(s[0].chips[1].text, "12/14");
    EXPECT_EQ(s[0].chips[1].help, "blood 12 of 14 in range");
    ASSERT_EQ(s[1].chips.size(), 2); // no work promise chip for a count of 0
    EXPECT_EQ(s[1].chips[0].text, "mivel");
    EXPECT_EQ(s[2].primary.id, "documents");
    ASSERT_EQ(s[2].chips.size(), 2);
    EXPECT_EQ(s[2].chips[0].text, "2 promises");
    EXPECT_EQ(s[2].chips[0].help, "2 things you said you'd do, still open");
    EXPECT_EQ(s[2].chips[1].text, "Gym · €30");

    QList<Tile> trips = loading;
    Tile next = ready("trip", std::nullopt, "in 4 days");
    next.value = "Tokyo";
    next.alert = Chip{"exclamationmark.triangle.fill", "Visa for Tokyo", "#EF4444", "", std::nullopt};
    next.lines = tripT.lines;
    trips[8] = next;
    Tile tp = ready("promises", 1, "promise");
    tp.counts = {{"trip", 1}};
    trips[9] = tp;
    s = summaries(trips);
    ASSERT_EQ(s[3].chips.size(), 2);
    EXPECT_EQ(s[3].chips[0].text, "Visa for Tokyo");
    EXPECT_EQ(s[3].chips[1].text, "1 promise");

    Tile renew = ready("documents", std::nullopt, "to renew");
    EXPECT_EQ(renew.chip()->text, "to renew");
}

// ---- the feed's weekly training ----

TEST(OverviewFeed, TrainingWeeksFromWorkouts)
{
    const QDateTime now = at(2026, 3, 31, 20, 0); // a Tuesday after the clocks' change
    QList<health::Workout> workouts;
    auto add = [&](QDateTime start, int minutes) {
        health::Workout w;
        w.sport = QStringLiteral("Run");
        w.start = start;
        w.end = start.addSecs(minutes * 60);
        workouts << w;
    };
    add(at(2026, 3, 30, 7, 0), 45); // this week (Monday)
    add(at(2026, 3, 29, 23, 30), 30); // Sunday night: last week
    add(at(2026, 3, 2, 7, 0), 60);
    add(at(2026, 4, 2, 7, 0), 60); // after now: left out
    const Training t = trainingOf(workouts, now, kZone, Qt::Monday);
    ASSERT_EQ(t.weeks.size(), kTrainingWeeks);
    EXPECT_EQ(t.weeks.last(), (TrainingWeek{45, 1}));
    EXPECT_EQ(t.weeks[kTrainingWeeks - 2], (TrainingWeek{30, 1}));
    EXPECT_EQ(t.weeks[kTrainingWeeks - 5], (TrainingWeek{60, 1}));
    EXPECT_EQ(t.thisWeek, 1);
    ASSERT_TRUE(t.usualMinutes);
    EXPECT_DOUBLE_EQ(*t.usualMinutes, 90.0 / 4);
    ASSERT_EQ(t.recent.size(), 3);
    EXPECT_EQ(t.recent.first().start, at(2026, 3, 30, 7, 0));
}

// ---- the model ----

TEST(OverviewStores, TheMoneyCardStaysWhileTheLedgerHoldsSpending)
{
    // The 1st of the month, with last month's statement in: this month reads 0.
    const QDateTime first(QDate(2026, 3, 1), QTime(8, 0));
    const auto record = [](double amount, QDate day, Expense::Category category) {
        Expense e;
        e.amount = amount;
        e.date = QDateTime(day, QTime(12, 0));
        e.currency = QStringLiteral("EUR");
        e.merchant = QStringLiteral("Shop");
        e.category = category;
        return e;
    };
    const struct {
        const char *name;
        QList<Expense> records;
        bool card;
    } cases[] = {
        {"last month's spending", {record(-42, QDate(2026, 2, 20), Expense::Category::Groceries)}, true},
        {"only income and transfers",
         {record(2000, QDate(2026, 2, 25), Expense::Category::Income), record(-300, QDate(2026, 2, 26), Expense::Category::Transfers)},
         false},
        {"nothing", {}, false},
    };
    for (const auto &c : cases) {
        MoneyStore ledger(std::nullopt);
        if (!c.records.isEmpty())
            ASSERT_TRUE(ledger.add(c.records)) << c.name;
        StoreReach reach;
        reach.ledger = &ledger;
        const Inputs in = readStores(reach, first, {});
        ASSERT_EQ(in.money.has_value(), c.card) << c.name;
        Inputs shown = base(first);
        shown.money = in.money;
        const Tile tile = moneyTile(shown);
        if (!c.card) {
            EXPECT_EQ(tile.state, Tile::State::Empty) << c.name;
            continue;
        }
        EXPECT_EQ(tile.state, Tile::State::Ready) << c.name;
        EXPECT_EQ(tile.number, std::optional<double>(0)) << c.name;
        EXPECT_EQ(tile.detail, QStringLiteral("Nothing spent yet this month")) << c.name;
    }
}

// The recovery week: the last seven days of recovery; heart-rate variability's when no recovery
// was ever kept; a recovery kept only long ago gives an empty week, not the variability's.
TEST(OverviewStores, TheRecoveryWeekFallsBackToVariabilityWithoutRecovery)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(20, 0));
    using health::MetricKind;
    const auto value = [](MetricKind kind, QDate day, double v) {
        return health::DailyMetric{QDateTime(day, QTime(0, 0)), kind, v, QStringLiteral("WHOOP")};
    };
    const struct {
        const char *name;
        QList<health::DailyMetric> kept;
        QList<double> week;
    } cases[] = {
        {"recovery and variability",
         {value(MetricKind::Recovery, QDate(2026, 3, 9), 61), value(MetricKind::Recovery, QDate(2026, 3, 10), 70),
          value(MetricKind::Hrv, QDate(2026, 3, 10), 48)},
         {61, 70}},
        {"variability only", {value(MetricKind::Hrv, QDate(2026, 3, 8), 44), value(MetricKind::Hrv, QDate(2026, 3, 10), 48)}, {44, 48}},
        {"recovery long ago", {value(MetricKind::Recovery, QDate(2026, 1, 10), 55), value(MetricKind::Hrv, QDate(2026, 3, 10), 48)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        health::HealthStore store(std::nullopt);
        ASSERT_TRUE(store.change([&](health::HealthEdit &edit) { return edit.addMetrics(c.kept); }).has_value());
        StoreReach reach;
        reach.health = [&store]() -> const health::HealthStore * { return &store; };
        EXPECT_EQ(readStores(reach, now, {}).recoveryWeek, c.week);
    }
}

// The food card's photo is the newest meal's whose file is still in the photo folder: a deleted
// one gives way to the next newest, and none is left when every file is gone.
TEST(OverviewStores, TheMealPhotoIsTheNewestWhoseFileIsThere)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(20, 0));
    const auto meal = [](const char *photo, int hour) {
        food::Meal m;
        m.date = QDateTime(QDate(2026, 3, 10), QTime(hour, 0));
        if (photo)
            m.photo = QString::fromLatin1(photo);
        return m;
    };
    const struct {
        const char *name;
        QStringList onDisk;
        const char *shown; // none: no photo
    } cases[] = {
        {"the newest is there", {"dinner.jpg", "breakfast.jpg"}, "dinner.jpg"},
        {"the newest was deleted", {"breakfast.jpg"}, "breakfast.jpg"},
        {"every file is gone", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoreReach reach;
        // Listed out of order, with a meal without a photo in between.
        reach.meals = [&](QDateTime) { return QList<food::Meal>{meal("breakfast.jpg", 8), meal(nullptr, 13), meal("dinner.jpg", 19)}; };
        reach.photo = [&c](const QString &photo) -> std::optional<QUrl> {
            if (!c.onDisk.contains(photo))
                return std::nullopt;
            return QUrl::fromLocalFile(QStringLiteral("/photos/") + photo);
        };
        const Inputs in = readStores(reach, now, {});
        if (!c.shown) {
            EXPECT_FALSE(in.mealPhoto.has_value());
            continue;
        }
        ASSERT_TRUE(in.mealPhoto.has_value());
        EXPECT_EQ(in.mealPhoto->fileName(), QString::fromLatin1(c.shown));
    }
}

// Without health kept the inputs hold the plain goals and no readiness, meals or markers.
TEST(OverviewInputs, WithoutHealthThePlainGoals)
{
    const Inputs in = readStores(StoreReach{}, at(2026, 3, 10, 9, 0), {});
    EXPECT_EQ(in.goals.calories, 2000);
    EXPECT_EQ(in.goals.protein, 100);
    EXPECT_FALSE(in.goals.carbs.has_value());
    EXPECT_FALSE(in.goals.fat.has_value());
    EXPECT_TRUE(in.meals.isEmpty());
    EXPECT_TRUE(in.markers.isEmpty());
    EXPECT_FALSE(in.mealPhoto.has_value());
    EXPECT_FALSE(in.hideCalories);
}

// The recovery card waits while the wearables' latest readings are on their way.
TEST(OverviewInputs, TheDayTellsWhetherTheLatestHealthIsHolding)
{
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding);
        StoreReach reach;
        reach.healthHolding = [holding] { return holding; };
        Inputs in;
        readDay(nullptr, reach, in);
        EXPECT_EQ(in.healthHolding, holding);
        EXPECT_EQ(recoveryTile(in).state == Tile::State::Loading, holding);
    }
    Inputs without;
    without.healthHolding = true;
    readDay(nullptr, StoreReach{}, without);
    EXPECT_FALSE(without.healthHolding) << "no wearables: nothing to wait for";
}

TEST(OverviewModel, StoresReadOnAWorkerAndChangesToldOnce)
{
    std::atomic<int> reads{0};
    std::atomic<bool> onMain{false};
    QThread *const main = QThread::currentThread();
    Feed feed;
    feed.now = [] { return at(2026, 3, 10, 9, 0); };
    feed.clock = [] { return clock24(); };
    feed.day = [](Inputs &in) {
        in.brief = brief::Brief{};
        in.brief->events = {event("Call", at(2026, 3, 10, 10, 0), 30)};
        in.trips = QList<Trip>{};
        in.promises = QList<brief::Promise>{};
        in.memoryOn = false;
    };
    feed.stores = [&](QDateTime now, QList<Trip>) {
        if (QThread::currentThread() == main)
            onMain = true;
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Inputs in;
        in.now = now;
        in.readiness.tier = health::Readiness::Tier::Push;
        in.readiness.recovery = 72;
        return in;
    };
    QUrl opened;
    feed.openUrl = [&](const QUrl &url) { opened = url; };
    OverviewModel model(feed);
    QSignalSpy changed(&model, &OverviewModel::changed);
    // Before the first read is in, the stores' tiles wait.
    EXPECT_EQ(model.summaryList().first().primary.state, Tile::State::Loading);
    EXPECT_EQ(model.summaryLine(), "1 event left · nothing due");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.summaryLine().contains("recovery"); }, 5000));
    EXPECT_EQ(model.summaryLine(), "1 event left · recovery 72% · nothing due");
    EXPECT_FALSE(onMain);
    const qsizetype told = changed.size();
    model.refresh(); // nothing new, and the read is not a minute old: no read, no signal
    EXPECT_EQ(changed.size(), told);
    EXPECT_EQ(reads.load(), 1);
    model.open(QStringLiteral("health"));
    EXPECT_EQ(opened, QUrl("mivel://dashboard?section=health"));
    const QVariantMap card = model.cards().first().toMap();
    EXPECT_EQ(card.value("value").toString(), "72%");
    EXPECT_EQ(card.value("state").toString(), "ready");
}

TEST(OverviewModel, ShutDownWaitsForTheRead)
{
    std::atomic<bool> finished{false};
    Feed feed;
    feed.stores = [&](QDateTime now, QList<Trip>) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
        Inputs in;
        in.now = now;
        return in;
    };
    auto model = std::make_unique<OverviewModel>(feed);
    EXPECT_TRUE(model->reading());
    model->shutDown();
    EXPECT_TRUE(finished);
    const QList<Summary> before = model->summaryList();
    QCoreApplication::processEvents();
    model->refresh();
    EXPECT_EQ(model->summaryList(), before); // nothing rebuilt after the shut-down
}
