// Leave-by times: the leave time from a kept drive, when a drive is asked (a day ahead down to
// half an hour, with a doubling wait after a failure), what makes room in the 60-entry map, the
// urgent notice's words and window, and a pass that never holds up its caller.

#include "app/settingsstore.h"
#include "life/homeaddress.h"
#include "life/lifefeature.h"
#include "life/weekbrief/leaveby.h"
#include "platform/signalwait.h"
#include "life/weekbrief/leavebygeocoder.h"
#include "life/weekbrief/leavebysettings.h"

#include "../money/moneytestsupport.h"
#include "support/coro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

Trip domestic(const QDateTime &departs, const QString &number = QStringLiteral("AZ 1"))
{
    Trip t;
    t.kind = Trip::Kind::Flight;
    t.number = number;
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.to = {QStringLiteral("LIN"), QStringLiteral("Milan")};
    t.departs = departs;
    t.confidence = Confidence::High;
    return t;
}

struct Rig {
    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("leave-test")};
    HomeAddressStore home{folder.path()};
    QList<QDateTime> asked;
    std::optional<double> answer = 2700;
    HourCycle hours = HourCycle::Twelve; // the desktop's clock format, as the notice reads it
    std::unique_ptr<LeaveBy> leave;

    Rig()
    {
        settings.setValue(QString::fromLatin1(lifekeys::kMaps), true);
        (void)home.setAddress(QStringLiteral("41.9,12.5"));
        leave = std::make_unique<LeaveBy>(
            LeaveBy::Parts{settings, &home,
                           [this](QString, double, double, QDateTime departure) -> QCoro::Task<std::optional<double>> {
                               asked << departure;
                               co_return answer;
                           },
                           [] { return std::optional<int>(120); }, [this] { return hours; }},
            folder.filePath(QStringLiteral("leave-by.json")));
    }
};

TEST(LeaveBy, FromAKeptDriveTheNoticeSaysWhenToLeave)
{
    Rig rig;
    const QDateTime departs = at(2026, 5, 4, 12);
    const Trip trip = domestic(departs);
    // Asked 3 hours ahead: one request, kept.
    const auto leave = await(rig.leave->leaveByTime(trip, at(2026, 5, 4, 7)));
    ASSERT_TRUE(leave.has_value());
    EXPECT_EQ(*leave, at(2026, 5, 4, 9, 5));
    EXPECT_EQ(rig.asked, QList<QDateTime>{at(2026, 5, 4, 9)});
    EXPECT_EQ(rig.leave->knownLeaveTime(trip), leave);
    // The file as another reader sees it: trip id → seconds, owner-only.
    QFile file(rig.folder.filePath("leave-by.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(trip.id()).toDouble(), 2700);
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The notice from 8:35 until before 9:25, once per call that falls in.
    const struct {
        QDateTime now;
        bool posted;
    } cases[] = {{at(2026, 5, 4, 8, 34), false}, {at(2026, 5, 4, 8, 35), true}, {at(2026, 5, 4, 9, 24), true},
                 {at(2026, 5, 4, 9, 25), false}};
    for (const auto &c : cases) {
        QList<Notice> posted;
        await(rig.leave->post({trip}, c.now, [&](const Notice &n, const QDateTime &) { posted << n; return true; }));
        ASSERT_EQ(posted.size(), c.posted ? 1 : 0) << c.now.toString().toStdString();
        if (!c.posted)
            continue;
        const Notice &n = posted[0];
        EXPECT_EQ(n.key, "leave|" + trip.id());
        EXPECT_TRUE(n.urgent && n.anyHour);
        EXPECT_EQ(n.kind, Notice::Kind::Travel);
        EXPECT_EQ(n.title, "Leave for FCO by 9:05\u202FAM") << n.title.toStdString();
        EXPECT_EQ(n.body, "About 45 min by car. Be at the airport by 10:00\u202FAM for AZ 1.") << n.body.toStdString();
        EXPECT_EQ(n.validUntil, std::optional<QDateTime>(at(2026, 5, 4, 9, 25)));
    }
    EXPECT_EQ(rig.asked.size(), 1);

    // On a 24-hour desktop clock the notice says so.
    rig.hours = HourCycle::TwentyFour;
    QList<Notice> posted;
    await(rig.leave->post({trip}, at(2026, 5, 4, 9), [&](const Notice &n, const QDateTime &) { posted << n; return true; }));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].title, "Leave for FCO by 09:05");
    EXPECT_EQ(posted[0].body, "About 45 min by car. Be at the airport by 10:00 for AZ 1.");
}

