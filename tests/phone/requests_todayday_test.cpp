// The day's part of the phone's today view: the brief's fields, today's readiness, food against
// the goals and money out, the switch to tonight's brief at the evening hour, the your-day picks
// only once they are live, the dashboard's section cards and the first sure finding beyond
// health; and a photo that is no paper read as a meal and answered with the meal and the day's
// food line. Every time here is a fixed one, never the clock's.
#include "requests_support.h"

#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "morning/yourday.h"
#include "phone/requests/healthsnapshot.h"
#include "phone/requests/todayday.h"
#include "phone/requests/todayparts.h"
#include "proactive/outcomes.h"
#include "support/zone.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QImage>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

class PhoneTodayDay : public mivel::test::InZone
{
protected:
    PhoneTodayDay()
        : InZone("Europe/Rome")
    {
    }
    void SetUp() override
    {
        InZone::SetUp();
        now = QDateTime(QDate(2026, 3, 18), QTime(10, 0));
        f.now = now;
        store = std::make_unique<health::HealthStore>(std::nullopt);
        meals = std::make_unique<food::MealStore>(std::nullopt, f.dir.filePath(QStringLiteral("photos")));
    }

    static food::FoodItem item(const QString &name, double calories, double protein)
    {
        food::FoodItem i;
        i.name = name;
        i.calories = calories;
        i.protein = protein;
        return i;
    }
    void logMeal(const QDateTime &at, QList<food::FoodItem> items)
    {
        food::Meal m;
        m.date = at;
        m.kind = food::Meal::Kind::Breakfast;
        m.title = QStringLiteral("Breakfast");
        m.items = std::move(items);
        ASSERT_TRUE(meals->add(m));
    }
    void spend(const QDateTime &at, double amount, const QString &currency = QStringLiteral("EUR"))
    {
        Expense e;
        e.date = at;
        e.merchant = QStringLiteral("Bar Centrale");
        e.amount = amount;
        e.currency = currency;
        e.category = ExpenseCategory::EatingOut;
        ASSERT_TRUE(f.ledger.add({e}));
    }
    FigureSources figures() const
    {
        return FigureSources{store.get(), meals.get(), &f.settings, &f.ledger, nullptr, HomeRegion{QStringLiteral("IT"), {}}};
    }
    TodaySources sources()
    {
        TodaySources s{f.life, f.ledger, f.bills};
        s.figures = figures();
        return s;
    }
    TodaySnapshot build(TodaySources s, const QDateTime &at)
    {
        return mivel::test::await(todaySnapshot(std::move(s), at));
    }

    QDateTime now;
    fixture::Stores f;
    std::unique_ptr<health::HealthStore> store;
    std::unique_ptr<food::MealStore> meals;
};

brief::Brief aBrief(const QDateTime &now)
{
    brief::Brief b;
    b.greeting = QStringLiteral("Good morning");
    b.date = now;
    brief::Event e;
    e.id = QStringLiteral("standup1773828000");
    e.uid = QStringLiteral("standup");
    e.title = QStringLiteral("Stand-up");
    e.start = now.addSecs(1800);
    e.end = now.addSecs(3600);
    e.place = QStringLiteral("Room 4");
    e.join = QStringLiteral("https://meet.example.org/abc");
    e.tint = QStringLiteral("#FF0000");
    b.events = {e};
    b.reminders = {brief::Reminder{QStringLiteral("r1"), QStringLiteral("Buy milk"), std::nullopt, {}, {}}};
    brief::Promise told;
    told.text = QStringLiteral("I'll send you the slides tomorrow");
    told.to = QStringLiteral("Anna");
    brief::Promise clear = told;
    clear.clear = QStringLiteral("Send Anna the slides");
    b.promises = {told, clear};
    b.weather = brief::Weather{QStringLiteral("Rome"), 14, 18, 9, 20, QStringLiteral("cloud"), QStringLiteral("Partly Cloudy")};
    return b;
}

QCoro::Task<brief::Brief> briefOf(brief::Brief b)
{
    co_return b;
}

// A pull that lands its metrics in the store once the caller awaits it.
QCoro::Task<void> pullInto(health::HealthStore *store, QList<health::DailyMetric> metrics)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    (void)store->change([&](health::HealthEdit &e) { return e.addMetrics(metrics); });
}

} // namespace

