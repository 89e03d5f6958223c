// The month review over a health store in memory, on Berlin's clock at fixed dates: the two
// windows it compares (a shorter month before compared whole), the averaged figures' thresholds
// and judgements, training, food and weight with the goal, the best morning and what came before
// it, and the window: its figures, chart, best morning and findings drawn, a month with none of
// them saying there is nothing to show yet, Done closing it.

#include "../support/finditem.h"
#include "../support/qmlnetworkprobe.h"
#include "../support/wait.h"

#include "healthstore/healthstore.h"
#include "overview/monthreview.h"
#include "overview/monthreviewwindow.h"
#include "overview/qml/overviewviews.h"
#include "healthui/healthuiviews.h"

#include <QQmlEngine>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::overview;
using health::DailyMetric;
using health::MetricKind;

namespace {

const QTimeZone kZone("Europe/Berlin");

TripClock berlin()
{
    TripClock c;
    c.zone = kZone;
    c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    c.hours = HourCycle::TwentyFour;
    return c;
}

QDateTime at(QDate day, int hour = 9, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), kZone);
}

struct Store {
    health::HealthStore store{std::nullopt, nullptr, kZone};

    void add(MetricKind kind, QDate day, double value)
    {
        ASSERT_TRUE(store.change([&](health::HealthEdit &edit) {
            return edit.addMetrics({DailyMetric{at(day, 0), kind, value, QStringLiteral("WHOOP")}});
        }).has_value());
    }
    // One value a day from `from`, `count` days.
    void days(MetricKind kind, QDate from, int count, double value)
    {
        for (int i = 0; i < count; ++i)
            add(kind, from.addDays(i), value);
    }
    void workout(QString id, QDateTime start, int minutes, QString sport = QStringLiteral("Running"),
                 std::optional<double> strain = std::nullopt, std::optional<QList<double>> zones = std::nullopt)
    {
        health::Workout w;
        w.id = std::move(id);
        w.sport = std::move(sport);
        w.start = start;
        w.end = start.addSecs(minutes * 60);
        w.source = QStringLiteral("WHOOP");
        w.strain = strain;
        w.zones = std::move(zones);
        ASSERT_TRUE(store.importWorkouts({w}).has_value());
    }
};

const MonthReview::Figure *figure(const MonthReview &review, const QString &title)
{
    for (const MonthReview::Figure &f : review.figures)
        if (f.title == title)
            return &f;
    return nullptr;
}

food::Meal meal(QDateTime when, double calories, double protein)
{
    food::Meal m;
    m.date = when;
    food::FoodItem item;
    item.name = QStringLiteral("Soup");
    item.calories = calories;
    item.protein = protein;
    m.items = {item};
    return m;
}

// The objects of that name under `object`, through both the object and the item trees, each
// once.
int countNamed(QObject *object, const QString &name, QSet<QObject *> *seen = nullptr)
{
    QSet<QObject *> own;
    if (!seen)
        seen = &own;
    if (seen->contains(object))
        return 0;
    seen->insert(object);
    int n = object->objectName() == name ? 1 : 0;
    for (QObject *child : object->children())
        n += countNamed(child, name, seen);
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *child : item->childItems())
            n += countNamed(child, name, seen);
    return n;
}

} // namespace

TEST(MonthReview, WindowsCompareTheSameCalendarDaysAndAShorterMonthWhole)
{
    struct Case {
        QDate today, from, to, previousFrom, previousTo;
    };
    const Case cases[] = {
        {QDate(2026, 4, 15), QDate(2026, 4, 1), QDate(2026, 4, 16), QDate(2026, 3, 1), QDate(2026, 3, 16)},
        // February has 28 days: all of it, nothing of March.
        {QDate(2027, 3, 31), QDate(2027, 3, 1), QDate(2027, 4, 1), QDate(2027, 2, 1), QDate(2027, 3, 1)},
        {QDate(2027, 1, 1), QDate(2027, 1, 1), QDate(2027, 1, 2), QDate(2026, 12, 1), QDate(2026, 12, 2)},
        {QDate(2026, 5, 31), QDate(2026, 5, 1), QDate(2026, 6, 1), QDate(2026, 4, 1), QDate(2026, 5, 1)},
    };
    for (const Case &c : cases) {
        const MonthWindows w = monthWindows(c.today);
        EXPECT_EQ(w, (MonthWindows{c.from, c.to, c.previousFrom, c.previousTo})) << c.today.toString().toStdString();
    }
}

