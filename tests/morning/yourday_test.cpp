// Your day over a real settings store and a real outcome file (read back by jq): the learning
// period's days on the calendar (14 on the first day, 0 fourteen calendar days on whatever the
// hour, never outside 0…14), "engine.live" written only by the user's toggles, the refresh's
// five-minute throttle, the answers (a key not among the picks records nothing, a skip and a
// "not for me" take the pick out, done keeps it with its check), the builders of bills and
// returns, a busy day's three picks, the usual grocery day, the muted kinds' names and the aims.
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "morning/qml/morningviews.h"
#include "morning/yourday.h"
#include "support/finditem.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::morning;

namespace {

const QTimeZone kZone("Europe/Berlin");

QDateTime at(int day, int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, 20).addDays(day), QTime(h, m), kZone);
}

Bill bill(const char *payee, QDateTime due, std::optional<double> amount = 42.5)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = QString::fromLatin1(payee);
    b.due = due;
    b.amount = amount;
    b.currency = QStringLiteral("€");
    return b;
}

Order delivered(const char *shop, QDateTime when, int returnDays, bool mightReturn = false)
{
    Order o;
    o.merchant = QString::fromLatin1(shop);
    o.status = Order::Status::Delivered;
    o.delivered = when;
    o.returnDays = returnDays;
    o.mightReturn = mightReturn;
    return o;
}

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    Outcomes outcomes{dir.filePath(QStringLiteral("outcomes.json"))};
    QDateTime now = at(0, 8);
    DayInput input{.now = now};
    int reads = 0;
    YourDayModel model{{&settings, &outcomes,
                        [this](QDateTime when) {
                            ++reads;
                            DayInput in = input;
                            in.now = when;
                            return in;
                        },
                        [this] { return now; }}};

    QStringList keys() const
    {
        QStringList out;
        for (const LifeSuggestion &s : model.day().items)
            out << s.key.section(u':', 0, 0) + u':' + s.title;
        return out;
    }
    QString jq(const char *filter)
    {
        QProcess p;
        p.start(QStringLiteral("jq"), {QStringLiteral("-c"), QString::fromLatin1(filter), dir.filePath(QStringLiteral("outcomes.json"))});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

} // namespace

TEST(YourDayLearning, FourteenCalendarDaysFromTheFirstStart)
{
    Fixture f;
    EXPECT_FALSE(f.settings.contains(QStringLiteral("engine.started")));
    const QDateTime first = at(0, 23, 50);
    EXPECT_EQ(learningDaysLeft(f.settings, first), 14);
    EXPECT_EQ(f.settings.object(QStringLiteral("engine.started"))->toDateTime(), first) << "stored on the first ask";
    const struct {
        QDateTime when;
        int left;
    } cases[] = {
        {at(1, 0, 1), 13},   // the next calendar day, ten minutes later
        {at(13, 23, 59), 1}, // the last day
        {at(14, 0, 0), 0},   // fourteen calendar days on, at midnight
        {at(60, 12), 0},     // never below 0
        {at(-3, 9), 14},     // a start in the future never gives more than 14
    };
    for (const auto &c : cases)
        EXPECT_EQ(learningDaysLeft(f.settings, c.when), c.left) << c.when.toString(Qt::ISODate).toStdString();
    // A value that isn't a date is replaced.
    f.settings.setValue(QStringLiteral("engine.started"), QStringLiteral("yesterday"));
    EXPECT_EQ(learningDaysLeft(f.settings, at(5, 9)), 14);
}

TEST(YourDayLearning, TheOverrideIsWrittenOnlyByTheTogglesAndReadOnlyAsABoolean)
{
    Fixture f;
    f.now = at(2, 9);
    EXPECT_FALSE(f.model.live());
    f.model.reload();
    EXPECT_FALSE(f.settings.contains(QStringLiteral("engine.live"))) << "showing the section writes nothing";
    f.model.setStartNow(true);
    EXPECT_TRUE(f.model.live());
    f.model.setStartNow(false);
    EXPECT_FALSE(f.settings.contains(QStringLiteral("engine.live"))) << "the review's switch off: the automatic rule again";
    f.model.setLive(false);
    EXPECT_EQ(liveOverride(f.settings), std::optional<bool>(false));
    f.now = at(30, 9);
    EXPECT_FALSE(f.model.live()) << "off stays off after the learning period";
    EXPECT_TRUE(f.model.liveSet());
    f.settings.setValue(QStringLiteral("engine.live"), QStringLiteral("true"));
    EXPECT_EQ(liveOverride(f.settings), std::nullopt) << "text isn't a Boolean";
    EXPECT_TRUE(f.model.live()) << "and the learning period is over";
}