TEST(LeaveBy, NothingWithoutTheSwitchTheAddressOrAKnownAirport)
{
    Rig rig;
    const QDateTime now = at(2026, 5, 4, 7);
    const Trip trip = domestic(at(2026, 5, 4, 12));
    ASSERT_TRUE(await(rig.leave->leaveByTime(trip, now)).has_value());
    rig.asked.clear();

    rig.settings.remove(QString::fromLatin1(lifekeys::kMaps));
    EXPECT_FALSE(await(rig.leave->leaveByTime(trip, now)).has_value());
    EXPECT_FALSE(rig.leave->knownLeaveTime(trip).has_value());
    rig.settings.setValue(QString::fromLatin1(lifekeys::kMaps), true);

    (void)rig.home.setAddress(QStringLiteral("  \n "));
    EXPECT_FALSE(await(rig.leave->leaveByTime(trip, now)).has_value());
    (void)rig.home.setAddress(QStringLiteral("41.9,12.5"));

    Trip train = domestic(at(2026, 5, 5, 12));
    train.kind = Trip::Kind::Train;
    Trip nowhere = domestic(at(2026, 5, 5, 12), "XX 1");
    nowhere.from.code = QStringLiteral("QQQ");
    EXPECT_FALSE(await(rig.leave->leaveByTime(train, at(2026, 5, 5, 7))).has_value());
    EXPECT_FALSE(await(rig.leave->leaveByTime(nowhere, at(2026, 5, 5, 7))).has_value());
    EXPECT_TRUE(rig.asked.isEmpty());
}

TEST(LeaveBy, AskedFromADayAheadToHalfAnHourWithADoublingWaitAfterAFailure)
{
    // Be at the airport at 10:00.
    const QDateTime beAt = at(2026, 5, 4, 10);
    const struct {
        qint64 secondsAhead;
        bool asks;
    } cases[] = {{86'400, false}, {86'399, true}, {4 * 3600 + 60, true}, {1'801, true}, {1'800, false}, {-60, false}};
    for (const auto &c : cases) {
        Rig rig;
        (void)await(rig.leave->leaveByTime(domestic(at(2026, 5, 4, 12)), beAt.addSecs(-c.secondsAhead)));
        EXPECT_EQ(rig.asked.size(), c.asks ? 1 : 0) << c.secondsAhead;
    }

    Rig rig;
    rig.answer = std::nullopt;
    const Trip trip = domestic(at(2026, 5, 4, 12));
    QDateTime now = at(2026, 5, 4, 6);
    const auto askAt = [&](qint64 minutesLater) {
        const qsizetype before = rig.asked.size();
        (void)await(rig.leave->leaveByTime(trip, now.addSecs(minutesLater * 60)));
        return rig.asked.size() > before;
    };
    EXPECT_TRUE(askAt(0));   // fails: next after 10 min
    EXPECT_FALSE(askAt(9));
    EXPECT_TRUE(askAt(10));  // fails: next after 20 min
    EXPECT_FALSE(askAt(29));
    EXPECT_TRUE(askAt(30));
    rig.answer = 1799;
    EXPECT_FALSE(askAt(69));
    EXPECT_TRUE(askAt(70)); // 40 min after the last
    const auto leave = await(rig.leave->leaveByTime(trip, now.addSecs(71 * 60)));
    ASSERT_TRUE(leave.has_value());
    const Notice n = LeaveBy::notice(trip, *leave, rig.leave->beAtAirport(trip), 1799);
    EXPECT_TRUE(n.body.startsWith("About 29 min by car.")) << n.body.toStdString();
}