TEST_F(PhoneTodayDay, TheBriefGivesTheGreetingEventsToDosWeatherAndTonightsBedtime)
{
    TodaySnapshot s;
    brief::Brief b = aBrief(now);
    fillBrief(s, b);
    EXPECT_EQ(s.greeting, QStringLiteral("Good morning"));
    ASSERT_EQ(s.events.size(), 1);
    EXPECT_EQ(s.events.first().title, QStringLiteral("Stand-up"));
    EXPECT_EQ(s.events.first().place, QStringLiteral("Room 4"));
    EXPECT_EQ(s.events.first().join, std::optional<QString>(QStringLiteral("https://meet.example.org/abc")));
    EXPECT_EQ(s.events.first().start, Instant::of(now.addSecs(1800)));
    // The reminders first, then the promises: the short task where the reader made one.
    ASSERT_EQ(s.todo.size(), 3);
    EXPECT_EQ(s.todo[0], QStringLiteral("Buy milk"));
    EXPECT_EQ(s.todo[1], brief::taskText(b.promises[0].text, QStringLiteral("Anna")));
    EXPECT_EQ(s.todo[2], QStringLiteral("Send Anna the slides"));
    EXPECT_EQ(s.weather, std::optional<QString>(QStringLiteral("14° partly cloudy")));
    EXPECT_FALSE(s.bedtime);
    EXPECT_FALSE(s.bedtimeReason);
    // The phone reads the JSON: the event's tint and busy flag aren't sent.
    const QByteArray json = fixture::eventText(event::Today{s});
    EXPECT_TRUE(fixture::jqHolds(json, QStringLiteral(".today._0.events[0] | (has(\"tint\") or has(\"busy\")) | not")))
        << json.constData();

    b.weather.reset();
    b.evening = brief::Evening{now.addSecs(12 * 3600), now.addSecs(20 * 3600), 8, QStringLiteral("a 9:00 meeting"), {}};
    fillBrief(s, b);
    EXPECT_FALSE(s.weather);
    EXPECT_EQ(s.bedtime, std::optional<Instant>(Instant::of(now.addSecs(12 * 3600))));
    EXPECT_EQ(s.wake, std::optional<Instant>(Instant::of(now.addSecs(20 * 3600))));
    EXPECT_EQ(s.bedtimeReason, std::optional<QString>(QStringLiteral("a 9:00 meeting")));
}

TEST_F(PhoneTodayDay, TodaysFoodIsSentOnlyWithAMealLoggedAndCaloriesOnlyWhenNotHidden)
{
    struct Case {
        const char *name;
        bool meal;
        bool hide;
        std::optional<Whole> calories, protein;
    };
    const QList<Case> cases{
        {"no meal today", false, false, std::nullopt, std::nullopt},
        {"a meal", true, false, Whole(612), Whole(31)},
        {"a meal, calories hidden", true, true, std::nullopt, Whole(31)},
    };
    for (const Case &c : cases) {
        meals = std::make_unique<food::MealStore>(std::nullopt, std::nullopt);
        // Yesterday's meal never counts for today.
        logMeal(now.addDays(-1), {item(QStringLiteral("Pizza"), 900, 40)});
        if (c.meal)
            logMeal(now.addSecs(-3600), {item(QStringLiteral("Eggs"), 400.9, 25.7), item(QStringLiteral("Toast"), 211.6, 5.9)});
        UserProfile profile = UserProfile::load(f.settings);
        profile.hideCalories = c.hide ? std::optional<bool>(true) : std::nullopt;
        profile.save(f.settings);
        TodaySnapshot s;
        fillFigures(s, figures(), now);
        EXPECT_EQ(s.calories, c.calories) << c.name;
        EXPECT_EQ(s.protein, c.protein) << c.name;
        EXPECT_GT(qint64(s.calorieGoal), 0) << c.name << ": the goals are sent without a meal too";
        EXPECT_GT(qint64(s.proteinGoal), 0) << c.name;
    }
}