TEST(YourDayRefresh, AtMostOncePerFiveMinutesUnlessForced)
{
    Fixture f;
    f.model.refreshAt(f.now, false);
    f.model.refreshAt(f.now.addSecs(299), false);
    EXPECT_EQ(f.reads, 1);
    f.model.refreshAt(f.now.addSecs(300), false);
    EXPECT_EQ(f.reads, 2);
    f.model.refreshAt(f.now.addSecs(301), true);
    EXPECT_EQ(f.reads, 3);
}

TEST(YourDayAnswers, WhatTheRowsAndTheReviewRecord)
{
    Fixture f;
    f.input.bills = {bill("Stadtwerke", at(0, 18)), bill("Telekom", at(1, 9))};
    f.input.returns = {delivered("Zalando", at(-25, 10), 30)}; // closes in five days: only for review
    f.model.refreshAt(f.now, true);
    ASSERT_EQ(f.keys(), (QStringList{QStringLiteral("bill:Pay Stadtwerke"), QStringLiteral("bill:Pay Telekom")}));
    ASSERT_EQ(f.model.day().unsure.size(), 1);
    const QString returnKey = f.model.day().unsure.first().key;
    EXPECT_EQ(f.model.reviewRows().size(), 3) << "the review lists the unsure one after the picks";

    EXPECT_FALSE(f.model.choose(returnKey, QStringLiteral("done"))) << "only the picks are answered from a row";
    EXPECT_FALSE(f.model.choose(QStringLiteral("bill:nothing"), QStringLiteral("done")));
    EXPECT_TRUE(f.outcomes.entries().isEmpty());

    const QString first = f.model.day().items.at(0).key, second = f.model.day().items.at(1).key;
    ASSERT_TRUE(f.model.choose(first, QStringLiteral("done")));
    EXPECT_TRUE(f.model.items().at(0).toMap().value(QStringLiteral("done")).toBool()) << "done stays, checked";
    ASSERT_TRUE(f.model.choose(second, QStringLiteral("skipped")));
    EXPECT_EQ(f.keys(), QStringList{QStringLiteral("bill:Pay Stadtwerke")}) << "a skipped pick leaves";

    // The review records straight in the store and picks nothing anew; "not for me" mutes.
    ASSERT_TRUE(f.model.answer(returnKey, QStringLiteral("notForMe")));
    EXPECT_EQ(f.model.day().unsure.size(), 1);
    EXPECT_EQ(f.jq(".muted"), QStringLiteral("[\"return\"]"));
    EXPECT_EQ(f.jq("[.entries[] | .choice]"), QStringLiteral("[\"done\",\"skipped\",\"notForMe\"]"));
    f.model.refreshAt(f.now, true);
    EXPECT_TRUE(f.model.day().unsure.isEmpty()) << "a muted kind isn't offered";
    ASSERT_EQ(f.model.muted().size(), 1);
    EXPECT_EQ(f.model.muted().first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Returns"));
    f.model.suggestAgain(QStringLiteral("return"));
    EXPECT_EQ(f.jq(".muted"), QStringLiteral("[]"));
}

TEST(YourDayBuilders, BillsAndReturnsAsTheStoresGiveThem)
{
    DayInput in{.now = at(0, 8)};
    in.bills = {bill("Stadtwerke", at(0, 18)), bill("Telekom", at(1, 9), std::nullopt), bill("Vodafone", at(3, 9))};
    Bill undated = bill("Nobody", at(0, 9));
    undated.due.reset();
    in.bills.push_back(undated);
    in.returns = {delivered("Zalando", at(-28, 10), 30), delivered("Otto", at(-25, 10), 30),
                  delivered("Ikea", at(-20, 10), 30), delivered("Lidl", at(-25, 10), 30, true)};
    const QList<LifeSuggestion> all = dayCandidates(in);
    QStringList seen;
    for (const LifeSuggestion &s : all)
        seen << s.title + u'|' + s.why.section(u',', 0, 0) + u'|' + QString::number(s.confidence);
    const QStringList want{
        QStringLiteral("Pay Stadtwerke|€42.50 due today|0.85"),
        QStringLiteral("Pay Telekom|Due tomorrow|0.85"),
        QStringLiteral("Pay Vodafone|€42.50 due Mon|0.85"),
        QStringLiteral("Send back the Zalando order?|Its return window closes Sun|0.8"),
        QStringLiteral("Send back the Otto order?|Its return window closes Wed|0.6"),
        QStringLiteral("Send back the Lidl order?|Its return window closes Wed|0.8"),
    };
    EXPECT_EQ(seen.join(u'\n').toStdString(), want.join(u'\n').toStdString())
        << "an undated bill and a return closing in more than a week give nothing";
}

TEST(YourDayBuilders, ABusyDayKeepsThreePicks)
{
    Fixture f;
    for (int i = 0; i < 6; ++i)
        f.input.bills.push_back(bill("Payee", at(0, 18)));
    f.model.refreshAt(f.now, true);
    EXPECT_EQ(f.model.day().items.size(), 5);
    f.input.busyMinutes = 9 * 60 * 6 / 10 + 1; // more than 60 % of 9:00–18:00
    f.model.refreshAt(f.now, true);
    EXPECT_EQ(f.model.day().items.size(), 3);
    EXPECT_TRUE(f.model.day().busy);
}

TEST(YourDayGroceries, TheUsualDayOfTheWeek)
{
    const QDateTime now(QDate(2026, 6, 30), QTime(20, 0), kZone); // a Tuesday
    auto on = [&](int weekday, int n, double amount = -40) {
        // `weekday` in calendar numbering (1 Sunday … 7 Saturday), within the last 60 days.
        QList<GroceryExpense> out;
        QDate d = now.date().addDays(-1);
        while (d.dayOfWeek() % 7 + 1 != weekday)
            d = d.addDays(-1);
        for (int i = 0; i < n; ++i)
            out << GroceryExpense{QDateTime(d.addDays(-7 * i), QTime(10, 0), kZone), amount, true};
        return out;
    };
    struct Case {
        const char *name;
        QList<GroceryExpense> expenses;
        std::optional<int> day;
    };
    const Case cases[] = {
        {"four Saturdays", on(7, 4), 7},
        {"three are too few", on(7, 3), std::nullopt},
        {"24.99 doesn't count", on(7, 3) + on(7, 1, -24.99), std::nullopt},
        {"exactly 25 does", on(7, 3) + on(2, 1, -25), 7},
        {"a tie gives none", on(7, 3) + on(2, 3), std::nullopt},
        {"four of twelve is a third", on(7, 4) + on(2, 3) + on(3, 3) + on(4, 2), 7},
        {"four of thirteen isn't", on(7, 4) + on(2, 3) + on(3, 3) + on(4, 3), std::nullopt},
        {"other spending doesn't count", [&] {
             QList<GroceryExpense> e = on(7, 4);
             for (GroceryExpense &x : e)
                 x.groceries = false;
             return e;
         }(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(usualGroceryDay(c.expenses, now), c.day) << c.name;
}

TEST(YourDaySettings, MutedNamesAndUpToThreeAims)
{
    const std::pair<const char *, const char *> names[] = {
        {"renew", "Renewals"}, {"habit.lateMeal", "Late dinners"}, {"flag.doubleCharge", "Money checks"}, {"somethingNew", "somethingNew"}};
    for (const auto &[kind, label] : names)
        EXPECT_EQ(mutedKindLabel(QString::fromLatin1(kind)), QString::fromLatin1(label));

    Fixture f;
    auto aim = [&](const char *goal) {
        for (const QVariant &v : f.model.aims())
            if (v.toMap().value(QStringLiteral("goal")) == QLatin1String(goal))
                return v.toMap();
        return QVariantMap{};
    };
    for (const char *g : {"sleep", "energy", "money"})
        f.model.toggleGoal(QString::fromLatin1(g));
    EXPECT_FALSE(aim("fitness").value(QStringLiteral("open")).toBool());
    EXPECT_EQ(aim("fitness").value(QStringLiteral("help")).toString(), QStringLiteral("Up to three: take one off first"));
    f.model.toggleGoal(QStringLiteral("fitness"));
    const QList<UserProfile::Goal> kept{UserProfile::Goal::Sleep, UserProfile::Goal::Energy, UserProfile::Goal::Money};
    EXPECT_EQ(UserProfile::load(f.settings).goals, kept) << "in the order chosen; a fourth changes nothing";
    f.model.toggleGoal(QStringLiteral("energy"));
    EXPECT_TRUE(aim("fitness").value(QStringLiteral("open")).toBool());
    f.model.setProfileFlag(QStringLiteral("hideCalories"), true);
    EXPECT_EQ(UserProfile::load(f.settings).hideCalories, std::optional<bool>(true));
    f.model.setProfileFlag(QStringLiteral("hideCalories"), false);
    EXPECT_EQ(UserProfile::load(f.settings).hideCalories, std::nullopt) << "off leaves no value";
}

namespace {

brief::Event event(QDateTime start, int minutes, bool busy = true, bool allDay = false)
{
    brief::Event e;
    e.id = QStringLiteral("e") + QString::number(start.toSecsSinceEpoch());
    e.title = QStringLiteral("meeting");
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.busy = busy;
    e.allDay = allDay;
    return e;
}

} // namespace

TEST(YourDayBusy, TheWorkingHoursTheBusyTimedEventsCover)
{
    UserProfile profile; // 9 to 18
    const QDateTime now = at(0, 7);
    struct Case {
        const char *name;
        QList<brief::Event> events;
        int minutes;
    } cases[] = {
        {"inside", {event(at(0, 10), 60), event(at(0, 14), 90)}, 150},
        {"clipped to the working hours", {event(at(0, 8), 120), event(at(0, 17, 30), 120)}, 60 + 30},
        {"overlapping events count once", {event(at(0, 10), 120), event(at(0, 11), 120)}, 180},
        {"one inside another", {event(at(0, 10), 240), event(at(0, 11), 30)}, 240},
        {"free and all-day events count nothing",
         {event(at(0, 10), 60, false), event(QDateTime(at(0, 0).date(), QTime(0, 0), kZone), 24 * 60, true, true)}, 0},
        {"another day counts nothing", {event(at(1, 10), 60), event(at(-1, 10), 60)}, 0},
        {"an event begun the day before counts from nine", {event(at(-1, 22), 13 * 60)}, 120},
    };
    for (const Case &c : cases)
        EXPECT_EQ(busyMinutes(c.events, profile, now, kZone), c.minutes) << c.name;
    // 61 % of nine hours makes a busy day, 60 % doesn't.
    EXPECT_TRUE(isBusyDay(busyMinutes({event(at(0, 9), 330)}, profile, now, kZone), 9 * 60, 18 * 60));
    EXPECT_FALSE(isBusyDay(busyMinutes({event(at(0, 9), 324)}, profile, now, kZone), 9 * 60, 18 * 60));

    // The morning the clocks go forward in Berlin (29 March), with a working day from 1 to 4:
    // 02:00 doesn't exist, so the hours are three of the wall clock but two real ones.
    UserProfile night;
    night.workStart = 1;
    night.workEnd = 4;
    const QDateTime spring(QDate(2026, 3, 29), QTime(0, 30), kZone);
    EXPECT_EQ(busyMinutes({event(QDateTime(QDate(2026, 3, 29), QTime(0, 0), kZone), 6 * 60)}, night, spring, kZone), 120);
    UserProfile backwards;
    backwards.workStart = 18;
    backwards.workEnd = 9;
    EXPECT_EQ(busyMinutes({event(at(0, 10), 60)}, backwards, now, kZone), 0);
}

namespace {

QStringList candidateKeys(const DayInput &in)
{
    QStringList out;
    for (const LifeSuggestion &s : dayCandidates(in))
        out << s.key;
    return out;
}

LooseEnd waitingMail(const char *id, const char *person, QDateTime received)
{
    LooseEnd e;
    e.id = QString::fromLatin1(id);
    e.person = QString::fromLatin1(person);
    e.subject = QStringLiteral("The offer");
    e.received = received;
    return e;
}

day::DayPlan planOf(int blocks)
{
    day::DayPlan plan;
    for (int i = 0; i < blocks; ++i)
        plan.blocks << day::PlanBlock{{QStringLiteral("r%1").arg(i), QStringLiteral("Task %1").arg(i)}, at(0, 10 + i), at(0, 10 + i, 30), {}};
    plan.free = 3 * 3600;
    return plan;
}

LifeDay recorded(QDateTime day, std::map<DayFeature, double> values)
{
    return {day, std::move(values)};
}

} // namespace

// Each builder makes its suggestion from its part of the day's input and nothing from a part
// that doesn't call for one. 2026-03-20 is a Friday (weekday 6 with Sunday 1).
health::MovePlan walkAt(const QDateTime &start)
{
    health::MovePlan plan;
    plan.activity = health::Movement::Walk;
    plan.start = start;
    plan.minutes = 30;
    plan.reason = QStringLiteral("An easy day: a walk keeps you moving.");
    return plan;
}

Trip tripOf(const char *from, const char *to, const QDateTime &departs, Confidence confidence = Confidence::High)
{
    Trip t;
    t.kind = Trip::Kind::Flight;
    t.number = QStringLiteral("XY 1");
    t.from = {QString::fromLatin1(from), {}};
    t.to = {QString::fromLatin1(to), {}};
    t.departs = departs;
    t.arrives = departs.addSecs(3 * 3600);
    t.confidence = confidence;
    return t;
}

TEST(YourDayBuilders, EachStoreGivesItsSuggestions)
{
    const QDateTime now = at(0, 8);
    const QString today = QStringLiteral("2026-03-20");
    LifeDocument passport;
    passport.title = QStringLiteral("Passport");
    passport.expires = at(20, 0);
    LifeDocument undated;
    undated.title = QStringLiteral("Card");
    MoneyWatch::Flag twice{QStringLiteral("twice|A|B"), MoneyWatch::Flag::Kind::Twice, QStringLiteral("Charged twice at Shop"),
                           QStringLiteral("Two 20.00 charges"), at(-1, 12)};
    const struct {
        const char *name;
        std::function<void(DayInput &)> set;
        QStringList keys;
    } cases[] = {
        {"nothing", [](DayInput &) {}, {}},
        {"a night 2 h short", [](DayInput &in) { in.slept = 5.5; in.sleepNeed = 7.5; in.usualBed = 23.25; },
         {QStringLiteral("bedtime:") + today}},
        {"a night 20 min short", [](DayInput &in) { in.slept = 7.2; in.sleepNeed = 7.5; in.usualBed = 23.0; }, {}},
        {"short, but no usual bedtime", [](DayInput &in) { in.slept = 5; in.sleepNeed = 8; }, {}},
        {"short, tonight's bedtime set", [now](DayInput &in) { in.slept = 5; in.sleepNeed = 8; in.usualBed = 23; in.bedtime = now.addSecs(14 * 3600); }, {}},
        {"short, an old bedtime set", [now](DayInput &in) { in.slept = 5; in.sleepNeed = 8; in.usualBed = 23; in.bedtime = now.addDays(-2); },
         {QStringLiteral("bedtime:") + today}},
        {"grocery day today", [](DayInput &in) { in.groceryDay = 6; }, {QStringLiteral("groceries:") + today}},
        {"grocery day tomorrow", [](DayInput &in) { in.groceryDay = 7; }, {QStringLiteral("groceries:") + today}},
        {"grocery day in two days", [](DayInput &in) { in.groceryDay = 1; }, {}},
        {"grocery list made", [](DayInput &in) { in.groceryDay = 6; in.groceriesListed = true; }, {}},
        {"a money flag", [twice](DayInput &in) { in.flags = {twice}; }, {QStringLiteral("flag:twice|A|B")}},
        {"a plan of two", [](DayInput &in) { in.plan = planOf(2); }, {QStringLiteral("dayPlan:") + today}},
        {"a plan, the day already planned", [](DayInput &in) { in.plan = planOf(2); in.planned = true; }, {}},
        {"a plan with nothing placed", [](DayInput &in) { in.plan = planOf(0); }, {}},
        {"four mails waiting: the three oldest",
         [](DayInput &in) {
             in.waiting = {waitingMail("m1", "Ann", at(-1, 9)), waitingMail("m2", "Ben", at(-6, 9)), waitingMail("m3", "Cy", at(-3, 9)),
                           waitingMail("m4", "Di", at(-4, 9))};
         },
         {QStringLiteral("reply:m2"), QStringLiteral("reply:m4"), QStringLiteral("reply:m3")}},
        {"a document to renew, one without a date", [passport, undated](DayInput &in) { in.renewals = {passport, undated}; },
         {QStringLiteral("renew:") + passport.id.toString(QUuid::WithoutBraces)}},
        {"the coach's movement plan", [](DayInput &in) { in.move = walkAt(at(0, 18)); }, {QStringLiteral("move:") + today}},
        {"a dinner idea", [](DayInput &in) { in.dinner = DayInput::Dinner{QStringLiteral("Salmon and rice"), QStringLiteral("40 g protein")}; },
         {QStringLiteral("dinner:") + today}},
        // Tomorrow 06:10 in Berlin, packed: only the early night.
        {"an early flight", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(1, 6, 10))}; in.packed = {in.trips[0].id()}; },
         {QStringLiteral("earlyFlight:") + tripOf("BER", "FCO", at(1, 6, 10)).id()}},
        {"a flight tomorrow at 10:00", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(1, 10))}; in.packed = {in.trips[0].id()}; }, {}},
        // On its own airport's clock: 09:30 in Berlin is 08:30 in Lisbon (early), 08:30 in Berlin
        // is 09:30 in Athens (not).
        {"early on Lisbon's clock", [](DayInput &in) { in.trips = {tripOf("LIS", "FCO", at(1, 9, 30))}; in.packed = {in.trips[0].id()}; },
         {QStringLiteral("earlyFlight:") + tripOf("LIS", "FCO", at(1, 9, 30)).id()}},
        {"not early on Athens' clock", [](DayInput &in) { in.trips = {tripOf("ATH", "FCO", at(1, 8, 30))}; in.packed = {in.trips[0].id()}; }, {}},
        {"a trip in two days without a list", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(2, 12))}; },
         {QStringLiteral("pack:") + tripOf("BER", "FCO", at(2, 12)).id()}},
        {"a trip in two days with its list", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(2, 12))}; in.packed = {in.trips[0].id()}; }, {}},
        {"a trip in four days without a list", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(4, 12))}; }, {}},
        {"an unsure trip", [](DayInput &in) { in.trips = {tripOf("BER", "FCO", at(2, 12), Confidence::Medium)}; }, {}},
        // Five hours west in two days: tonight is one of the plan's nights.
        {"a zone shift of five hours", [](DayInput &in) { in.trips = {tripOf("BER", "JFK", at(2, 12))}; in.packed = {in.trips[0].id()}; },
         {QStringLiteral("jetlag:") + today}},
        {"a zone shift, the flight a week away", [](DayInput &in) { in.trips = {tripOf("BER", "JFK", at(7, 12))}; }, {}},
    };
    for (const auto &c : cases) {
        DayInput in{.now = now};
        c.set(in);
        EXPECT_EQ(candidateKeys(in), c.keys) << c.name;
    }
}

