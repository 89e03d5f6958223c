// The health nudges: which lab result is due for a recheck, the dinner idea's dish, unbroken use
// of the computer, and the check told through the real notice queue (its told record, its night
// hold and the shared budget of two nudges a day decide when a nudge counts as done).
#include "healthstore/healthnudges.h"

#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "healthqueue.h"
#include "proactive/notices.h"
#include "signals/signalmarks.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::health::HealthNudges;

namespace {

QDateTime local(int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

LabMarker marker(const char *key, double value, std::optional<double> low, std::optional<double> high,
                 const QDateTime &date)
{
    LabMarker m;
    m.key = QString::fromLatin1(key);
    m.name = QString::fromLatin1(key).toUpper();
    m.value = value;
    m.low = low;
    m.high = high;
    m.date = date;
    return m;
}

Meal meal(const QDateTime &when, double calories, double protein)
{
    return Meal{when, {MealItem{calories, protein}}};
}

TEST(HealthNudgesRetest, OnlyResultsOutsideTheirRangeThreeMonthsOnAndNeverToldAreDue)
{
    const QDateTime now = local(7, 10, 12);
    struct Case {
        const char *what;
        LabMarker marker;
        QSet<QString> told;
        bool due;
    };
    const LabMarker high = marker("ldl", 6.1, std::nullopt, 5.0, local(3, 8, 9));
    const std::vector<Case> cases{
        {"above its high bound, four months ago", high, {}, true},
        {"the same result once told", high, {markerTag(high)}, false},
        {"a value equal to its only bound is inside", marker("ferritin", 30, 30.0, std::nullopt, local(2, 1, 9)), {}, false},
        {"below its low bound, four months ago", marker("ferritin", 12, 30.0, std::nullopt, local(3, 1, 9)), {}, true},
        {"out of range for two months only", marker("tsh", 6.0, 0.4, 4.0, local(5, 10, 9)), {}, false},
        {"inside its range, a year ago", marker("tsh", 2.0, 0.4, 4.0, local(1, 10, 9).addYears(-1)), {}, false},
        {"no bounds at all", marker("other", 100, std::nullopt, std::nullopt, local(1, 1, 9)), {}, false},
    };
    for (const Case &c : cases) {
        const std::optional<LabMarker> found = retestCandidate({c.marker}, c.told, now);
        EXPECT_EQ(found.has_value(), c.due) << c.what;
    }
    // A tag names one result: a newer result of the same test is a new reminder.
    LabMarker newer = high;
    newer.date = local(4, 1, 9);
    EXPECT_NE(markerTag(newer), markerTag(high));
}

TEST(HealthNudgesRetest, TheOlderOfTwoDueResultsComesFirstAndTheTextSaysWhichSide)
{
    const QDateTime now = local(9, 1, 12);
    const LabMarker newer = marker("ldl", 6.1, std::nullopt, 5.0, local(4, 20, 9));
    const LabMarker older = marker("ferritin", 12, 30.0, 300.0, local(3, 2, 9));
    const std::optional<LabMarker> first = retestCandidate({newer, older}, {}, now);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key, QStringLiteral("ferritin"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const NoticeText low = retestText(older, english);
    EXPECT_EQ(low.title, QStringLiteral("Time to recheck FERRITIN?"));
    EXPECT_TRUE(low.body.startsWith(QStringLiteral("It was below its range in March. Three months on"))) << low.body.toStdString();
    EXPECT_TRUE(retestText(newer, english).body.startsWith(QStringLiteral("It was above its range in April.")));
}

TEST(HealthNudgesDinner, TheDishFillsTheProteinGapWithinTheEnergyLeft)
{
    const QList<Meal> lunch{meal(local(6, 3, 12, 40), 1200, 40)};
    struct Case {
        const char *what;
        QList<Meal> meals;
        QDateTime now;
        double calories;
        double protein;
        const char *dish; // none: no idea
    };
    const std::vector<Case> cases{
        {"90 g short with 1,000 kcal left", lunch, local(6, 3, 18, 30), 2200, 130, "Steak, potatoes & salad"},
        {"at 19:59 still", lunch, local(6, 3, 19, 59), 2200, 130, "Steak, potatoes & salad"},
        {"at 20:00 it is too late", lunch, local(6, 3, 20, 0), 2200, 130, nullptr},
        {"at 17:59 too early", lunch, local(6, 3, 17, 59), 2200, 130, nullptr},
        {"a snack at 17:05 counts as dinner", {lunch.first(), meal(local(6, 3, 17, 5), 150, 5)}, local(6, 3, 18, 30), 2200, 130, nullptr},
        {"only 20 g short", {meal(local(6, 3, 12, 40), 1200, 110)}, local(6, 3, 18, 30), 2200, 130, nullptr},
        {"400 kcal over the goal: only the yogurt bowl fits", {meal(local(6, 3, 12, 40), 2600, 40)}, local(6, 3, 18, 30), 2200, 130, "Greek yogurt bowl with nuts"},
        {"no meals logged", {}, local(6, 3, 18, 30), 2200, 130, nullptr},
        {"a goal that isn't a number", lunch, local(6, 3, 18, 30), std::numeric_limits<double>::quiet_NaN(), 130, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<NoticeText> idea = dinnerIdea(c.meals, c.now, c.calories, c.protein);
        if (!c.dish) {
            EXPECT_FALSE(idea) << c.what;
            continue;
        }
        ASSERT_TRUE(idea) << c.what;
        EXPECT_EQ(idea->title, QStringLiteral("Dinner idea: ") + QString::fromUtf8(c.dish)) << c.what;
    }
    const std::optional<NoticeText> steak = dinnerIdea(lunch, local(6, 3, 18, 30), 2200, 130);
    ASSERT_TRUE(steak);
    EXPECT_EQ(steak->body, QStringLiteral("You have 90 g of protein to go today — this brings about 52 g in 780 kcal."));
    EXPECT_EQ(withoutCalories(steak->body), QStringLiteral("You have 90 g of protein to go today — this brings about 52 g."));
}

TEST(HealthNudgesBreak, UnbrokenUseRunsBackAcrossShortGapsOnly)
{
    const QDateTime noon = local(6, 3, 12);
    const QList<UseSpan> morning{{local(6, 3, 10, 0), local(6, 3, 10, 50)},
                                 {local(6, 3, 10, 52), local(6, 3, 11, 40)},
                                 {local(6, 3, 11, 41), local(6, 3, 11, 59, 30)}};
    EXPECT_EQ(continuousMacUse(morning, noon), 7200);
    EXPECT_EQ(breakTitle(continuousMacUse(morning, noon)), QStringLiteral("2 h 00 without a break"));
    // A four-minute gap ends the stretch there.
    const QList<UseSpan> gap{{local(6, 3, 10, 0), local(6, 3, 10, 50)},
                             {local(6, 3, 10, 54), local(6, 3, 11, 59, 30)}};
    EXPECT_EQ(continuousMacUse(gap, noon), 66 * 60);
    // The latest session ended three minutes ago: the user is away.
    EXPECT_EQ(continuousMacUse({{local(6, 3, 10, 0), local(6, 3, 11, 57)}}, noon), 0);
    // Sessions in any order; an empty or backwards one is ignored.
    QList<UseSpan> shuffled{morning[2], {local(6, 3, 11, 0), local(6, 3, 10, 0)}, morning[0], morning[1]};
    EXPECT_EQ(continuousMacUse(shuffled, noon), 7200);
    EXPECT_EQ(continuousMacUse({}, noon), 0);
}

// The check through the real queue.
class HealthNudgesCheck : public ::testing::Test
{
protected:
    HealthNudgesCheck()
        : settings(folder.path(), QStringLiteral("test"))
        , notices(settings, [this](const Notice &n, const Notices::Shown &shown) {
            // A desktop without a notification service shows nothing.
            if (!desktopShows) {
                shown(false);
                return;
            }
            sent.append(n);
            shown(true);
        })
    {
    }

    Services services()
    {
        Services s;
        s.settings = &settings;
        s.post = [this](const HealthQueueNotice &told, const QDateTime &now) {
            return mivel::healthtest::postToQueue(notices, told, now);
        };
        s.told = [this](const QString &key) { return notices.told(key); };
        s.latestMarkers = [this] { return markers; };
        s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return s;
    }

    void run(const QDateTime &now, Services s) { test::await(check(now, std::move(s))); }
    void run(const QDateTime &now) { run(now, services()); }

    QTemporaryDir folder;
    SettingsStore settings;
    QList<Notice> sent;
    bool desktopShows = true;
    Notices notices;
    QList<LabMarker> markers;
};

TEST_F(HealthNudgesCheck, ARecheckIsToldOnceAndTheNextDueResultWaitsForAnotherDay)
{
    markers = {marker("ldl", 6.1, std::nullopt, 5.0, local(2, 8, 9)), marker("tsh", 5.5, 0.4, 4.0, local(3, 8, 9))};
    const QDateTime morning = local(7, 10, 10);
    run(morning);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].key, QStringLiteral("health:retest:") + markerTag(markers[0]));
    EXPECT_EQ(sent[0].kind, Notice::Kind::Health);
    EXPECT_FALSE(sent[0].validUntil);
    EXPECT_EQ(settings.object(QLatin1String(kRetestStampKey))->toLongLong(), dayOf(morning));
    EXPECT_EQ(settings.object(QLatin1String(kRetestToldKey))->toStringList(), QStringList{markerTag(markers[0])});

    run(morning.addSecs(3600));
    EXPECT_EQ(sent.size(), 1) << "one recheck reminder a day";

    run(local(7, 11, 10));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].key, QStringLiteral("health:retest:") + markerTag(markers[1]));
    run(local(7, 12, 10));
    EXPECT_EQ(sent.size(), 2) << "each result at most once ever";
}

