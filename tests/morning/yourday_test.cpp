// Your day over a real settings store and a real outcome file (read back by jq): the learning
// period's days on the calendar (14 on the first day, 0 fourteen calendar days on whatever the
// hour, never outside 0…14), "engine.live" written only by the user's toggles, the refresh's
// five-minute throttle, the answers (a key not among the picks records nothing, a skip and a
// "not for me" take the pick out, done keeps it with its check), the builders of bills and
// returns, a busy day's three picks, the usual grocery day, the muted kinds' names and the aims.
#include "app/settingsstore.h"
#include "morning/yourday.h"

#include <QProcess>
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
    DayInput input{now, {}, {}, {}, 0};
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
    DayInput in{at(0, 8), {}, {}, {}, 0};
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
