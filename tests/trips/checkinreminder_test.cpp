#include "app/settingsstore.h"
#include "trips/checkinreminder.h"
#include "trips/tripstestsupport.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::utc;

namespace {

TEST(CheckInReminder, TheNotificationsWords)
{
    Trip t = test::flight(QStringLiteral("XY 123"), "2026-06-05T10:00:00Z", QStringLiteral("JFK"), QStringLiteral("New York"));
    const CheckInNotification n = checkInNotification(t, utc("2026-06-04T10:30:45Z"));
    EXPECT_EQ(n.title, QStringLiteral("Check in for XY 123"));
    EXPECT_EQ(n.body, QStringLiteral("Check-in for your flight to New York is open."));
    EXPECT_EQ(n.identifier, QStringLiteral("checkin|") + t.id());
    EXPECT_EQ(n.at.toUTC(), utc("2026-06-04T10:30:00Z"));
    t.number.clear();
    EXPECT_EQ(checkInNotification(t, t.departs).title, QStringLiteral("Check in for ") + t.title());
    t.to.city.clear();
    EXPECT_EQ(checkInNotification(t, t.departs).body, QStringLiteral("Check-in for your flight to JFK is open."));
    t.to.code.clear();
    EXPECT_EQ(checkInNotification(t, t.departs).body, QStringLiteral("Check-in for your flight to  is open."));
}

TEST(CheckInReminder, TheRemindedListKeepsFortyOne)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("checkin-test"));
    const Trip t = test::flight(QStringLiteral("XY 123"), "2026-06-05T10:00:00Z", QStringLiteral("JFK"));
    QList<CheckInNotification> scheduled;
    auto schedule = [&](const CheckInNotification &n) {
        scheduled << n;
        return true;
    };
    scheduleCheckInReminder(settings, t, t.departs.addDays(-1), schedule);
    EXPECT_EQ(remindedTrips(settings), QStringList{t.id()});
    scheduleCheckInReminder(settings, t, t.departs.addDays(-1), schedule);
    EXPECT_EQ(remindedTrips(settings), (QStringList{t.id(), t.id()}));
    EXPECT_EQ(scheduled.size(), 2);

    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i);
    EXPECT_EQ(withReminded(forty, QStringLiteral("new")).size(), 41);
    forty << QStringLiteral("40");
    const QStringList kept = withReminded(forty, QStringLiteral("new"));
    EXPECT_EQ(kept.size(), 41);
    EXPECT_EQ(kept.first(), QStringLiteral("1"));
    // Anything but an array of texts reads as none and is replaced by one id.
    settings.setValue(QLatin1String(kRemindedKey), QVariantList{1, 2});
    EXPECT_TRUE(remindedTrips(settings).isEmpty());
    settings.setValue(QLatin1String(kRemindedKey), QStringLiteral("x"));
    scheduleCheckInReminder(settings, t, t.departs, {});
    EXPECT_EQ(remindedTrips(settings), QStringList{t.id()});
    // A reminder the notifier couldn't keep is not shown as set.
    EXPECT_FALSE(scheduleCheckInReminder(settings, t, t.departs, [](const CheckInNotification &) { return false; }));
    EXPECT_EQ(remindedTrips(settings), QStringList{t.id()});
}

} // namespace