TEST(MonthReview, AveragedFiguresTellTheChangeFromItsThresholdAndJudgeItsDirection)
{
    struct Case {
        MetricKind kind;
        double before, now;
        QString title, value;
        std::optional<QString> change;
        std::optional<bool> good;
    };
    const Case cases[] = {
        {MetricKind::Recovery, 60, 62, "Recovery", "62%", "\u25B2 2 pts vs March", true},
        {MetricKind::Recovery, 60, 61.9, "Recovery", "62%", "Same as March", std::nullopt},
        {MetricKind::RestingHR, 58, 56, "Resting heart rate", "56 bpm", "\u25BC 2 bpm vs March", true},
        {MetricKind::Hrv, 70, 64, "HRV", "64 ms", "\u25BC 6 ms vs March", false},
        {MetricKind::Sleep, 7.0, 7.5, "Sleep", "7 h 30", "\u25B2 30 min vs March", true},
        {MetricKind::Steps, 8000, 9204, "Steps a day", "9,204", "\u25B2 1,204 vs March", true},
        {MetricKind::Mood, 3.5, 3.2, "Mood", "3.2 / 5", "\u25BC 0.3 vs March", false},
    };
    for (const Case &c : cases) {
        Store s;
        s.days(c.kind, QDate(2026, 3, 1), 10, c.before);
        s.days(c.kind, QDate(2026, 4, 1), 10, c.now);
        const MonthReview review = MonthReview::build(s.store, {}, at(QDate(2026, 4, 10)), std::nullopt, berlin());
        const MonthReview::Figure *f = figure(review, c.title);
        ASSERT_NE(f, nullptr) << c.title.toStdString();
        EXPECT_EQ(f->value, c.value) << c.title.toStdString();
        EXPECT_EQ(f->change, c.change) << c.title.toStdString();
        EXPECT_EQ(f->good, c.good) << c.title.toStdString();
    }
}

TEST(MonthReview, AFigureNeedsThreeDaysAndAComparisonThreeDaysBefore)
{
    Store s;
    s.days(MetricKind::Recovery, QDate(2026, 4, 1), 3, 70);
    s.days(MetricKind::Recovery, QDate(2026, 3, 1), 2, 50);
    // On the 2nd two values: no figure.
    EXPECT_EQ(figure(MonthReview::build(s.store, {}, at(QDate(2026, 4, 2)), std::nullopt, berlin()), "Recovery"), nullptr);
    const MonthReview third = MonthReview::build(s.store, {}, at(QDate(2026, 4, 3)), std::nullopt, berlin());
    const MonthReview::Figure *f = figure(third, "Recovery");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->change, std::nullopt);
    EXPECT_EQ(third.days, 3);
    EXPECT_EQ(third.month, "April");
    EXPECT_EQ(third.previous, "March");
    // Values of the month before past the compared days don't count: 1 to 3 March only.
    Store t;
    t.days(MetricKind::Recovery, QDate(2026, 4, 1), 3, 70);
    t.days(MetricKind::Recovery, QDate(2026, 3, 4), 10, 40);
    const MonthReview later = MonthReview::build(t.store, {}, at(QDate(2026, 4, 3)), std::nullopt, berlin());
    ASSERT_NE(figure(later, "Recovery"), nullptr);
    EXPECT_EQ(figure(later, "Recovery")->change, std::nullopt);
}

TEST(MonthReview, WeightFollowsTheGoalsDirection)
{
    Store s;
    s.add(MetricKind::Weight, QDate(2026, 3, 30), 90); // before the month: not its first
    s.add(MetricKind::Weight, QDate(2026, 4, 2), 72.4);
    s.add(MetricKind::Weight, QDate(2026, 4, 8), 72.4);
    const QDateTime now = at(QDate(2026, 4, 10));
    const health::WeightGoal lose{70, now.addDays(60), 75, now};
    const health::WeightGoal gain{80, now.addDays(60), 75, now};
    const std::pair<std::optional<health::WeightGoal>, std::optional<bool>> cases[] = {
        {lose, false}, {gain, true}, {std::nullopt, std::nullopt}};
    for (const auto &[goal, good] : cases) {
        const MonthReview review = MonthReview::build(s.store, {}, now, goal, berlin());
        const MonthReview::Figure *f = figure(review, "Weight");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->value, "72.4 kg");
        EXPECT_EQ(f->change, QStringLiteral("\u25B2 0.0 kg this month"));
        EXPECT_EQ(f->good, good);
    }
}

