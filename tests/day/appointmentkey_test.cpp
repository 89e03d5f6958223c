// Found appointments: one key per kind and local day (the Sunday the clocks go forward and the
// Monday after are two days, in London and Lisbon alike), and the merge of two findings of one
// appointment (a cancellation, a place, an exact time are never lost).
#include "healthstore/followups.h"

#include "support/zone.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

Appointment at(const QString &kind, QDate date, QTime time)
{
    Appointment a;
    a.kind = kind;
    a.when = QDateTime(date, time, QTimeZone::systemTimeZone());
    return a;
}

class AppointmentKeys : public test::InZone
{
protected:
    AppointmentKeys() : InZone("Europe/London") {}
};

TEST_F(AppointmentKeys, AreOnePerKindAndLocalDay)
{
    const struct {
        const char *name;
        Appointment a;
        Appointment b;
        bool same;
    } cases[] = {
        {"09:00 and 16:00", at("dentist", QDate(2026, 5, 4), QTime(9, 0)), at("dentist", QDate(2026, 5, 4), QTime(16, 0)), true},
        {"23:30 and 00:30 the next day", at("dentist", QDate(2026, 5, 4), QTime(23, 30)),
         at("dentist", QDate(2026, 5, 5), QTime(0, 30)), false},
        {"two kinds on one day", at("dentist", QDate(2026, 5, 4), QTime(9, 0)), at("eyes", QDate(2026, 5, 4), QTime(9, 0)), false},
        {"the clocks go forward and the Monday after", at("dentist", QDate(2025, 3, 30), QTime(10, 0)),
         at("dentist", QDate(2025, 3, 31), QTime(10, 0)), false},
        {"the clocks go back and the Monday after", at("dentist", QDate(2025, 10, 26), QTime(10, 0)),
         at("dentist", QDate(2025, 10, 27), QTime(10, 0)), false},
        {"before and after the change on its day", at("dentist", QDate(2025, 3, 30), QTime(0, 30)),
         at("dentist", QDate(2025, 3, 30), QTime(23, 30)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.key() == c.b.key(), c.same) << c.a.key().toStdString() << " " << c.b.key().toStdString();
    }
}

TEST_F(AppointmentKeys, MergeKeepsACancellationAPlaceAndAnExactTime)
{
    Appointment timed = at("dentist", QDate(2026, 5, 4), QTime(9, 30));
    timed.timed = true;
    Appointment dateOnly = at("dentist", QDate(2026, 5, 4), QTime(0, 0));
    Appointment placed = dateOnly;
    placed.place = QStringLiteral("High Street Dental");
    Appointment cancelled = dateOnly;
    cancelled.cancelled = true;

    EXPECT_EQ(placed.merged(dateOnly).place, placed.place);
    EXPECT_EQ(dateOnly.merged(placed).place, placed.place);
    EXPECT_EQ(timed.merged(dateOnly).when, timed.when);
    EXPECT_TRUE(timed.merged(dateOnly).isTimed());
    const Appointment gotTime = dateOnly.merged(timed);
    EXPECT_EQ(gotTime.when, timed.when);
    EXPECT_TRUE(gotTime.isTimed());
    EXPECT_TRUE(dateOnly.merged(cancelled).isCancelled());
    EXPECT_TRUE(cancelled.merged(dateOnly).isCancelled());
}

} // namespace