TEST(YourDayBuilders, WhatTheSuggestionsSayAndClaim)
{
    DayInput in{.now = at(0, 8)};
    in.slept = 5.5;
    in.sleepNeed = 7.5;
    in.usualBed = 23.25;
    in.plan = planOf(1);
    in.flags = {{QStringLiteral("refund|shop|42"), MoneyWatch::Flag::Kind::Refund, QStringLiteral("No refund yet"),
                 QStringLiteral("Sent back 20 days ago"), at(-2, 9)}};
    const QList<LifeSuggestion> all = dayCandidates(in);
    ASSERT_EQ(all.size(), 3);
    const LifeSuggestion &bed = all.at(0);
    EXPECT_EQ(bed.title, QStringLiteral("Bed by ") + clockText(QTime(22, 45)) + QStringLiteral(" tonight"));
    EXPECT_TRUE(bed.why.contains(QStringLiteral("5 h 30"))) << bed.why.toStdString();
    EXPECT_TRUE(bed.tags.contains(QStringLiteral("bedtimeTonight")));
    EXPECT_GE(bed.confidence, 0.75) << "two hours short is sure";
    EXPECT_EQ(all.at(1).kind, QStringLiteral("flag.refund")) << "muted as money checks";
    EXPECT_EQ(all.at(1).why, QStringLiteral("Sent back 20 days ago"));
    const LifeSuggestion &plan = all.at(2);
    EXPECT_EQ(plan.handle, std::optional(LifeSuggestion::Handle::DayPlan));
    EXPECT_TRUE(plan.actions.isEmpty()) << "the day planner carries it, not a tool step";
    EXPECT_EQ(plan.title, QStringLiteral("Give “Task 0” a slot today"));
}

