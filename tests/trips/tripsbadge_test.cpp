// The trips tab's badge: the travel-entry warnings of the trips the dashboard's pass read, over
// the trips area's own answers and dismissals; the dashboard shows it as an alert.

#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "dashboard/dashboardmodel.h"
#include "shell/tripsarea.h"
#include "trips/tripprep.h"
#include "trips/visacheck.h"

#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

Trip abroad(const QDateTime &departs)
{
    Trip t;
    t.number = QStringLiteral("LH 400");
    t.from.code = QStringLiteral("FRA");
    t.to.code = QStringLiteral("JFK");
    t.departs = departs;
    t.confidence = Confidence::High;
    return t;
}

TEST(TripsBadge, CountsTheEntryWarningsOfThePassTripsUntilDismissed)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(lifekeys::kPassport), QStringLiteral("DE"));
    QTemporaryDir folder;
    TripsArea area(settings, folder.path(), true);
    const QList<AreaDashboardPage> pages = area.dashboardPages();
    ASSERT_EQ(pages.size(), 1);
    ASSERT_TRUE(pages[0].badge);
    EXPECT_EQ(pages[0].badge(), 0) << "no pass has read trips yet";

    const Trip flagged = abroad(QDateTime::currentDateTimeUtc().addDays(30));
    const Trip later = abroad(QDateTime::currentDateTimeUtc().addDays(120)); // past the 90 days
    QList<Trip> passTrips{flagged, later};
    area.usePassTrips([&passTrips] { return passTrips; });
    EXPECT_EQ(pages[0].badge(), 0) << "no answer stored: nothing to warn of";
    VisaCheck::Answer esta;
    esta.need = VisaCheck::Need::Authorisation;
    esta.name = QStringLiteral("ESTA");
    esta.checked = QDateTime::currentDateTimeUtc();
    area.preparation().visas->answers.modify([&](auto &answers) { answers[QStringLiteral("DE>US>visit")] = esta; });
    EXPECT_EQ(pages[0].badge(), 1);

    // The dashboard shows it on the trips tab as an alert.
    DashboardModel model({DashboardPageEntry{DashboardSection::Trips, {}, pages[0].badge}});
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !model.badges().isEmpty(); }));
    EXPECT_EQ(model.badges().value(QStringLiteral("trips")).toMap(),
              (QVariantMap{{QStringLiteral("count"), 1}, {QStringLiteral("alert"), true}}));

    // Trips switched off, or the warning dismissed: no badge.
    settings.setValue(QLatin1String(lifekeys::kVisaCheck), false);
    EXPECT_EQ(pages[0].badge(), 0);
    settings.setValue(QLatin1String(lifekeys::kVisaCheck), true);
    const auto flags = VisaCheck::entryFlags(passTrips, QDateTime::currentDateTimeUtc(), area.preparation().known(),
                                             area.preparation().visas->handled, true);
    ASSERT_EQ(flags.size(), 1);
    area.preparation().visas->handled.modify(
        [&](QStringList &keys) { VisaCheck::addHandledKey(keys, flags.value(flagged.id()).handledKey); });
    EXPECT_EQ(pages[0].badge(), 0);
}

} // namespace
} // namespace mivel::test