TEST_F(HealthNudgesCheck, ANudgeTheQueueHoldsBackIsNotCountedAsDone)
{
    markers = {marker("ldl", 6.1, std::nullopt, 5.0, local(2, 8, 9))};
    // At night the queue holds it for the morning: no stamp, nothing marked told.
    run(local(7, 10, 23, 30));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(settings.contains(QLatin1String(kRetestStampKey)));
    EXPECT_FALSE(settings.contains(QLatin1String(kRetestToldKey)));
    // The morning's delivery tells it; the next check sees it told and writes the stamp
    // without telling it again.
    notices.deliver(local(7, 11, 8, 5));
    ASSERT_EQ(sent.size(), 1);
    run(local(7, 11, 8, 6));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(settings.object(QLatin1String(kRetestStampKey))->toLongLong(), dayOf(local(7, 11, 8, 6)));
}

TEST_F(HealthNudgesCheck, TheSharedBudgetOfTwoADayHoldsTheNudges)
{
    markers = {marker("ldl", 6.1, std::nullopt, 5.0, local(2, 8, 9))};
    const QDateTime now = local(7, 10, 11);
    ASSERT_TRUE(useNudge(now, settings));
    ASSERT_TRUE(useNudge(now, settings));
    run(now);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(settings.contains(QLatin1String(kRetestStampKey)));
}

