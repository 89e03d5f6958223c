// The follow-ups card: its rows read from the stores, its actions, and the card in QML.

#include "app/clocktext.h"
#include "healthui/followupscard.h"
#include "healthui/healthuiviews.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "healthcoach/supplementlinks.h"
#include "healthstore/healthstore.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone = QTimeZone::systemTimeZone();
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), kZone);

MailItem booking(const QString &day, const QString &kind)
{
    MailItem m;
    m.header.sender = QStringLiteral("desk@clinic.it");
    m.header.received = kNow.addDays(-1);
    MailSense::Reading r;
    r.kind = QStringLiteral("appointment");
    r.summary = QStringLiteral("Booked");
    r.when = day;
    r.appointment = kind;
    r.verifiedFrom = QStringLiteral("clinic.it");
    m.sense = r;
    return m;
}

struct Fixture {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    Appointments appointments{folder.file(QString::fromLatin1(kAppointmentsFile))};
    Checkups checkups{folder.file(QString::fromLatin1(kCheckupsFile))};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings};
    QDateTime now = kNow;

    FollowUpsCardModel::Services services()
    {
        FollowUpsCardModel::Services s;
        s.appointments = &appointments;
        s.checkups = &checkups;
        s.store = [this]() -> HealthStore & { return store; };
        s.settings = &settings;
        s.now = [this] { return now; };
        s.zone = kZone;
        s.locale = kLocale;
        return s;
    }
    QString subtitleOf(const QVariantList &rows, const QString &field, const QString &value)
    {
        for (const QVariant &row : rows)
            if (row.toMap().value(field).toString() == value)
                return row.toMap().value(QStringLiteral("subtitle")).toString();
        return QStringLiteral("<no row>");
    }
};

TEST(FollowUpsCard, ShowsTheFirstFourAppointmentsByDate)
{
    Fixture f;
    const QStringList kinds{"dentist", "eyes", "general", "lab", "specialist", "dentist"};
    // Written out of order: the 7th first, then the 2nd to the 6th; the 1st of March is past.
    for (int day : {7, 3, 2, 6, 4, 5, 1})
        ASSERT_TRUE(f.appointments.takeMail(
            booking(QStringLiteral("2026-03-%1 09:00").arg(day, 2, 10, QLatin1Char('0')), kinds[day % kinds.size()])));
    FollowUpsCardModel model(f.services());
    const QVariantList rows = model.appointments();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap()["subtitle"].toString(),
              QStringLiteral("Monday, Mar 2 at ") + clockText(QTime(9, 0), kLocale));
    EXPECT_FALSE(rows[0].toMap()["subtitle"].toString().contains(QStringLiteral(":00:00")));
    EXPECT_TRUE(rows[3].toMap()["subtitle"].toString().startsWith(QStringLiteral("Thursday, Mar 5")));
}

TEST(FollowUpsCard, CheckupRowsFollowTheActions)
{
    Fixture f;
    FollowUpsCardModel model(f.services());
    EXPECT_EQ(f.subtitleOf(model.checkups(), "kind", "dentist"), QStringLiteral("Not followed"));

    model.setFollowing(QStringLiteral("eyes"), true);
    EXPECT_EQ(f.subtitleOf(model.checkups(), "kind", "eyes"), QStringLiteral("Mark your last visit"));
    EXPECT_EQ(f.checkups.checkups()[1].everyMonths, 24);
    EXPECT_EQ(model.changes(), 1);

    model.markVisit(QStringLiteral("eyes"));
    EXPECT_EQ(f.subtitleOf(model.checkups(), "kind", "eyes"), QStringLiteral("Next around March 2028"));
    model.setFollowing(QStringLiteral("eyes"), false);
    EXPECT_EQ(f.subtitleOf(model.checkups(), "kind", "eyes"), QStringLiteral("Not followed"));
    EXPECT_EQ(model.changes(), 3);
    EXPECT_TRUE(model.message().isEmpty());
}

