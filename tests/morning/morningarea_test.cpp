// The scheduler's brief through the morning area: built by its loader, the day's movement booked
// on its own while "coach.auto" is on; an area that goes while the brief is being built gives no
// brief, books nothing and opens nothing. The health area's dinner idea your day reads: in the
// evening of a day short of protein, only while its switch is on.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "healthstore/healthnudges.h"
#include "platform/memorysecretstore.h"
#include "shell/healtharea.h"
#include "shell/morningarea.h"
#include "morning/qml/morningviews.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Held {
    bool released = false;
    int builds = 0;
    int bookings = 0;
};

QCoro::Task<void> untilReleased(const bool *released)
{
    while (!*released) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(5);
        co_await qCoro(&tick).waitForTimeout();
    }
}

// A day whose movement plan is ready to book.
morning::MorningBrief dayWithAPlan(const QDateTime &now)
{
    morning::MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.brief.date = now;
    health::MovePlan plan;
    plan.activity = health::Movement::Walk;
    plan.start = now.addSecs(3600);
    plan.minutes = 30;
    day.move.plan = plan;
    return day;
}

MorningArea::Parts partsOf(Held &held, const QDateTime &now)
{
    MorningArea::Parts parts;
    parts.today = [&held, now](QDateTime) -> QCoro::Task<morning::MorningBrief> {
        ++held.builds;
        QCoro::Task<void> waiting = untilReleased(&held.released);
        co_await std::move(waiting);
        co_return dayWithAPlan(now);
    };
    parts.services = [&held] {
        morning::MorningServices s;
        s.bookMove = [&held](const health::MovePlan &, const QString &) -> std::expected<health::Booking, QString> {
            ++held.bookings;
            return health::Booking{QStringLiteral("event"), QUuid::createUuid()};
        };
        return s;
    };
    return parts;
}

TEST(ScheduledBrief, BooksTheMovementOnItsOwnWhileTheAreaStays)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(UserProfile::kAutoKey), true);
    const QDateTime now = QDateTime::currentDateTime();
    Held held;
    held.released = true;
    MorningArea area(partsOf(held, now));
    const auto scheduled = test::await(MorningArea::scheduledBrief(&area, &settings, now, false));
    ASSERT_TRUE(scheduled);
    EXPECT_EQ(scheduled->day.brief.greeting, QStringLiteral("Good morning"));
    EXPECT_EQ(held.bookings, 1);
    area.shutDown();
}

TEST(ScheduledBrief, AnAreaGoneWhileTheBriefIsBuiltBooksAndOpensNothing)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(UserProfile::kAutoKey), true);
    const QDateTime now = QDateTime::currentDateTime();
    for (const bool destroyed : {false, true}) {
        Held held;
        auto area = std::make_unique<MorningArea>(partsOf(held, now));
        std::optional<std::optional<MorningArea::Scheduled>> result;
        auto run = [&]() -> QCoro::Task<void> {
            QCoro::Task<std::optional<MorningArea::Scheduled>> building =
                MorningArea::scheduledBrief(area.get(), &settings, now, false);
            result = co_await std::move(building);
        };
        QCoro::Task<void> running = run();
        ASSERT_EQ(held.builds, 1);
        // The area shuts down (or is destroyed) while its loader is held.
        area->shutDown();
        if (destroyed)
            area.reset();
        held.released = true;
        test::await(std::move(running));
        ASSERT_TRUE(result) << destroyed;
        EXPECT_FALSE(*result) << destroyed;
        EXPECT_EQ(held.bookings, 0) << destroyed;
    }
}

TEST(YourDayDinner, TheEveningsIdeaWhileItsSwitchIsOn)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    // Lunch leaves 30 g of the protein goal.
    ASSERT_TRUE(food::NutritionGoals::save(settings, food::NutritionGoals{2000, 100, std::nullopt, std::nullopt}));
    const QDate day(2026, 7, 10);
    food::Meal lunch;
    lunch.date = QDateTime(day, QTime(12, 30));
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.title = QStringLiteral("Lunch");
    lunch.items = {food::FoodItem{QStringLiteral("Pasta"), 300.0, std::nullopt, 900, 70, 120, 20, std::nullopt,
                                  std::nullopt, std::nullopt}};
    ASSERT_NE(area.meals(), nullptr);
    ASSERT_TRUE(area.meals()->add(lunch));
    const struct {
        const char *name;
        QTime at;
        std::optional<bool> on;
        bool idea;
    } cases[] = {
        {"the evening, switch unset", QTime(18, 30), std::nullopt, true},
        {"the evening, switch on", QTime(19, 10), true, true},
        {"the evening, switch off", QTime(18, 30), false, false},
        {"the morning", QTime(11, 0), true, false},
    };
    for (const auto &c : cases) {
        if (c.on)
            settings.setValue(QLatin1String(health::HealthNudges::kDinnersKey), *c.on);
        else
            settings.remove(QLatin1String(health::HealthNudges::kDinnersKey));
        const auto idea = area.dinnerIdea(QDateTime(day, c.at));
        EXPECT_EQ(idea.has_value(), c.idea) << c.name;
        if (idea)
            EXPECT_TRUE(idea->title.startsWith(QStringLiteral("Dinner idea: "))) << c.name;
    }
    area.shutDown();
}

} // namespace

// "Your recap" and the recap notice open the end-of-day panel on the evening brief, which plans
// for the next morning; the panel is that day's recap, so at 19:50 on a Saturday it is headed by
// the Saturday, not the Sunday.
TEST(EndOfDayRecap, IsHeadedByTheDayItIsOpenedOn)
{
    const QDateTime saturday(QDate(2027, 1, 2), QTime(19, 50));
    ASSERT_EQ(saturday.date().dayOfWeek(), 6);
    MorningArea::Parts parts;
    parts.prepare = [](QQmlEngine &engine) { morning::prepareMorningViews(engine); };
    parts.clock = [saturday] { return saturday; };
    parts.services = [saturday] {
        morning::MorningServices s;
        s.now = [saturday] { return saturday; };
        s.clock = [] { return TripClock{QTimeZone::systemTimeZone(), QLocale::c(), HourCycle::Locale}; };
        return s;
    };
    parts.evening = [](QDateTime now) -> QCoro::Task<morning::MorningBrief> {
        morning::MorningBrief evening;
        evening.brief.greeting = QStringLiteral("Good evening");
        evening.brief.date = now;
        // Tonight's bedtime for Sunday morning's wake-up.
        const QDateTime wake(now.date().addDays(1), QTime(7, 0));
        evening.brief.evening = brief::Evening{wake.addSecs(-8 * 3600 - 900), wake, 8, QStringLiteral("a 7:00 start"), {}};
        co_return evening;
    };
    MorningArea area(std::move(parts));
    area.openEndOfDay();
    ASSERT_TRUE(test::waitUntil([&] { return area.endOfDay().panel().card() != nullptr; }));
    EXPECT_EQ(area.endOfDay().panel().card()->dateText(), QStringLiteral("Saturday, 2 January"));
    EXPECT_TRUE(area.endOfDay().panel().card()->evening()) << "tonight's bedtime and tomorrow stay in the recap";
    area.shutDown();
}