TEST(YourDayRefresh, FlagsOfTheLastWeekAndAGroceryListMadeThisWeek)
{
    Fixture f;
    f.model.setLive(true);
    f.input.groceryDay = 6; // Friday, today
    auto flag = [](const char *id, QDateTime date) {
        return MoneyWatch::Flag{QString::fromLatin1(id), MoneyWatch::Flag::Kind::Twice, QStringLiteral("Twice"), QStringLiteral("d"), date};
    };
    f.input.flags = {flag("old", f.now.addSecs(-604800)), flag("recent", f.now.addSecs(-604799)), flag("later", f.now.addSecs(60))};
    f.model.refreshAt(f.now, true);
    QStringList keys;
    for (const LifeSuggestion &s : f.model.day().items)
        keys << s.key;
    EXPECT_TRUE(keys.contains(QStringLiteral("groceries:2026-03-20")));
    EXPECT_TRUE(keys.contains(QStringLiteral("flag:recent")));
    EXPECT_TRUE(keys.contains(QStringLiteral("flag:later")));
    EXPECT_FALSE(keys.contains(QStringLiteral("flag:old"))) << "seven days old";

    // A list made five days ago holds; one made six days ago no longer does.
    ASSERT_TRUE(f.outcomes.record(QStringLiteral("groceries:2026-03-15"), QStringLiteral("groceries"), Outcomes::Choice::Done,
                                  f.now.addSecs(-518399)));
    f.model.refreshAt(f.now, true);
    for (const LifeSuggestion &s : f.model.day().items)
        EXPECT_NE(s.kind, QStringLiteral("groceries"));
    f.model.refreshAt(f.now.addSecs(1), true);
    bool offered = false;
    for (const LifeSuggestion &s : f.model.day().items)
        offered = offered || s.kind == QStringLiteral("groceries");
    EXPECT_TRUE(offered) << "six days after the list";
}