TEST_F(HealthNudgesCheck, SwitchesOffAndValuesOfTheWrongTypeReadAsTheyShould)
{
    markers = {marker("ldl", 6.1, std::nullopt, 5.0, local(2, 8, 9))};
    settings.setValue(QLatin1String(kRetestsKey), QStringLiteral("no")); // not a Boolean: on
    settings.setValue(QLatin1String(kRetestStampKey), QStringLiteral("today")); // not a number: 0
    EXPECT_TRUE(retestsOn(settings));
    run(local(7, 10, 11));
    EXPECT_EQ(sent.size(), 1);

    markers.append(marker("tsh", 5.5, 0.4, 4.0, local(3, 8, 9)));
    settings.setValue(QLatin1String(kRetestsKey), false);
    run(local(7, 11, 11));
    EXPECT_EQ(sent.size(), 1) << "switched off";
}

TEST_F(HealthNudgesCheck, TheDinnerIdeaFollowsTheProfile)
{
    Services s = services();
    s.meals = [](const QDateTime &) { return QList<Meal>{meal(local(6, 3, 12, 40), 1200, 40)}; };
    QDateTime goalsAt; // the goals in force at the check's time, not the wall clock's
    s.goals = [&goalsAt](const QDateTime &at) {
        goalsAt = at;
        return std::optional<std::pair<double, double>>({2200.0, 130.0});
    };
    UserProfile profile;
    profile.hideCalories = true;
    profile.save(settings);
    run(local(6, 3, 18, 30), s);
    EXPECT_EQ(goalsAt, local(6, 3, 18, 30));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].key, QStringLiteral("health:dinner:") + QString::number(dayOf(local(6, 3, 18, 30))));
    EXPECT_EQ(sent[0].body, QStringLiteral("You have 90 g of protein to go today — this brings about 52 g."));
    EXPECT_EQ(sent[0].validUntil, local(6, 3, 19, 30));
    EXPECT_EQ(settings.object(QLatin1String(kDinnerStampKey))->toLongLong(), dayOf(local(6, 3, 18, 30)));

    profile.noDiet = true;
    profile.save(settings);
    run(local(6, 4, 18, 30), s);
    EXPECT_EQ(sent.size(), 1) << "no dinner ideas for a profile without diets";
}