TEST_F(PhoneTodayDay, TheReadinessTierGivesItsWordsAndTint)
{
    TodaySnapshot unknown;
    fillFigures(unknown, figures(), now);
    EXPECT_FALSE(unknown.readiness);
    EXPECT_EQ(unknown.readinessTint, std::optional<QString>(QStringLiteral("#94A3B8")));
    EXPECT_FALSE(unknown.recovery);

    QList<health::DailyMetric> metrics;
    for (int i = 3; i >= 0; --i)
        metrics << health::DailyMetric{now.date().addDays(-i).startOfDay(), health::MetricKind::Sleep, 8, QStringLiteral("WHOOP")};
    metrics << health::DailyMetric{now.date().startOfDay(), health::MetricKind::Recovery, 72.6, QStringLiteral("WHOOP")};
    ASSERT_TRUE(store->change([&](health::HealthEdit &e) { return e.addMetrics(metrics); }));
    TodaySnapshot known;
    fillFigures(known, figures(), now);
    EXPECT_EQ(known.readiness, std::optional<QString>(QStringLiteral("Ready to push")));
    EXPECT_EQ(known.readinessTint, std::optional<QString>(QStringLiteral("#22C55E")));
    EXPECT_EQ(known.recovery, std::optional<Whole>(Whole(72))) << "truncated, not rounded";
    EXPECT_EQ(known.sleepHours, std::optional<double>(8));
}

TEST_F(PhoneTodayDay, MoneyOutTodayAndThisMonthAsTheLifePageCountsIt)
{
    TodaySnapshot none;
    fillFigures(none, figures(), now);
    EXPECT_EQ(none.spentToday, std::optional<double>(0));
    EXPECT_EQ(none.spentMonth, std::optional<double>(0));

    spend(now.addSecs(-3600), -12.5);                        // today
    spend(now.addDays(-16), -30);                            // 2 March
    spend(QDateTime(QDate(2026, 2, 27), QTime(12, 0)), -99); // last month
    spend(now.addSecs(-1800), 250);                          // money in isn't spending
    TodaySnapshot s;
    fillFigures(s, figures(), now);
    EXPECT_EQ(s.spentToday, std::optional<double>(12.5));
    EXPECT_EQ(s.spentMonth, std::optional<double>(42.5));
    EXPECT_EQ(s.currency, QStringLiteral("EUR"));
}

TEST_F(PhoneTodayDay, TodaysRequestWaitsForTheWearablesPullAndReadsWhatItBrought)
{
    PhoneRequests::Stores stores = f.stores();
    stores.health = [this] { return store.get(); };
    stores.meals = [this] { return meals.get(); };
    int pulls = 0;
    // The pull brings this morning's recovery; the snapshot is built only after it.
    stores.pullHealth = [this, &pulls] {
        ++pulls;
        QList<health::DailyMetric> metrics;
        for (int i = 3; i >= 0; --i)
            metrics << health::DailyMetric{now.date().addDays(-i).startOfDay(), health::MetricKind::Sleep, 8, QStringLiteral("WHOOP")};
        metrics << health::DailyMetric{now.date().startOfDay(), health::MetricKind::Recovery, 55.9, QStringLiteral("WHOOP")};
        return pullInto(store.get(), metrics);
    };
    PhoneRequests requests(stores);
    fixture::Session session;
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Today{}, session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(pulls, 1);
    const QByteArray text = fixture::eventText(events.first());
    EXPECT_TRUE(fixture::jqHolds(text, QStringLiteral(".today._0 | .recovery == 55 and .sleepHours == 8")))
        << text.constData();
    EXPECT_TRUE(f.log.join(u'\n').contains(QStringLiteral("answered today in "))) << f.log.join(u'\n').toStdString();
}

TEST_F(PhoneTodayDay, TheEveningHourSwitchesToTonightsBrief)
{
    struct Case {
        QTime at;
        int eveningHour;
        bool evening;
    };
    const QList<Case> cases{{QTime(20, 59), 21, false}, {QTime(21, 0), 21, true}, {QTime(18, 30), 18, true}, {QTime(0, 5), 21, false}};
    for (const Case &c : cases) {
        const QDateTime at(now.date(), c.at);
        QList<bool> asked;
        TodaySources s = sources();
        s.eveningHour = c.eveningHour;
        s.brief = [&asked](QDateTime when, bool evening) {
            asked << evening;
            brief::Brief b = aBrief(when);
            if (evening)
                b.evening = brief::Evening{when.addSecs(3600), when.addSecs(9 * 3600), 8, QStringLiteral("an early start"), {}};
            return briefOf(b);
        };
        const TodaySnapshot snap = build(s, at);
        ASSERT_EQ(asked, QList<bool>{c.evening}) << c.at.toString().toStdString();
        EXPECT_EQ(snap.evening, c.evening);
        EXPECT_EQ(snap.bedtime.has_value(), c.evening);
        EXPECT_EQ(snap.greeting, QStringLiteral("Good morning"));
    }
}