TEST(YourDaySleep, UsualBedtimeNeedsSevenNightsAndLastNightIsToday)
{
    QList<LifeDay> days;
    const double beds[] = {23.0, 22.5, 24.5, 23.5, 23.0, 22.0};
    for (int i = 0; i < 6; ++i)
        days << recorded(at(-6 + i, 0), {{DayFeature::Bedtime, beds[i]}, {DayFeature::Sleep, 7.0 + i * 0.1}});
    EXPECT_EQ(usualBedtime(days), std::nullopt) << "six nights";
    days << recorded(at(0, 0), {{DayFeature::Bedtime, 23.75}, {DayFeature::Sleep, 5.25}});
    EXPECT_EQ(usualBedtime(days), std::optional(23.0));
    days << recorded(at(1, 0), {{DayFeature::Bedtime, 23.25}});
    EXPECT_EQ(usualBedtime(days), std::optional(23.125)) << "an even count: the mean of the middle two";
    EXPECT_EQ(lastNightSleep(days, at(0, 8)), std::optional(5.25));
    EXPECT_EQ(lastNightSleep(days, at(1, 8)), std::nullopt) << "no sleep recorded for that day";
}

// After picking, the answers learn the effect of what the user did from the recorded days: a
// bedtime followed the next day by 8 h of sleep against a usual 7 h has an effect of +1, as the
// file says.
TEST(YourDayRefresh, LearnsTheEffectOfWhatWasDone)
{
    Fixture f;
    ASSERT_TRUE(f.outcomes.record(QStringLiteral("bedtime:2026-03-19"), QStringLiteral("bedtime"), Outcomes::Choice::Done, at(-1, 22)));
    f.model.refreshAt(f.now, true);
    EXPECT_EQ(f.jq(".entries[0].effect"), QStringLiteral("null")) << "no recorded days given";

    QList<LifeDay> days;
    for (int i = -35; i < 0; ++i)
        days << recorded(at(i, 0), {{DayFeature::Sleep, 7.0}});
    days << recorded(at(0, 0), {{DayFeature::Sleep, 8.0}});
    YourDayModel model{{&f.settings, &f.outcomes, [&f](QDateTime when) { DayInput in = f.input; in.now = when; return in; },
                        [&f] { return f.now; }, [&days] { return days; }}};
    model.refreshAt(f.now, true);
    EXPECT_EQ(f.jq(".entries[0].effect"), QStringLiteral("1"));
}