// With no notification service the dinner idea isn't shown: it isn't told, its stamp isn't
// written, and once the desktop shows notices again the queue's next delivery tells it and the
// check after that counts it done.
TEST_F(HealthNudgesCheck, ADinnerIdeaTheDesktopDidntShowIsNotDoneAndComesAgain)
{
    Services s = services();
    s.meals = [](const QDateTime &) { return QList<Meal>{meal(local(6, 3, 12, 40), 1200, 40)}; };
    s.goals = [](const QDateTime &) { return std::optional<std::pair<double, double>>({2200.0, 130.0}); };
    const QString key = QStringLiteral("health:dinner:") + QString::number(dayOf(local(6, 3, 18, 30)));
    desktopShows = false;
    run(local(6, 3, 18, 30), s);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(notices.told(key));
    EXPECT_FALSE(settings.contains(QLatin1String(kDinnerStampKey)));
    run(local(6, 3, 18, 31), s);
    EXPECT_FALSE(settings.contains(QLatin1String(kDinnerStampKey)));

    desktopShows = true;
    notices.deliver(local(6, 3, 18, 32));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].key, key);
    run(local(6, 3, 18, 33), s);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(settings.object(QLatin1String(kDinnerStampKey))->toLongLong(), dayOf(local(6, 3, 18, 30)));
}

TEST_F(HealthNudgesCheck, ABreakIsSuggestedOnlyWhileTheScreenIsInUse)
{
    bool locked = false;
    int asked = 0;
    Services s = services();
    s.screenLocked = [&locked] { return locked; };
    s.sessions = [&asked](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<UseSpan>>> {
        ++asked;
        EXPECT_EQ(from.secsTo(to), kSessionLookBackSeconds);
        co_return QList<UseSpan>{{local(6, 3, 10, 0), local(6, 3, 11, 59, 30)}};
    };
    locked = true;
    run(local(6, 3, 12), s);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(sent.isEmpty());

    locked = false;
    run(local(6, 3, 11, 30), s); // 90 minutes: not yet
    EXPECT_TRUE(sent.isEmpty());
    run(local(6, 3, 12), s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].title, QStringLiteral("2 h 00 without a break"));
    EXPECT_EQ(sent[0].body, QString::fromUtf8(kBreakBody));
    EXPECT_EQ(sent[0].validUntil, local(6, 3, 12, 10));
    run(local(6, 3, 12, 1), s);
    EXPECT_EQ(sent.size(), 1) << "once a day";
    EXPECT_EQ(asked, 2) << "a day already told asks the screen memory nothing";
}

} // namespace
