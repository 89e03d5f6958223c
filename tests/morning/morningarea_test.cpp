// The scheduler's brief through the morning area: built by its loader, the day's movement booked
// on its own while "coach.auto" is on; an area that goes while the brief is being built gives no
// brief, books nothing and opens nothing.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "shell/morningarea.h"

#include "support/coro.h"
#include "support/testenv.h"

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

} // namespace