TEST_F(PhoneTodayDay, YourDayIsSentOnlyOnceLiveAndDoneOnlyWhenTheLatestAnswerIsDone)
{
    Outcomes outcomes(std::nullopt);
    Bill due;
    due.id = QUuid::createUuid();
    due.payee = QStringLiteral("Enel");
    due.amount = 84.2;
    due.due = now.addDays(1);
    int inputs = 0;
    morning::YourDayModel model({&f.settings, &outcomes, [&](QDateTime at) {
                                     ++inputs;
                                     return morning::DayInput{at, UserProfile::load(f.settings), {due}, {}, 0};
                                 }, [this] { return now; }});

    TodaySources s = sources();
    bool live = false;
    s.picksLive = [&live](QDateTime) { return live; };
    s.yourDay = [&model] { return &model; };
    s.outcomes = [&outcomes]() -> const Outcomes * { return &outcomes; };
    EXPECT_FALSE(build(s, now).yourDay);
    EXPECT_EQ(inputs, 0) << "the model isn't asked while the picks aren't live";

    live = true;
    TodaySnapshot snap = build(s, now);
    ASSERT_TRUE(snap.yourDay);
    ASSERT_FALSE(snap.yourDay->isEmpty());
    const TodaySnapshot::DayItem first = snap.yourDay->first();
    EXPECT_EQ(first.key, QStringLiteral("bill:") + due.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(first.tint, morning::areaHex(LifeSuggestion::Area::Money));
    EXPECT_FALSE(first.done) << "no answer yet: no done, never false";

    struct Answer {
        Outcomes::Choice choice;
        std::optional<bool> done;
    };
    for (const Answer &a : {Answer{Outcomes::Choice::Skipped, std::nullopt}, Answer{Outcomes::Choice::Done, true}}) {
        ASSERT_TRUE(outcomes.record(first.key, QStringLiteral("bill"), a.choice, now));
        const QList<TodaySnapshot::DayItem> items = dayItems({model.day().items.first()}, &outcomes);
        EXPECT_EQ(items.first().done, a.done);
    }
}

TEST_F(PhoneTodayDay, TheSectionCardsAreTheDashboardsAndTheirValueIsFormatted)
{
    overview::Inputs in;
    in.now = now;
    in.clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    in.clock.zone = QTimeZone("Europe/Rome");
    MoneySummary month;
    month.spent = 1250;
    month.currency = QStringLiteral("€");
    in.money = month;
    TodaySnapshot s;
    fillSections(s, in);
    ASSERT_TRUE(s.sections);
    QStringList names;
    for (const TodaySnapshot::SectionCard &c : *s.sections)
        names << c.section;
    EXPECT_EQ(names, (QStringList{"health", "work", "life", "trips"}));
    const TodaySnapshot::SectionCard &life = (*s.sections)[2];
    EXPECT_TRUE(life.ready);
    EXPECT_EQ(life.label, QStringLiteral("Money"));
    EXPECT_EQ(life.value, QStringLiteral("€1,250"));
    EXPECT_EQ(life.unit, QStringLiteral("this month"));
    EXPECT_FALSE((*s.sections)[0].ready) << "no health data: the card isn't ready";
    ASSERT_TRUE(s.headline);
    EXPECT_FALSE(s.headline->isEmpty());
}

TEST_F(PhoneTodayDay, OnlyFindingsBeyondHealthAreNoticed)
{
    const auto finding = [](const char *id, const char *family, DayFeature driver, DayFeature outcome) {
        health::LifeFinding x;
        x.id = QString::fromLatin1(id);
        x.title = QString::fromLatin1(id);
        x.family = QString::fromLatin1(family);
        x.driver = driver;
        x.outcome = outcome;
        return x;
    };
    const QList<health::LifeFinding> all{
        finding("late meal, hrv", "health", DayFeature::LateMeal, DayFeature::Hrv),
        finding("late screen, recovery", "health", DayFeature::LateScreen, DayFeature::Recovery),
        finding("sleep, meetings", "health", DayFeature::Sleep, DayFeature::Meetings),
        finding("eating out", "money", DayFeature::Sleep, DayFeature::EatingOut),
        finding("travel", "travel", DayFeature::TravelDay, DayFeature::Sleep),
    };
    QStringList kept;
    for (const health::LifeFinding &x : beyondHealth(all))
        kept << x.id;
    EXPECT_EQ(kept, (QStringList{"late screen, recovery", "sleep, meetings", "eating out", "travel"}));

    TodaySources s = sources();
    s.findings = [&all] { return all; };
    EXPECT_EQ(build(s, now).noticed, std::optional<QString>(QStringLiteral("late screen, recovery")));
    s.findings = [&all] { return all.mid(0, 1); };
    EXPECT_FALSE(build(s, now).noticed);
}

namespace {

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return bytes;
}

using MealRead = std::expected<std::variant<food::Meal, food::NotFood>, QString>;

QCoro::Task<MealRead> mealRead(MealRead read)
{
    co_return read;
}

} // namespace

