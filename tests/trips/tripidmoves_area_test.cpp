// The trips area's side of a trip whose id changed: the notice queue's keys are moved through
// the root's hook, and a check-in reminder the user set for the old id is taken back and set
// again for the new check-in time.

#include "app/settingsstore.h"
#include "shell/tripsarea.h"
#include "trips/checkinreminder.h"

#include "tripstestsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace mivel::test {
namespace {

Trip booked(const char *departs)
{
    Trip t = flight(QStringLiteral("LH 1862"), departs, QStringLiteral("MUC"), QStringLiteral("Munich"));
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.confirmation = QStringLiteral("QX7TRP");
    t.confidence = Confidence::High;
    return t;
}

class TripIdMoves : public ::testing::Test
{
protected:
    void SetUp() override { settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test")); }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
};

TEST_F(TripIdMoves, TheAreaMovesTheKeysAndTheUsersCheckInReminderWithTheBooking)
{
    // a reading of a later mail moves the booking: the area hears of it on the main thread
    QTemporaryDir folder;
    TripsArea area(*settings, folder.path(), true);
    QStringList moves;
    QStringList cancelled;
    QList<CheckInNotification> scheduled;
    area.useIdMoves([&](const QString &from, const QString &to, bool rescheduled) {
        EXPECT_TRUE(rescheduled);
        moves << from + QStringLiteral(" > ") + to;
    });
    area.useCheckInCancel([&](const QString &identifier) { cancelled << identifier; });
    area.useCheckInReminders([&](const CheckInNotification &n) {
        scheduled << n;
        return true;
    });
    const QDateTime soon = QDateTime::currentDateTimeUtc().addDays(20);
    Trip first = booked("2027-03-10T09:00:00Z");
    first.departs = soon;
    Trip moved = first;
    moved.departs = soon.addDays(1);
    settings->setValue(QLatin1String(kRemindedKey), QVariant(QStringList{first.id()}));

    area.tripMoved(first.id(), moved);
    EXPECT_EQ(moves, QStringList{first.id() + QStringLiteral(" > ") + moved.id()});
    EXPECT_EQ(cancelled, QStringList{QStringLiteral("checkin|") + first.id()});
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0].identifier, QStringLiteral("checkin|") + moved.id());
    EXPECT_TRUE(remindedTrips(*settings).contains(moved.id()));

    // a trip the user set no reminder for only moves its keys
    Trip other = booked("2027-04-01T09:00:00Z");
    other.departs = soon.addDays(5);
    Trip otherMoved = other;
    otherMoved.departs = other.departs.addDays(1);
    ASSERT_FALSE(remindedTrips(*settings).contains(other.id()));
    area.tripMoved(other.id(), otherMoved);
    EXPECT_EQ(moves.size(), 2);
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(scheduled.size(), 1);
}

} // namespace
} // namespace mivel::test