TEST(MonthReview, TrainingCountsSessionsAgainstTheDaysBeforeAndFoodTheDaysLogged)
{
    Store s;
    s.workout("a", at(QDate(2026, 3, 3), 7), 40);
    s.workout("b", at(QDate(2026, 3, 5), 7), 40);
    std::vector<food::Meal> meals{meal(at(QDate(2026, 4, 1), 12), 600, 30), meal(at(QDate(2026, 4, 1), 19), 900, 40),
                                  meal(at(QDate(2026, 4, 2), 12), 1800, 65)};
    const QList<food::Meal> two(meals.begin(), meals.end());
    const MonthReview review = MonthReview::build(s.store, two, at(QDate(2026, 4, 10)), std::nullopt, berlin());
    const MonthReview::Figure *training = figure(review, "Training");
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(training->value, QStringLiteral("0 sessions \u00B7 0 min"));
    EXPECT_EQ(training->change, QStringLiteral("\u25BC 2 vs March"));
    EXPECT_EQ(training->good, false);
    EXPECT_EQ(figure(review, "Food"), nullptr); // two days logged
    meals.push_back(meal(at(QDate(2026, 4, 3), 13), 1500, 50));
    const QList<food::Meal> three(meals.begin(), meals.end());
    const MonthReview logged = MonthReview::build(s.store, three, at(QDate(2026, 4, 10)), std::nullopt, berlin());
    const MonthReview::Figure *food = figure(logged, "Food");
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->value, QStringLiteral("1,600 kcal \u00B7 62 g protein"));
    EXPECT_EQ(food->change, QStringLiteral("On 3 days logged"));
    // Sessions this month and none before: no comparison; the minutes as hours.
    Store t;
    t.workout("c", at(QDate(2026, 4, 2), 7), 90);
    t.workout("d", at(QDate(2026, 4, 4), 7), 30);
    const MonthReview trained = MonthReview::build(t.store, {}, at(QDate(2026, 4, 10)), std::nullopt, berlin());
    const MonthReview::Figure *mine = figure(trained, "Training");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->value, QStringLiteral("2 sessions \u00B7 2 h 00"));
    EXPECT_EQ(mine->change, std::nullopt);
}