TEST_F(PhoneTodayDay, APhotoThatIsNoPaperIsLoggedAsAMealAndAnsweredWithTheDaysFood)
{
    food::Meal logged;
    logged.date = now;
    logged.kind = food::Meal::Kind::Lunch;
    logged.title = QStringLiteral("Pasta and salad");
    logged.items = {item(QStringLiteral("Pasta"), 520, 18), item(QStringLiteral("Salad"), 90, 2)};
    ASSERT_TRUE(meals->add(logged));

    QStringList read;
    MealRead answer = std::variant<food::Meal, food::NotFood>{logged};
    PhoneRequests::Stores stores = f.stores();
    stores.documentText = [](QString) -> QCoro::Task<QString> { return []() -> QCoro::Task<QString> { co_return QString(); }(); };
    stores.meals = [this] { return meals.get(); };
    stores.readMealPhoto = [&](QString path) {
        read << path;
        return mealRead(answer);
    };
    PhoneRequests requests(stores);
    fixture::Session session;

    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{id, jpeg(64, 48)}, session.computer, QUuid::createUuid())));
    QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 3);
    ASSERT_TRUE(events[0].as<event::Meal>());
    EXPECT_EQ(events[0].as<event::Meal>()->id.value, id);
    EXPECT_EQ(events[0].as<event::Meal>()->meal.id.value, logged.id);
    ASSERT_TRUE(events[1].as<event::Text>());
    EXPECT_TRUE(events[1].as<event::Text>()->chunk.startsWith(QStringLiteral("Today: 610 of ")))
        << events[1].as<event::Text>()->chunk.toStdString();
    ASSERT_TRUE(events[2].as<event::Finished>());
    EXPECT_EQ(events[2].as<event::Finished>()->error, std::nullopt);
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.first().startsWith(f.dir.filePath(QStringLiteral("phone-inbox"))))
        << "the kept copy is read, never the phone's bytes as they came";
    EXPECT_TRUE(f.log.contains(QStringLiteral("meal logged from a photo: 2 foods")));
    EXPECT_TRUE(f.changed.contains(QStringLiteral("health")));

    // Not food, and no agent to look: no meal, the phone hears it wasn't understood.
    answer = std::variant<food::Meal, food::NotFood>{food::NotFood{QStringLiteral("a cat")}};
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{QUuid::createUuid(), jpeg(64, 48)}, session.computer, QUuid::createUuid())));
    events = session.events();
    ASSERT_EQ(events.size(), 1);
    ASSERT_TRUE(events[0].as<event::Finished>());
    EXPECT_TRUE(events[0].as<event::Finished>()->error);

    // What isn't a picture never reaches the meal reader.
    read.clear();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Photo{QUuid::createUuid(), QByteArray(2000, 'x')}, session.computer, QUuid::createUuid())));
    (void)session.events();
    EXPECT_TRUE(read.isEmpty());
}