// A drive that failed for want of routing data is tried again as soon as the folder, the
// address or the geocoder is set, not ten minutes later.
TEST(LeaveBy, ANewSetupEndsTheWait)
{
    Rig rig;
    rig.answer = std::nullopt;
    const Trip trip = domestic(at(2026, 5, 4, 12));
    const QDateTime now = at(2026, 5, 4, 6);
    const auto askAt = [&](qint64 secondsLater) {
        const qsizetype before = rig.asked.size();
        (void)await(rig.leave->leaveByTime(trip, now.addSecs(secondsLater)));
        return rig.asked.size() > before;
    };
    EXPECT_TRUE(askAt(0));
    EXPECT_FALSE(askAt(5));
    rig.settings.setValue(QString::fromLatin1(lifekeys::kRoutingFolder), rig.folder.filePath(QStringLiteral("routing")));
    EXPECT_TRUE(askAt(10));
    EXPECT_FALSE(askAt(15)); // failed again with this folder: its own wait, from the first
    EXPECT_TRUE(askAt(10 + 600));
    (void)rig.home.setAddress(QStringLiteral("41.95,12.45"));
    EXPECT_TRUE(askAt(620));
    rig.settings.setValue(QString::fromLatin1(lifekeys::kGeocoder), QStringLiteral("https://geo.example/search"));
    rig.answer = 1200;
    EXPECT_TRUE(askAt(630));
    const auto leave = await(rig.leave->leaveByTime(trip, now.addSecs(640)));
    ASSERT_TRUE(leave.has_value());
    EXPECT_EQ(leave->secsTo(rig.leave->beAtAirport(trip)), 1200 + LeaveBy::kMarginSeconds);
}

TEST(LeaveBy, MakingRoomDropsDepartedFlightsFirstAndKeepsTheNewOne)
{
    const QDateTime now = at(2026, 5, 4, 7);
    const qint64 today = now.toSecsSinceEpoch() / 86'400;
    QJsonObject map;
    map.insert(QStringLiteral("flight-OLD1-%1").arg(today - 3), 100.0);
    map.insert(QStringLiteral("flight-OLD2-%1").arg(today - 2), 100.0);
    for (int i = 0; i < 58; ++i)
        map.insert(QStringLiteral("flight-F%1-%2").arg(i).arg(today + 1 + i % 5), 100.0);
    map.insert(QStringLiteral("flight-UNDERWAY-%1").arg(today), 100.0);
    const QString fresh = QStringLiteral("flight-NEW-%1").arg(today - 10); // oddly dated, still kept
    map.insert(fresh, 200.0);
    ASSERT_EQ(map.size(), 62);
    LeaveBy::makeRoom(map, fresh, now);
    EXPECT_EQ(map.size(), LeaveBy::kMostEntries);
    EXPECT_TRUE(map.contains(fresh));
    EXPECT_TRUE(map.contains(QStringLiteral("flight-UNDERWAY-%1").arg(today)));
    EXPECT_FALSE(map.contains(QStringLiteral("flight-OLD1-%1").arg(today - 3)));
    EXPECT_FALSE(map.contains(QStringLiteral("flight-OLD2-%1").arg(today - 2)));
}

TEST(LeaveBy, WithoutANumberTheNoticeEndsAtTheTime)
{
    Trip trip = domestic(at(2026, 5, 4, 12), QString());
    const Notice n = LeaveBy::notice(trip, at(2026, 5, 4, 9, 5), at(2026, 5, 4, 10), 2700);
    EXPECT_TRUE(n.body.endsWith("10:00\u202FAM.")) << n.body.toStdString();
    EXPECT_FALSE(n.body.contains("for ."));
}

TEST(LeaveBy, APassNeverHoldsUpItsCaller)
{
    Rig rig;
    // A route planner that takes its time.
    rig.leave->setDriveTime([](QString, double, double, QDateTime) -> QCoro::Task<std::optional<double>> {
        co_await sleepFor(1500ms);
        co_return 2700.0;
    });
    const Trip trip = domestic(at(2026, 5, 4, 12));
    QList<Notice> posted;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(rig.leave->startPass({trip}, at(2026, 5, 4, 8, 40),
                                     [&](const Notice &n, const QDateTime &) { posted << n; return true; }));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_TRUE(rig.leave->passRunning());
    // One pass at a time.
    EXPECT_FALSE(rig.leave->startPass({trip}, at(2026, 5, 4, 8, 40), {}));
    QElapsedTimer wait;
    wait.start();
    while (rig.leave->passRunning() && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(rig.leave->passRunning());
    EXPECT_EQ(posted.size(), 1);
}

TEST(LatLon, ReadsOnlyCoordinates)
{
    EXPECT_EQ(parseLatLon(" 45.46, 9.19 "), (std::optional<std::pair<double, double>>{{45.46, 9.19}}));
    EXPECT_EQ(parseLatLon("-33.9,151.2"), (std::optional<std::pair<double, double>>{{-33.9, 151.2}}));
    for (const char *text : {"", "Via Roma 1, Milano", "91,0", "0,181", "45.4;9.1", "45.4,9.1,3"})
        EXPECT_FALSE(parseLatLon(text).has_value()) << text;
}

} // namespace