TEST(MonthReview, TheBestMorningIsTheEarliestHighestAndSaysWhatCameBefore)
{
    Store s;
    s.add(MetricKind::Recovery, QDate(2026, 4, 3), 87.9);
    s.add(MetricKind::Recovery, QDate(2026, 4, 6), 87.9); // as high, later: not the best
    s.add(MetricKind::Recovery, QDate(2026, 4, 5), 40);
    s.add(MetricKind::Sleep, QDate(2026, 4, 3), 7 + 40.0 / 60);
    s.add(MetricKind::Bedtime, QDate(2026, 4, 3), 24.25);
    // The day before: a long hard-looking session whose strain says it wasn't hard.
    s.workout("long", at(QDate(2026, 4, 2), 7), 120, QStringLiteral("Running"), 13.9);
    const QList<food::Meal> meals{meal(at(QDate(2026, 4, 2), 16, 59), 500, 20), meal(at(QDate(2026, 4, 2), 18, 10), 500, 20),
                                  meal(at(QDate(2026, 4, 2), 20, 45), 500, 20)};
    const MonthReview review = MonthReview::build(s.store, meals, at(QDate(2026, 4, 10)), std::nullopt, berlin());
    ASSERT_TRUE(review.best.has_value());
    EXPECT_EQ(review.best->day, QDate(2026, 4, 3));
    EXPECT_EQ(review.best->before, (QStringList{"7 h 40 of sleep", "dinner at 20:45", "asleep by 0:15",
                                                "no hard session the day before"}));
    // The day in the locale's words and order; the score cut, not rounded.
    const struct {
        QLocale locale;
        QString title;
    } titles[] = {
        {berlin().locale, QStringLiteral("Best morning: Friday, 3 April \u00B7 87%")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Best morning: Friday, April 3 \u00B7 87%")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Best morning: Freitag, 3. April \u00B7 87%")},
    };
    for (const auto &t : titles)
        EXPECT_EQ(bestMorningTitle(*review.best, t.locale), t.title) << t.locale.name().toStdString();
    EXPECT_EQ(bestMorningDetail(*review.best),
              "After 7 h 40 of sleep, dinner at 20:45, asleep by 0:15, no hard session the day before.");
    EXPECT_EQ(review.recovery.size(), 3);

    // A hard session the day before (zones ending 12 and 9, no strain), a dinner at 17:00 sharp.
    Store t;
    t.add(MetricKind::Recovery, QDate(2026, 4, 3), 80);
    t.workout("zones", at(QDate(2026, 4, 2), 7), 40, QStringLiteral("Cycling"), std::nullopt, QList<double>{5, 5, 5, 12, 9});
    const MonthReview hard = MonthReview::build(t.store, {meal(at(QDate(2026, 4, 2), 17, 0), 500, 20)}, at(QDate(2026, 4, 10)),
                                                std::nullopt, berlin());
    ASSERT_TRUE(hard.best.has_value());
    EXPECT_EQ(hard.best->before, QStringList{"dinner at 17:00"});
    // A long walk is no hard session; nothing else known: only that.
    Store u;
    u.add(MetricKind::Recovery, QDate(2026, 4, 3), 80);
    u.workout("walk", at(QDate(2026, 4, 2), 7), 90, QStringLiteral("Walking"));
    const MonthReview walk = MonthReview::build(u.store, {}, at(QDate(2026, 4, 10)), std::nullopt, berlin());
    EXPECT_EQ(walk.best->before, QStringList{"no hard session the day before"});
    EXPECT_EQ(bestMorningDetail(MonthReview::Best{QDate(2026, 4, 3), 80, {}}), "A good night.");
}

TEST(MonthReview, RecoveryBandsAndTheViewsShareOfTheChart)
{
    EXPECT_EQ(recoveryBand(67), "#30D158");
    EXPECT_EQ(recoveryBand(34), "#FF9F0A");
    EXPECT_EQ(recoveryBand(33.9), "#FF453A");
    MonthReview review;
    review.days = 10;
    review.recovery = {{QDate(2026, 4, 2), 70}, {QDate(2026, 4, 5), 87.9}};
    EXPECT_TRUE(reviewMap(review, {}, berlin()).value("bars").toList().isEmpty()); // two days: no chart
    review.recovery << MonthReview::Day{QDate(2026, 4, 9), 20};
    QList<health::LifeFinding> findings(5);
    for (int i = 0; i < 5; ++i)
        findings[i].id = QString::number(i);
    const QVariantMap map = reviewMap(review, findings, berlin());
    const QVariantList bars = map.value("bars").toList();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_DOUBLE_EQ(bars[1].toMap().value("x").toDouble(), 0.4); // the 5th of ten days
    EXPECT_EQ(bars[1].toMap().value("value").toString(), "88%");
    EXPECT_EQ(map.value("findings").toList().size(), 3);
    review.days = 1;
    EXPECT_EQ(reviewMap(review, {}, berlin()).value("eyebrow").toString(), QStringLiteral("THE MONTH SO FAR \u00B7 1 DAYS"));
}

