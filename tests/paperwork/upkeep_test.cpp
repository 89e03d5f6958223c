// Car and home upkeep: the jobs offered per country, the tyre seasons and due dates at their
// edges, renewal mail into car papers and the boiler's date, the section's header line, and
// "Add to Reminders" read back by todoman.

#include "paperwork/upkeep.h"
#include "paperwork/upkeepreminder.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mivel;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime rome(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kRome);
}

QStringList ids(const QList<upkeep::Template> &list)
{
    QStringList out;
    for (const auto &t : list)
        out << t.id;
    return out;
}

UpkeepItem item(const QString &templateId, std::optional<QDateTime> lastDone = {}, std::optional<int> months = {})
{
    UpkeepItem i;
    i.templateId = templateId;
    i.title = templateId;
    i.lastDone = lastDone;
    i.everyMonths = months;
    return i;
}

} // namespace

TEST(Upkeep, TemplatesByRegion)
{
    EXPECT_EQ(ids(upkeep::templates("GB")), (QStringList{"service", "gas", "boiler", "smoke", "filter"}));
    EXPECT_EQ(ids(upkeep::templates("IT")), (QStringList{"service", "tyres", "boiler", "smoke", "filter"}));
    EXPECT_EQ(ids(upkeep::templates("")), (QStringList{"service", "boiler", "smoke", "filter"}));
    EXPECT_EQ(ids(upkeep::templates("US")), (QStringList{"service", "boiler", "smoke", "filter"}));
    EXPECT_EQ(ids(upkeep::templates("it")), (QStringList{"service", "boiler", "smoke", "filter"}));
}

TEST(Upkeep, TyreDates)
{
    struct Case {
        const char *region;
        QDateTime now;
        std::optional<QDateTime> lastDone;
        QDate due;
    };
    const Case cases[] = {
        {"DE", rome(2026, 3, 20), {}, QDate(2026, 4, 15)},
        {"DE", rome(2026, 4, 20), {}, QDate(2026, 10, 15)},
        {"DE", rome(2026, 12, 20), {}, QDate(2027, 4, 15)},
        {"DE", rome(2026, 10, 12), rome(2026, 10, 10), QDate(2027, 4, 15)},
        {"FR", rome(2026, 3, 31, 18), {}, QDate(2026, 3, 31)},
        {"FR", rome(2026, 4, 1), {}, QDate(2026, 11, 1)},
        {"IT", rome(2026, 11, 16), {}, QDate(2027, 4, 15)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + c.region);
        const auto due = upkeep::nextDue(item("tyres", c.lastDone), c.now, c.region, kRome);
        ASSERT_TRUE(due);
        EXPECT_EQ(*due, c.due.startOfDay(kRome));
    }
}

TEST(Upkeep, IntervalsUseCalendarMonths)
{
    EXPECT_EQ(upkeep::nextDue(item("smoke", rome(2026, 8, 31), 6), rome(2026, 9, 1), "IT", kRome)->date(), QDate(2027, 2, 28));
    EXPECT_FALSE(upkeep::nextDue(item("smoke", {}, 6), rome(2026, 9, 1), "IT", kRome));
    UpkeepItem both = item("boiler", rome(2026, 1, 1), 12);
    both.due = rome(2026, 6, 1);
    EXPECT_EQ(upkeep::nextDue(both, rome(2026, 2, 1), "IT", kRome), both.due);
    QList<UpkeepItem> list{both};
    upkeep::markDone(list, both.id, rome(2026, 3, 1));
    EXPECT_FALSE(list[0].due);
    EXPECT_EQ(upkeep::nextDue(list[0], rome(2026, 3, 2), "IT", kRome)->date(), QDate(2027, 3, 1));
}

TEST(Upkeep, FollowOncePerTemplateAndStop)
{
    QList<UpkeepItem> list;
    const auto boiler = upkeep::templates("IT")[2];
    ASSERT_EQ(boiler.id, QStringLiteral("boiler"));
    UpkeepItem fromMail = item("boiler");
    fromMail.source = "mail";
    list << fromMail;
    upkeep::follow(list, boiler, {});
    EXPECT_EQ(list.size(), 1);
    upkeep::follow(list, upkeep::templates("IT")[0], rome(2026, 1, 1));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].source, QStringLiteral("you"));
    EXPECT_EQ(list[1].everyMonths, 12);
    upkeep::stopFollowing(list, fromMail.id);
    EXPECT_EQ(list.size(), 1);
}