TEST(FollowUpsCard, PackRowsAndANewPack)
{
    Fixture f;
    Supplement d;
    d.name = QStringLiteral("Vitamin D");
    d.started = kNow.addDays(-40);
    d.packSize = 30;
    d.packStarted = kNow.addDays(-40);
    Supplement pill = d;
    pill.id = QUuid::createUuid();
    pill.name = QStringLiteral("Levothyroxine");
    pill.medicine = true;
    pill.perDay = 1; // ran out 10 days ago... started 40 days ago, 30 in the pack
    pill.packStarted = kNow.addDays(-32);
    Supplement untracked = d;
    untracked.id = QUuid::createUuid();
    untracked.name = QStringLiteral("Zinc");
    untracked.packSize.reset();
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) {
        Merged m = e.upsertSupplement(d);
        m += e.upsertSupplement(pill);
        m += e.upsertSupplement(untracked);
        return m;
    }));
    ASSERT_TRUE(f.store.addLog(doseLog(d, kNow.addDays(-2))));

    FollowUpsCardModel model(f.services());
    const QVariantList packs = model.packs();
    ASSERT_EQ(packs.size(), 2);
    EXPECT_EQ(f.subtitleOf(packs, "title", "Vitamin D"), QStringLiteral("Pack size set"));
    EXPECT_EQ(f.subtitleOf(packs, "title", "Levothyroxine"), QStringLiteral("Runs out 2 days ago"));
    EXPECT_EQ(packs[0].toMap()["symbol"].toString(), QStringLiteral("capsule.fill"));
    EXPECT_EQ(packs[1].toMap()["symbol"].toString(), QStringLiteral("pills.fill"));

    model.newPack(pill.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::waitUntil([&] { return model.changes() == 1; }));
    EXPECT_EQ(f.subtitleOf(model.packs(), "title", "Levothyroxine"), QStringLiteral("Runs out in 4 weeks"));
    HealthStore reread(f.folder.file(QStringLiteral("health.json")), &f.settings);
    for (const Supplement &s : reread.supplements()) {
        if (s.id == pill.id) {
            EXPECT_EQ(s.packStarted, kNow);
        }
    }
}

TEST(FollowUpsCard, AddToCalendarSaysWhatHappened)
{
    Fixture f;
    const QString calendar = f.folder.path() + QStringLiteral("/calendars/home");
    ASSERT_TRUE(QDir().mkpath(calendar));
    f.settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{calendar});
    f.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    ASSERT_EQ(f.appointments.takeMail(booking(QStringLiteral("2026-03-04 09:30"), QStringLiteral("dentist"))), 1);
    FollowUpsCardModel model(f.services());
    const QString id = model.appointments()[0].toMap()["id"].toString();
    // The card's message line: a failure has the warning mark in red; an answer its own mark.
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/FollowUpsCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> card(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_TRUE(card) << component.errorString().toStdString();
    QObject *line = test::findIn(card.get(), QStringLiteral("followUpsMessage"));
    ASSERT_NE(line, nullptr);
    const auto looks = [&](bool failed) {
        EXPECT_EQ(model.failed(), failed);
        EXPECT_EQ(line->property("failed").toBool(), failed);
        EXPECT_EQ(test::findIn(line, QStringLiteral("mark"))->property("name").toString(),
                  failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle.fill"));
    };

    model.addToCalendar(id);
    ASSERT_TRUE(test::waitUntil([&] { return !model.message().isEmpty(); }));
    EXPECT_TRUE(model.message().startsWith(QStringLiteral("Mivel doesn't have access to Calendars.")));
    looks(true);
    EXPECT_TRUE(QDir(calendar).entryList({QStringLiteral("*.ics")}).isEmpty());
    EXPECT_EQ(model.changes(), 0);

    f.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    model.addToCalendar(id);
    ASSERT_TRUE(test::waitUntil([&] { return model.message() == QStringLiteral("Dentist is in your calendar."); }));
    looks(false);
    model.addToCalendar(id);
    ASSERT_TRUE(test::waitUntil([&] { return model.message() == QStringLiteral("Dentist is already in your calendar."); }));
    EXPECT_EQ(QDir(calendar).entryList({QStringLiteral("*.ics")}).size(), 1);
}

TEST(FollowUpsCard, TheCardDrawsTheRows)
{
    Fixture f;
    ASSERT_EQ(f.appointments.takeMail(booking(QStringLiteral("2026-03-04"), QStringLiteral("lab"))), 1);
    FollowUpsCardModel model(f.services());
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/FollowUpsCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> card(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_TRUE(card) << component.errorString().toStdString();
    QObject *row = test::findIn(card.get(), QStringLiteral("appointmentRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(test::findIn(row, QStringLiteral("rowTitle"))->property("text").toString(), QStringLiteral("Blood test"));
    EXPECT_EQ(test::findIn(row, QStringLiteral("rowSubtitle"))->property("text").toString(),
              QStringLiteral("Wednesday, Mar 4"));
    QObject *checkup = test::findIn(card.get(), QStringLiteral("checkupRow"));
    ASSERT_NE(checkup, nullptr);
    EXPECT_EQ(test::findIn(checkup, QStringLiteral("rowSubtitle"))->property("text").toString(),
              QStringLiteral("Not followed"));
    EXPECT_FALSE(test::findIn(card.get(), QStringLiteral("followUpsMessage"))->property("visible").toBool());
}

} // namespace