// The ledger's part comes from a worker: the day waits for it, a second refresh meanwhile does
// nothing (also forced), and its flags and grocery day replace the input's.
TEST(YourDayRefresh, WaitsForTheLedgersPartAndRunsOnceAtATime)
{
    Fixture f;
    std::optional<QPromise<LedgerPart>> promise;
    int asked = 0;
    YourDayModel model{{&f.settings, &f.outcomes, [&f](QDateTime when) { DayInput in = f.input; in.now = when; return in; },
                        [&f] { return f.now; }, {},
                        [&](QDateTime) {
                            ++asked;
                            promise.emplace();
                            promise->start();
                            return promise->future();
                        }}};
    f.input.flags = {{QStringLiteral("input"), MoneyWatch::Flag::Kind::Twice, QStringLiteral("T"), QStringLiteral("d"), f.now}};
    model.refreshAt(f.now, false);
    EXPECT_TRUE(model.working());
    EXPECT_FALSE(model.updated().has_value());
    model.refreshAt(f.now, true);
    EXPECT_EQ(asked, 1) << "a forced refresh while one runs does nothing";

    promise->addResult(LedgerPart{6, {{QStringLiteral("ledger"), MoneyWatch::Flag::Kind::FirstLarge, QStringLiteral("First"),
                                       QStringLiteral("d"), f.now.addSecs(-3600)}}});
    promise->finish();
    for (int i = 0; i < 50 && model.working(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(model.working());
    EXPECT_EQ(model.updated(), std::optional(f.now));
    QStringList keys;
    for (const LifeSuggestion &s : model.day().items)
        keys << s.key;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("flag:ledger"), QStringLiteral("groceries:2026-03-20")}))
        << "the ledger's part replaces the input's flags";
}