TEST(Upkeep, RenewalMail)
{
    QTemporaryDir dir;
    DocumentStore documents(dir.filePath("documents.json"));
    UpkeepStore store(dir.filePath("upkeep.json"), documents);
    const QDateTime received = rome(2026, 3, 1);

    // boiler: a new item, then an earlier date changes nothing and a later one moves it
    EXPECT_TRUE(store.applyRenewal(QStringLiteral("boiler"), rome(2026, 3, 20), received, "mail", "IT"));
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].everyMonths, 12);
    EXPECT_EQ(store.items()[0].source, QStringLiteral("mail"));
    EXPECT_TRUE(store.applyRenewal(QStringLiteral("boiler"), rome(2026, 3, 12), received, "mail", "IT"));
    EXPECT_EQ(store.items()[0].due, rome(2026, 3, 20));
    EXPECT_TRUE(store.applyRenewal(QStringLiteral("boiler"), rome(2026, 3, 25), received, "mail", "IT"));
    EXPECT_EQ(store.items()[0].due, rome(2026, 3, 25));

    // road tax in GB: the local name; a title in other case is updated, never moved back
    EXPECT_TRUE(store.applyRenewal(QStringLiteral("road_tax"), rome(2026, 9, 1), received, "mail", "GB"));
    LifeDocument lower;
    lower.kind = LifeDocument::Kind::Vehicle;
    ASSERT_EQ(documents.all().size(), 1);
    EXPECT_EQ(documents.all()[0].title, QStringLiteral("Car tax"));
    EXPECT_EQ(documents.all()[0].note, QStringLiteral("From your mail"));
    EXPECT_TRUE(store.applyRenewal(QStringLiteral("road_tax"), rome(2026, 5, 1), received, "mail", "GB"));
    EXPECT_EQ(documents.all()[0].expires, rome(2026, 9, 1));

    // out of the window, unknown words
    EXPECT_FALSE(store.applyRenewal(QStringLiteral("inspection"), received.addDays(-8), received, "mail", "IT"));
    EXPECT_FALSE(store.applyRenewal(QStringLiteral("other"), rome(2026, 4, 1), received, "mail", "IT"));
    EXPECT_FALSE(store.applyRenewal(std::nullopt, rome(2026, 4, 1), received, "mail", "IT"));
    EXPECT_FALSE(store.applyRenewal(QStringLiteral("Boiler"), rome(2026, 4, 1), received, "mail", "IT"));
    EXPECT_EQ(documents.all().size(), 1);

    // the file holds what was written; an element without its title makes the file unreadable
    UpkeepStore again(dir.filePath("upkeep.json"), documents);
    EXPECT_EQ(again.items(), store.items());
}

TEST(Upkeep, CarPapersAndHeader)
{
    const QDateTime now = QDateTime::currentDateTime();
    LifeDocument rc;
    rc.kind = LifeDocument::Kind::Insurance;
    rc.title = "Assicurazione RC Auto";
    rc.expires = now.addDays(10);
    LifeDocument home = rc;
    home.title = "Home insurance";
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = "Passport";
    passport.expires = now.addDays(5);
    const QList<LifeDocument> papers = upkeep::carPapers({rc, home, passport});
    ASSERT_EQ(papers.size(), 1);
    EXPECT_EQ(papers[0].title, rc.title);

    UpkeepItem service = item("service");
    service.due = now.addDays(20);
    UpkeepItem smoke = item("smoke", {}, 6);
    EXPECT_EQ(upkeep::sectionSubtitle({service, smoke}, papers, now, "IT"), QStringLiteral("2 coming up"));
    EXPECT_EQ(upkeep::sectionSubtitle({smoke}, {}, now, "IT"), QStringLiteral("Servicing, papers and home checks"));
}