TEST(MonthReview, OnlyAMonthWithNothingToDrawSaysSo)
{
    const QString nothing = QStringLiteral("Nothing to show yet. Once April has a few days of readings, workouts or "
                                           "meals, they show here, compared with the same days of March where it has them.");
    MonthReview empty;
    empty.month = QStringLiteral("April");
    empty.previous = QStringLiteral("March");
    MonthReview figure = empty;
    figure.figures << MonthReview::Figure{QStringLiteral("Sleep"), QStringLiteral("7 h 30"), std::nullopt, std::nullopt,
                                          QString(), QString()};
    MonthReview best = empty;
    best.best = MonthReview::Best{QDate(2026, 4, 1), 70, {}};
    health::LifeFinding finding;
    finding.id = QStringLiteral("late");
    const struct {
        const char *what;
        MonthReview review;
        QList<health::LifeFinding> findings;
        QString note;
    } cases[] = {
        {"nothing", empty, {}, nothing},
        {"a figure", figure, {}, QString()},
        {"a best morning", best, {}, QString()},
        {"a finding", empty, {finding}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reviewMap(c.review, c.findings, berlin()).value("empty").toString(), c.note) << c.what;
}

TEST(MonthReviewWindow, ANewUsersMonthSaysThereIsNothingToShowYet)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Store s;
    MonthReviewWindow window(
        [](QQmlEngine &engine) {
            health::prepareHealthPage(engine);
            prepareOverviewViews(engine);
        },
        [&] {
            return MonthReviewWindow::Input{MonthReview::build(s.store, {}, at(QDate(2026, 12, 30)), std::nullopt, berlin()),
                                            {}, berlin()};
        },
        [] { return at(QDate(2026, 12, 30)); });
    window.open();
    QQuickWindow *shown = window.window();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(countNamed(shown->contentItem(), "figure"), 0);
    QObject *note = test::find(shown, "emptyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->property("visible").toBool());
    EXPECT_EQ(note->property("text").toString(),
              QStringLiteral("Nothing to show yet. Once December has a few days of readings, workouts or meals, they "
                             "show here, compared with the same days of November where it has them."));
    EXPECT_GT(note->property("height").toDouble(), 0);
    window.close();
}

TEST(MonthReviewWindow, ItsEngineReachesNoNetwork)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Store s;
    MonthReviewWindow window(
        [](QQmlEngine &engine) {
            health::prepareHealthPage(engine);
            prepareOverviewViews(engine);
        },
        [&] {
            return MonthReviewWindow::Input{MonthReview::build(s.store, {}, at(QDate(2026, 4, 5)), std::nullopt, berlin()),
                                            {}, berlin()};
        },
        [] { return at(QDate(2026, 4, 5)); });
    window.open();
    ASSERT_NE(window.window(), nullptr);
    QQmlEngine *engine = qmlEngine(window.window());
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine->networkAccessManagerFactory(), nullptr);
    EXPECT_EQ(test::connectionsHeard(*engine), 0);
    window.close();
}

TEST(MonthReviewWindow, ShowsTheReviewAndDoneClosesIt)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Store s;
    s.days(MetricKind::Recovery, QDate(2026, 4, 1), 5, 75);
    health::LifeFinding finding;
    finding.id = QStringLiteral("late");
    finding.title = QStringLiteral("<b>Late meals</b>, lower recovery");
    MonthReviewWindow window(
        [](QQmlEngine &engine) {
            health::prepareHealthPage(engine);
            prepareOverviewViews(engine);
        },
        [&] {
            return MonthReviewWindow::Input{MonthReview::build(s.store, {}, at(QDate(2026, 4, 5)), std::nullopt, berlin()),
                                            {finding}, berlin()};
        },
        [] { return at(QDate(2026, 4, 5)); });
    EXPECT_EQ(window.label(), "Your April");
    window.open();
    QQuickWindow *shown = window.window();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "Month review");
    EXPECT_EQ(shown->width(), 820);
    EXPECT_EQ(countNamed(shown->contentItem(), "figure"), 1);
    EXPECT_FALSE(test::find(shown, "emptyNote")->property("visible").toBool());
    EXPECT_TRUE(test::find(shown, "recoveryChart")->property("visible").toBool());
    EXPECT_EQ(test::find(shown, "bestTitle")->property("text").toString(),
              QStringLiteral("Best morning: Wednesday, 1 April \u00B7 75%"));
    QObject *noticed = test::find(shown, "finding");
    ASSERT_NE(noticed, nullptr);
    EXPECT_EQ(noticed->property("text").toString(), finding.title);
    QObject *done = test::find(shown, "doneButton");
    ASSERT_NE(done, nullptr);
    QMetaObject::invokeMethod(done, "clicked");
    EXPECT_TRUE(test::waitUntil([&] { return window.window() == nullptr; }));
}