// Settings › Suggestions › Your day is a page of the settings window: its aim chips and the kinds
// offered again take the window's colours (light in the light look), not a dark chip on a light
// page; the chosen aim still stands out from the others.
TEST(YourDaySettings, TheChipsAreTheWindowsOwnButtonsInTheLightLook)
{
    FakeAppearanceSettings appearance;
    appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    appearance.setReduceMotion(true);
    UiServices::instance().setAppearance(&appearance);
    {
        Fixture f;
        f.model.toggleGoal(QStringLiteral("sleep"));
        ASSERT_TRUE(f.outcomes.record(QStringLiteral("renew:passport"), QStringLiteral("renew"), Outcomes::Choice::NotForMe, f.now));
        f.model.reload();
        QQmlEngine engine;
        prepareMorningViews(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Morning/YourDaySettings.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&f.model)}}));
        auto *page = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(page) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(720, 600);
        page->setParentItem(window.contentItem());
        page->setWidth(700);
        window.show();
        const auto fill = [&](const QString &name) {
            auto *button = qobject_cast<QQuickItem *>(test::findIn(page, name));
            EXPECT_TRUE(button) << name.toStdString();
            auto *background = button ? button->property("background").value<QQuickItem *>() : nullptr;
            EXPECT_TRUE(background) << name.toStdString();
            return background ? background->property("color").value<QColor>() : QColor();
        };
        for (const char *name : {"aim_energy", "aim_money", "suggestAgain"}) {
            SCOPED_TRACE(name);
            EXPECT_GT(fill(QString::fromLatin1(name)).lightnessF(), 0.6);
        }
        EXPECT_NE(fill(QStringLiteral("aim_sleep")), fill(QStringLiteral("aim_energy"))) << "the chosen aim stands out";
    }
    UiServices::instance().setAppearance(nullptr);
}