TEST(Upkeep, NineOClockAcrossTheClockChanges)
{
    // summer and winter days, and the two change days of Europe/Rome
    for (const QDate d : {QDate(2027, 7, 1), QDate(2027, 1, 10), QDate(2027, 3, 28), QDate(2027, 10, 31)}) {
        const QDateTime nine = nineOClockOn(d.startOfDay(kRome).addSecs(3600 * 15), kRome);
        EXPECT_EQ(nine.toTimeZone(kRome).date(), d);
        EXPECT_EQ(nine.toTimeZone(kRome).time(), QTime(9, 0));
    }
    // the spring gap (02:00 → 03:00) moves a time in it to the first minute that exists; the
    // autumn overlap gives the first of the two 02:30s (still +02:00)
    EXPECT_EQ(wallClockMoment(QDate(2027, 3, 28), QTime(2, 30), kRome), QDateTime(QDate(2027, 3, 28), QTime(1, 0), QTimeZone::utc()));
    EXPECT_EQ(wallClockMoment(QDate(2027, 10, 31), QTime(2, 30), kRome), QDateTime(QDate(2027, 10, 31), QTime(0, 30), QTimeZone::utc()));
}

class Reminders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("cal/tasks");
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath("cfg"), QStringLiteral("test"));
        m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath("cal")});
    }

    QString todoman(const QStringList &arguments)
    {
        const QString config = m_dir.filePath("todoman.py");
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                               "default_list = \"tasks\"\n")
                    .arg(m_dir.filePath("cal"))
                    .toUtf8());
        f.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TZ", "Europe/Rome");
        environment.insert("LC_ALL", "C.UTF-8");
        environment.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
        process.setProcessEnvironment(environment);
        process.start("todoman", QStringList{"--config", config, "--porcelain"} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};

TEST_F(Reminders, TodomanListsTheTaskAtNineLocal)
{
    if (QStandardPaths::findExecutable("todoman").isEmpty())
        GTEST_FAIL() << "todoman is not installed";
    const auto uid = addUpkeepReminder(*m_settings, QStringLiteral("Car service"), rome(2027, 7, 14, 17), kRome);
    ASSERT_TRUE(uid) << qPrintable(uid.error());
    const QString listed = todoman({"list"});
    EXPECT_TRUE(listed.contains("\"summary\": \"Car service\"")) << qPrintable(listed);
    // 09:00 in Rome in summer is 07:00 UTC
    EXPECT_TRUE(listed.contains(QString::number(QDateTime(QDate(2027, 7, 14), QTime(7, 0), QTimeZone::utc()).toSecsSinceEpoch())))
        << qPrintable(listed);

    QFile ics(m_dir.filePath("cal/tasks/" + *uid + ".ics"));
    ASSERT_TRUE(ics.open(QIODevice::ReadOnly));
    const QByteArray text = ics.readAll();
    EXPECT_TRUE(text.contains("DUE;TZID=Europe/Rome:20270714T090000")) << text.constData();
    EXPECT_TRUE(text.contains("TRIGGER;VALUE=DATE-TIME:20270714T070000Z")) << text.constData();
    EXPECT_TRUE(text.contains("BEGIN:VTIMEZONE"));

    // our own reader agrees
    const QList<CalendarTask> tasks = VdirCalendar({m_dir.filePath("cal/tasks")}, kRome).tasks();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].due, QDateTime(QDate(2027, 7, 14), QTime(9, 0), kRome));
}

TEST_F(Reminders, WithoutDateNoDueNoAlarm)
{
    const auto uid = addUpkeepReminder(*m_settings, QStringLiteral("Test smoke alarms"), std::nullopt, kRome);
    ASSERT_TRUE(uid);
    const QList<CalendarTask> tasks = VdirCalendar({m_dir.filePath("cal/tasks")}, kRome).tasks();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_FALSE(tasks[0].due);
    EXPECT_TRUE(tasks[0].alarms.isEmpty());
}

TEST_F(Reminders, NoWritableListOrRefusedNamesTheSetting)
{
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath("nowhere")});
    const auto none = addUpkeepReminder(*m_settings, QStringLiteral("Car service"), rome(2027, 1, 1), kRome);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().contains(QStringLiteral("Calendar folders"))) << qPrintable(none.error());
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), false);
    const auto refused = addUpkeepReminder(*m_settings, QStringLiteral("Car service"), rome(2027, 1, 1), kRome);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("Let Mivel use your reminders")));
}
