// The calendar and reminder tools over vdir folders, checked against khal and todoman on the
// same folders: our events appear in `khal list`, our tasks in `todoman list` and theirs in our
// replies; recurring events are expanded; an addition and a completion are undone through the
// app's Undoer; the consent is asked once; the free-time search keeps to working hours.
#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/vdircalendar.h"
#include "apps/calendaralarms.h"
#include "apps/calendartools.h"
#include "platform/fakedesktopnotifications.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime rome(const char *text)
{
    return QDateTime(QDate::fromString(QLatin1String(text).left(10), Qt::ISODate),
                     QTime::fromString(QLatin1String(text).mid(11), QStringLiteral("HH:mm")), kRome);
}

// A vdir root with one calendar folder "personal" and the settings that point at it.
class Calendars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/personal"));
        writeText(QStringLiteral("cal/personal/displayname"), "Personal\n");
        writeText(QStringLiteral("cal/personal/color"), "#3366cc\n");
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
        m_settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), true);
        env.settings = m_settings.get();
        env.clock.now = [this] { return now; };
        env.clock.zone = kRome;
        env.clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        // The locale's own hours, whatever the clock format of the desktop running the tests.
        env.clock.hours = HourCycle::Locale;
        env.calendarChanged = [this] { ++changes; };
    }

    void writeText(const QString &name, const QByteArray &text)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    [[nodiscard]] QString folder() const { return m_dir.filePath(QStringLiteral("cal/personal")); }

    ToolPtr tool(const QString &name) const
    {
        for (const ToolPtr &t : calendarTools(env) + reminderTools(env))
            if (t->name() == name)
                return t;
        return nullptr;
    }

    // Runs the tool's confirmation and, when it gives one, the run; the reply as JSON.
    std::expected<QJsonObject, QString> call(const QString &name, const QJsonObject &arguments)
    {
        const ToolPtr t = tool(name);
        const auto asked = t->confirmation(arguments);
        if (!asked)
            return std::unexpected(asked.error().message);
        if (*asked)
            confirmations << **asked;
        const auto reply = await(t->run(arguments, context));
        if (!reply)
            return std::unexpected(reply.error().message);
        EXPECT_FALSE(reply->isError);
        return QJsonDocument::fromJson(reply->text.toUtf8()).object();
    }

    // Runs a peer with its config in our temporary folder and the zone of the tests.
    QString peer(const QString &program, QStringList arguments)
    {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return QStringLiteral("<missing>");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.start(path, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(program) << qPrintable(out)
                                         << process.readAllStandardError().constData();
        return out;
    }

    QString khal(QStringList arguments)
    {
        const QString config = m_dir.filePath(QStringLiteral("khal.conf"));
        if (!QFile::exists(config))
            writeText(QStringLiteral("khal.conf"),
                      QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                                     "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                     "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                     "local_timezone = Europe/Rome\ndefault_timezone = Europe/Rome\n"
                                     "[default]\ndefault_calendar = personal\n")
                          .arg(folder())
                          .toUtf8());
        return peer(QStringLiteral("khal"), QStringList{QStringLiteral("-c"), config} + arguments);
    }

    QString todoman(QStringList arguments)
    {
        const QString config = m_dir.filePath(QStringLiteral("todoman.py"));
        if (!QFile::exists(config))
            writeText(QStringLiteral("todoman.py"),
                      QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                     "default_list = \"personal\"\n")
                          .arg(m_dir.filePath(QStringLiteral("cal")))
                          .toUtf8());
        return peer(QStringLiteral("todoman"), QStringList{QStringLiteral("--config"), config} + arguments);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    AppToolEnv env;
    QDateTime now = rome("2026-12-16T08:00"); // a Wednesday
    FakeToolContext context;
    QList<ConfirmRequest> confirmations;
    int changes = 0;
};

bool havePeers()
{
    return !QStandardPaths::findExecutable(QStringLiteral("khal")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("todoman")).isEmpty();
}

TEST_F(Calendars, OurEventShowsInKhalAndKhalsInOurs)
{
    if (!havePeers())
        GTEST_FAIL() << "khal and todoman are not installed";
    const auto made = call(QStringLiteral("create_event"),
                           {{"title", "Lunch with Ana"}, {"start", "2026-12-18T13:00"}, {"duration_minutes", 90.7},
                            {"location", "Trattoria"}, {"calendar", "pers"}, {"alert_minutes_before", 15}});
    ASSERT_TRUE(made) << qPrintable(made.error());
    const Card addedCard = context.shown.last();
    ASSERT_GE(context.shown.size(), 2);
    {
        // The new event's row, with its day, time, place and calendar, above the undo.
        const auto list = std::get<Card::ListCard>(context.shown[context.shown.size() - 2].value);
        EXPECT_EQ(list.title, QStringLiteral("Added to your calendar"));
        EXPECT_EQ(list.subtitle, QString());
        EXPECT_EQ(list.symbol, QStringLiteral("calendar.badge.plus"));
        ASSERT_EQ(list.rows.size(), 1);
        EXPECT_EQ(list.rows[0].title, QStringLiteral("Lunch with Ana"));
        EXPECT_EQ(QString(list.rows[0].subtitle).replace(QChar(0x202F), u' '),
                  QStringLiteral("Fri, Dec 18 · 1:00 PM–2:30 PM · Trattoria"));
        EXPECT_EQ(list.rows[0].trailing, QStringLiteral("Personal"));
        EXPECT_EQ(std::get<Card::ListCard::Icon::Symbol>(list.rows[0].icon.value).tint, QStringLiteral("#3366CC"));
    }
    EXPECT_EQ(made->value("calendar").toString(), QStringLiteral("Personal"));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations[0].title, QStringLiteral("Add “Lunch with Ana” to your calendar?"));
    // ICU writes a narrow no-break space before the day half.
    EXPECT_EQ(QString(confirmations[0].detail).replace(QChar(0x202F), u' '), QStringLiteral("Friday, Dec 18 · 1:00 PM–2:30 PM · Trattoria"));
    // 90.7 minutes are 90.
    EXPECT_TRUE(khal({QStringLiteral("list"), QStringLiteral("2026-12-18"), QStringLiteral("1d")})
                    .contains(QStringLiteral("13:00-14:30 Lunch with Ana")));
    khal({QStringLiteral("new"), QStringLiteral("2026-12-17"), QStringLiteral("09:00"), QStringLiteral("09:15"),
          QStringLiteral("Standup"), QStringLiteral(":: room 4")});
    const auto listed = call(QStringLiteral("calendar_events"), {});
    ASSERT_TRUE(listed) << qPrintable(listed.error());
    const QJsonArray events = listed->value("events").toArray();
    ASSERT_EQ(events.size(), 1); // today and tomorrow: the lunch is on Friday
    EXPECT_EQ(events[0].toObject().value("title").toString(), QStringLiteral("Standup"));
    EXPECT_EQ(events[0].toObject().value("start").toString(), QStringLiteral("2026-12-17T08:00:00Z"));
    EXPECT_EQ(events[0].toObject().value("notes").toString(), QStringLiteral("room 4"));
    const auto card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.title, QStringLiteral("1 event"));
    EXPECT_EQ(QString(card.rows[0].subtitle).replace(QChar(0x202F), u' '), QStringLiteral("Thu, Dec 17 · 9:00 AM–9:15 AM"));
    EXPECT_EQ(std::get<Card::ListCard::Icon::Symbol>(card.rows[0].icon.value).tint, QStringLiteral("#3366CC"));

    // Matching reads the notes too.
    const auto matched = call(QStringLiteral("calendar_events"), {{"from", "2026-12-16"}, {"to", "2026-12-20"},
                                                                  {"matching", "ROOM"}});
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->value("events").toArray().size(), 1);

    // The alarm we wrote rings 15 minutes before.
    const VdirCalendar calendar({folder()}, kRome);
    const auto alarms = alarmsBetween(calendar.events(rome("2026-12-18T00:00"), rome("2026-12-19T00:00")), {},
                                      rome("2026-12-18T12:00"), rome("2026-12-18T13:00"), env.clock);
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms[0].at, rome("2026-12-18T12:45"));
    EXPECT_EQ(alarms[0].title, QStringLiteral("Lunch with Ana"));

    // Its card and reply carry the undo that takes it out again, as khal then sees.
    const auto added = std::get<Card::Done>(addedCard.value);
    ASSERT_TRUE(added.undoID);
    EXPECT_EQ(added.title, QStringLiteral("Added “Lunch with Ana” to your calendar"));
    EXPECT_EQ(context.named, QList<QUuid>{*added.undoID});
    EXPECT_EQ(made->value("undo").toString(), added.undoID->toString(QUuid::WithoutBraces));
    {
        SettingFolderEventStore store(*m_settings);
        Undoer undoer(context.journal(), Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr});
        const auto undone = await(undoer.undo(*added.undoID));
        ASSERT_TRUE(undone);
        EXPECT_FALSE(khal({QStringLiteral("list"), QStringLiteral("2026-12-18"), QStringLiteral("1d")})
                         .contains(QStringLiteral("Lunch with Ana")));
    }
}

// The event and reminder rows open the desktop's calendar app, and nothing where none is installed.
TEST_F(Calendars, EventAndReminderRowsOpenTheCalendarApp)
{
    if (!havePeers())
        GTEST_FAIL() << "khal and todoman are not installed";
    khal({QStringLiteral("new"), QStringLiteral("2026-12-16"), QStringLiteral("09:00"), QStringLiteral("09:15"), QStringLiteral("Standup")});
    todoman({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("personal"), QStringLiteral("Buy milk")});
    for (const QString &app : {QStringLiteral("org.gnome.Calendar"), QString()}) {
        SCOPED_TRACE(app.isEmpty() ? "no calendar app" : "a calendar app");
        env.calendarApp = [app] { return app; };
        const std::optional<QString> expected = app.isEmpty() ? std::nullopt : std::optional(app);
        ASSERT_TRUE(call(QStringLiteral("calendar_events"), {}));
        const auto events = std::get<Card::ListCard>(context.shown.last().value);
        ASSERT_EQ(events.rows.size(), 1);
        EXPECT_EQ(events.rows[0].open, expected);
        ASSERT_TRUE(call(QStringLiteral("reminders"), {}));
        const auto reminders = std::get<Card::ListCard>(context.shown.last().value);
        ASSERT_EQ(reminders.rows.size(), 1);
        EXPECT_EQ(reminders.rows[0].open, expected);
        ASSERT_TRUE(call(QStringLiteral("create_event"), {{"title", "Dentist"}, {"start", "2026-12-21T15:00"}}));
        ASSERT_GE(context.shown.size(), 2);
        const auto added = std::get<Card::ListCard>(context.shown[context.shown.size() - 2].value);
        ASSERT_EQ(added.rows.size(), 1);
        EXPECT_EQ(added.rows[0].open, expected);
        EXPECT_TRUE(std::holds_alternative<Card::Done>(context.shown.last().value));
    }
}

TEST_F(Calendars, RecurringEventsAreExpandedWithExceptions)
{
    writeText(QStringLiteral("cal/personal/weekly.ics"),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n"
              "BEGIN:VEVENT\r\nUID:w1\r\nSUMMARY:Gym\r\nDTSTART;TZID=Europe/Rome:20261201T100000\r\n"
              "DTEND;TZID=Europe/Rome:20261201T110000\r\nRRULE:FREQ=DAILY;COUNT=30\r\n"
              "EXDATE;TZID=Europe/Rome:20261217T100000\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:w1\r\nRECURRENCE-ID;TZID=Europe/Rome:20261216T100000\r\nSUMMARY:Gym (late)\r\n"
              "DTSTART;TZID=Europe/Rome:20261216T150000\r\nDTEND;TZID=Europe/Rome:20261216T160000\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");
    const auto listed = call(QStringLiteral("calendar_events"), {{"from", "2026-12-16"}, {"to", "2026-12-19"}});
    ASSERT_TRUE(listed) << qPrintable(listed.error());
    QStringList seen;
    for (const QJsonValue &e : listed->value("events").toArray())
        seen << e.toObject().value("title").toString() + QLatin1Char('@') + e.toObject().value("start").toString();
    EXPECT_EQ(seen, (QStringList{"Gym (late)@2026-12-16T14:00:00Z", "Gym@2026-12-18T09:00:00Z"}));
    if (havePeers()) // khal reads the same expansion
        EXPECT_TRUE(khal({QStringLiteral("list"), QStringLiteral("2026-12-16"), QStringLiteral("3d")})
                        .contains(QStringLiteral("15:00-16:00 Gym (late)")));
}

TEST_F(Calendars, ConsentIsAskedUntilGivenAndASetRefusalSticks)
{
    m_settings->remove(QLatin1String(calendarfolders::kCalendarAccessKey));
    context.approve = false;
    const auto refused = call(QStringLiteral("calendar_events"), {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("Mivel didn't get access to Calendars")));
    ASSERT_EQ(context.asked.size(), 1);
    EXPECT_TRUE(context.asked[0].mustAsk.has_value());
    EXPECT_EQ(context.asked[0].items, QStringList{m_dir.filePath(QStringLiteral("cal"))});
    EXPECT_TRUE(context.shown.isEmpty());
    // A no (or a question left unanswered) is not kept: asked again, and a yes is kept.
    context.approve = true;
    EXPECT_TRUE(call(QStringLiteral("find_free_time"), {{"duration_minutes", 30}}));
    EXPECT_TRUE(call(QStringLiteral("calendar_events"), {}));
    EXPECT_EQ(context.asked.size(), 2);
    // The setting's no sticks without asking, and names the switch that changes it, never a key.
    m_settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    const auto denied = call(QStringLiteral("calendar_events"), {});
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error(), QString::fromUtf8("Mivel doesn't have access to Calendars. Turn on \u201cLet Mivel use "
                                                "your calendars\u201d in Settings \u203A General \u203A Calendars & "
                                                "Reminders."));
    EXPECT_FALSE(refused.error().contains(QStringLiteral("apps."))) << qPrintable(refused.error());
    EXPECT_EQ(context.asked.size(), 2);
    // Reminders are a consent of their own.
    EXPECT_TRUE(call(QStringLiteral("reminders"), {}));
}

TEST_F(Calendars, NoCalendarFolderNamesTheControlThatAddsOne)
{
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("nowhere"))});
    const auto none = call(QStringLiteral("calendar_events"), {});
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().contains(QString::fromUtf8("Add Folder\u2026 in Settings \u203A General \u203A Calendars & "
                                                        "Reminders")))
        << qPrintable(none.error());
    EXPECT_FALSE(none.error().contains(QStringLiteral("apps."))) << "no setting key in what the user reads";
}

TEST_F(Calendars, OnAFreshDesktopTheFirstAdditionMakesMivelsOwnCalendarAndTaskList)
{
    if (!havePeers())
        GTEST_FAIL() << "khal and todoman are not installed";
    // No calendar folder anywhere; Mivel's data folder has room for its own.
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("nowhere"))});
    const QString own = m_dir.filePath(QStringLiteral("data/calendars"));
    env.ownCalendars = own;

    const auto event = call(QStringLiteral("create_event"),
                            {{"title", "Dentist"}, {"start", "2026-12-18T10:00"}, {"duration_minutes", 30}});
    ASSERT_TRUE(event) << qPrintable(event.error());
    EXPECT_EQ(event->value("calendar").toString(), QStringLiteral("Calendar"));
    const QString note = event->value("note").toString();
    EXPECT_TRUE(note.contains(own)) << qPrintable(note);
    EXPECT_TRUE(note.contains(QStringLiteral("khal and todoman"))) << qPrintable(note);
    EXPECT_TRUE(std::get<Card::Done>(context.shown.last().value).detail.endsWith(note));
    // The folders stay in the setting, after the ones it named.
    EXPECT_EQ(calendarfolders::configured(*m_settings),
              (QStringList{m_dir.filePath(QStringLiteral("nowhere")), QDir(own).absolutePath()}));

    const auto reminder = call(QStringLiteral("create_reminder"), {{"title", "Call the garage"}});
    ASSERT_TRUE(reminder) << qPrintable(reminder.error());
    EXPECT_EQ(reminder->value("list").toString(), QStringLiteral("Tasks"));
    EXPECT_FALSE(reminder->contains("note")) << "said once, when they were made";
    const auto second = call(QStringLiteral("create_event"),
                             {{"title", "Gym"}, {"start", "2026-12-18T18:00"}, {"duration_minutes", 60}});
    ASSERT_TRUE(second) << qPrintable(second.error());
    EXPECT_FALSE(second->contains("note"));
    EXPECT_EQ(second->value("calendar").toString(), QStringLiteral("Calendar"));

    // khal and todoman read them where Mivel made them.
    writeText(QStringLiteral("own-khal.conf"),
              QStringLiteral("[calendars]\n[[mine]]\npath = %1/calendar\n[locale]\ntimeformat = %H:%M\n"
                             "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                             "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                             "local_timezone = Europe/Rome\ndefault_timezone = Europe/Rome\n")
                  .arg(own)
                  .toUtf8());
    const QString days = peer(QStringLiteral("khal"), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("own-khal.conf")),
                                                      QStringLiteral("list"), QStringLiteral("2026-12-18"), QStringLiteral("1d")});
    EXPECT_TRUE(days.contains(QStringLiteral("10:00-10:30 Dentist"))) << qPrintable(days);
    EXPECT_TRUE(days.contains(QStringLiteral("18:00-19:00 Gym"))) << qPrintable(days);
    writeText(QStringLiteral("own-todoman.py"),
              QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n").arg(own).toUtf8());
    const QJsonArray todos = QJsonDocument::fromJson(
                                 peer(QStringLiteral("todoman"), {QStringLiteral("--config"),
                                                                  m_dir.filePath(QStringLiteral("own-todoman.py")),
                                                                  QStringLiteral("--porcelain"), QStringLiteral("list")})
                                     .toUtf8())
                                 .array();
    ASSERT_EQ(todos.size(), 1);
    EXPECT_EQ(todos[0].toObject().value("summary").toString(), QStringLiteral("Call the garage"));
    EXPECT_EQ(todos[0].toObject().value("list").toString(), QStringLiteral("Tasks"));
}

// Reading a fresh desktop's calendar, before anything was added, finds nothing and fails at
// nothing: no events, every slot free, no reminders, each saying the first addition makes Mivel's
// own; the reading makes no folder. An event added next lands in the calendar Mivel makes.
TEST_F(Calendars, OnAFreshDesktopReadingFindsNothingAndDoesNotFail)
{
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("nowhere"))});
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), true);
    const QString own = m_dir.filePath(QStringLiteral("data/calendars"));
    env.ownCalendars = own;
    const QString calendarNote = QStringLiteral("There's no calendar yet: the first event added makes Mivel's own.");

    const auto events = call(QStringLiteral("calendar_events"), {});
    ASSERT_TRUE(events) << qPrintable(events.error());
    EXPECT_TRUE(events->value("events").toArray().isEmpty());
    EXPECT_EQ(events->value("note").toString(), calendarNote);
    const auto card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.title, QStringLiteral("No events"));
    EXPECT_EQ(card.subtitle, calendarNote);

    const auto free = call(QStringLiteral("find_free_time"), {{"duration_minutes", 30}, {"include_weekends", true}});
    ASSERT_TRUE(free) << qPrintable(free.error());
    EXPECT_FALSE(free->value("slots").toArray().isEmpty());
    EXPECT_EQ(free->value("note").toString(), calendarNote);

    const auto reminders = call(QStringLiteral("reminders"), {});
    ASSERT_TRUE(reminders) << qPrintable(reminders.error());
    EXPECT_TRUE(reminders->value("reminders").toArray().isEmpty());
    EXPECT_EQ(reminders->value("note").toString(),
              QStringLiteral("There's no task list yet: the first reminder added makes Mivel's own."));
    EXPECT_FALSE(QFileInfo::exists(own)) << "reading makes nothing";
    EXPECT_EQ(calendarfolders::configured(*m_settings), QStringList{m_dir.filePath(QStringLiteral("nowhere"))});

    const auto added = call(QStringLiteral("create_event"),
                            {{"title", "Dentist"}, {"start", "2026-12-18T10:00"}, {"duration_minutes", 30}});
    ASSERT_TRUE(added) << qPrintable(added.error());
    EXPECT_TRUE(added->value("note").toString().contains(own));
    const auto after = call(QStringLiteral("calendar_events"), {{"from", "2026-12-18"}, {"to", "2026-12-19"}});
    ASSERT_TRUE(after) << qPrintable(after.error());
    EXPECT_EQ(after->value("events").toArray().size(), 1);
    EXPECT_FALSE(after->contains("note"));
}

TEST_F(Calendars, WhereMivelMayNotMakeItsOwnTheAdditionSaysWhy)
{
    m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("nowhere"))});
    writeText(QStringLiteral("blocked"), "a file, not a folder");
    env.ownCalendars = m_dir.filePath(QStringLiteral("blocked/calendars"));
    const auto refused = call(QStringLiteral("create_event"),
                              {{"title", "Dentist"}, {"start", "2026-12-18T10:00"}, {"duration_minutes", 30}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("There's no calendar folder, and Mivel couldn't make its own")))
        << qPrintable(refused.error());
}

TEST_F(Calendars, RemindersRoundTripWithTodomanAndUndo)
{
    if (!havePeers())
        GTEST_FAIL() << "khal and todoman are not installed";
    todoman({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("personal"), QStringLiteral("Buy milk")});
    todoman({QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("personal"), QStringLiteral("Oat milk")});
    const auto made = call(QStringLiteral("create_reminder"),
                           {{"title", "Call the plumber"}, {"due", "2026-12-17T09:30"}, {"list", "nothing like it"}});
    ASSERT_TRUE(made) << qPrintable(made.error());
    EXPECT_EQ(made->value("list").toString(), QStringLiteral("Personal")); // no list matched: the default one
    EXPECT_EQ(confirmations.last().detail.left(4), QStringLiteral("Due "));
    const QJsonArray theirs =
        QJsonDocument::fromJson(todoman({QStringLiteral("--porcelain"), QStringLiteral("list")}).toUtf8()).array();
    QStringList titles;
    for (const QJsonValue &t : theirs)
        titles << t.toObject().value("summary").toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Call the plumber"))) << qPrintable(titles.join(','));
    // Its done card has the Undo that takes it out again (below).
    const auto addedCard = std::get<Card::Done>(context.shown.last().value);
    ASSERT_TRUE(addedCard.undoID);
    EXPECT_EQ(context.named, QList<QUuid>{*addedCard.undoID});
    EXPECT_EQ(made->value("undo").toString(), addedCard.undoID->toString(QUuid::WithoutBraces));

    const auto listed = call(QStringLiteral("reminders"), {});
    ASSERT_TRUE(listed);
    const QJsonArray ours = listed->value("reminders").toArray();
    ASSERT_EQ(ours.size(), 3);
    // Dated first; todoman dates new tasks a day ahead by default, so ours (tomorrow 9:30) leads.
    EXPECT_EQ(ours[0].toObject().value("title").toString(), QStringLiteral("Call the plumber"));
    EXPECT_EQ(ours[0].toObject().value("due").toString(), QStringLiteral("2026-12-17T08:30:00Z"));

    // "milk" names two: refused before anyone is asked.
    const auto several = call(QStringLiteral("complete_reminder"), {{"title", "milk"}});
    ASSERT_FALSE(several);
    // In the order the folder gives them (todoman names its files at random).
    EXPECT_TRUE(several.error() == QStringLiteral("Several open reminders match “milk”: Buy milk | Oat milk. Use the exact title.")
                || several.error() == QStringLiteral("Several open reminders match “milk”: Oat milk | Buy milk. Use the exact title."))
        << qPrintable(several.error());

    const auto done = call(QStringLiteral("complete_reminder"), {{"title", "oat"}});
    ASSERT_TRUE(done) << qPrintable(done.error());
    EXPECT_EQ(confirmations.last().title, QStringLiteral("Mark “Oat milk” done?")); // the match, not the words
    EXPECT_FALSE(todoman({QStringLiteral("list")}).contains(QStringLiteral("Oat milk")));
    const auto doneCard = std::get<Card::Done>(context.shown.last().value);
    ASSERT_TRUE(doneCard.undoID);
    EXPECT_EQ(context.named, (QList<QUuid>{*addedCard.undoID, *doneCard.undoID}));

    SettingFolderEventStore store(*m_settings);
    Undoer undoer(context.journal(), Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr});
    const auto undone = await(undoer.undo(*doneCard.undoID));
    ASSERT_TRUE(undone);
    EXPECT_TRUE(todoman({QStringLiteral("list")}).contains(QStringLiteral("Oat milk")));

    // The added reminder's Undo deletes it from the list todoman reads; the others stay.
    EXPECT_TRUE(todoman({QStringLiteral("list")}).contains(QStringLiteral("Call the plumber")));
    const auto taken = await(undoer.undo(*addedCard.undoID));
    ASSERT_TRUE(taken) << qPrintable(taken.error().message);
    EXPECT_EQ(taken->restored, 1);
    const QString left = todoman({QStringLiteral("list")});
    EXPECT_FALSE(left.contains(QStringLiteral("Call the plumber"))) << qPrintable(left);
    EXPECT_TRUE(left.contains(QStringLiteral("Buy milk"))) << qPrintable(left);
    EXPECT_TRUE(left.contains(QStringLiteral("Oat milk"))) << qPrintable(left);
}

// A context that reports an approved request, as the registry's contexts do after asking.
class ApprovedContext final : public FakeToolContext
{
public:
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

TEST_F(Calendars, CompletionRefusesAReminderOtherThanTheApprovedOne)
{
    const auto a = VdirCalendar::addTask(folder(), NewTask{QStringLiteral("Buy milk"), {}, {}});
    ASSERT_TRUE(a);
    ApprovedContext approved;
    approved.approved = ConfirmRequest{QStringLiteral("Mark “Milk” done?"), {}, {}, {}, false, false, {}};
    const auto reply = await(tool(QStringLiteral("complete_reminder"))->run({{"title", "milk"}}, approved));
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().message.contains(QStringLiteral("Nothing was changed")));
    EXPECT_FALSE(VdirCalendar({folder()}, kRome).tasks().first().completed);
}

TEST(VdirCalendarFile, OneEventsRulesShareItsOccurrenceCap)
{
    // Three rules on one event, each with more occurrences in March than the cap: together they
    // gave three times the cap (a file of thousands of RRULE lines held the reader for minutes).
    const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:many-rules\r\n"
                            "DTSTART:20240301T100000Z\r\nDURATION:PT1M\r\nSUMMARY:Tick\r\n"
                            "RRULE:FREQ=MINUTELY;BYSECOND=0\r\nRRULE:FREQ=MINUTELY;BYSECOND=10\r\n"
                            "RRULE:FREQ=MINUTELY;BYSECOND=20\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QTimeZone utc = QTimeZone::utc();
    const QList<CalendarEvent> events = VdirCalendar::parse(file, QDateTime(QDate(2024, 3, 1), QTime(0, 0), utc),
                                                            QDateTime(QDate(2024, 4, 1), QTime(0, 0), utc), utc);
    EXPECT_GT(events.size(), VdirCalendar::kMostOccurrences / 2);
    EXPECT_LE(events.size(), VdirCalendar::kMostOccurrences);
}

// A file's events share one cap, and their alarm times another: five copies of a minutely event
// gave five times the cap (a hostile file of hundreds held the reader for minutes), and a
// hundred alarms on an hourly event gave a hundred times as many alarm times as occurrences.
TEST(VdirCalendarFile, AFilesEventsShareItsCaps)
{
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), utc);
    const QDateTime to(QDate(2025, 1, 1), QTime(0, 0), utc);
    auto event = [](int n, const QByteArray &rule, const QByteArray &extra = {}) {
        return "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(n) + "\r\nDTSTART;TZID=Europe/Rome:20240301T100000\r\n"
               "DURATION:PT1M\r\nRRULE:" + rule + "\r\n" + extra + "END:VEVENT\r\n";
    };
    auto calendar = [](const QByteArray &body) { return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n"; };

    QByteArray minutely;
    for (int n = 0; n < 5; ++n)
        minutely += event(n, "FREQ=MINUTELY");
    EXPECT_LE(VdirCalendar::parse(calendar(minutely), from, to, utc).size(), VdirCalendar::kMostOccurrences);

    QByteArray alarms;
    for (int n = 0; n < 100; ++n)
        alarms += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT" + QByteArray::number(n + 1) + "M\r\nEND:VALARM\r\n";
    const QList<CalendarEvent> hourly = VdirCalendar::parse(calendar(event(0, "FREQ=HOURLY", alarms)), from, to, utc);
    qsizetype times = 0;
    for (const CalendarEvent &e : hourly)
        times += e.alarms.size();
    EXPECT_LE(times, VdirCalendar::kMostAlarmTimes);
    ASSERT_FALSE(hourly.isEmpty());
    ASSERT_EQ(hourly.first().alarms.size(), 100) << "the first occurrences keep every alarm";
    EXPECT_EQ(hourly.first().alarms.first(), hourly.first().start.addSecs(-60));

    // What a real calendar holds in one file is all there: forty weekly events with an alarm each.
    QByteArray weekly;
    for (int n = 0; n < 40; ++n)
        weekly += event(n, "FREQ=WEEKLY", "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n");
    const QList<CalendarEvent> all = VdirCalendar::parse(calendar(weekly), from, to, utc);
    EXPECT_EQ(all.size(), 40 * 44); // 1 March to the end of the year: 44 Fridays
    for (const CalendarEvent &e : all)
        ASSERT_EQ(e.alarms.size(), 1);
}

TEST(MatchReminder, ExactTitleWinsOverAnEarlierPartialOne)
{
    const QList<CalendarTask> tasks{{QStringLiteral("1"), QStringLiteral("Buy milk")}, {QStringLiteral("2"), QStringLiteral("Milk")}};
    EXPECT_EQ(matchReminder(QStringLiteral("milk"), tasks)->uid, QStringLiteral("2"));
    EXPECT_EQ(matchReminder(QStringLiteral("bread"), tasks).error().message, QStringLiteral("No open reminder matches “bread”."));
}

TEST(EventTimes, LengthsFromTheArguments)
{
    LocalClock clock;
    clock.zone = kRome;
    struct Case {
        QJsonObject arguments;
        qint64 seconds;
    };
    const Case cases[] = {
        {{{"start", "2026-12-18T13:00"}}, 3600},
        {{{"start", "2026-12-18T13:00"}, {"duration_minutes", 0}}, 60},
        {{{"start", "2026-12-18T13:00"}, {"duration_minutes", 90.7}}, 5400},
        {{{"start", "2026-12-18T13:00"}, {"duration_minutes", 1e300}}, 10LL * 366 * 24 * 3600},
        {{{"start", "2026-12-18T13:00"}, {"end", "2026-12-18T12:00"}}, 60},
    };
    for (const Case &c : cases) {
        const auto times = eventTimes(c.arguments, clock);
        ASSERT_TRUE(times);
        EXPECT_EQ(times->first.secsTo(times->second), c.seconds) << QJsonDocument(c.arguments).toJson().constData();
    }
    EXPECT_EQ(eventTimes({{"start", "next-ish"}}, clock).error().message,
              QStringLiteral("Give start as an ISO date and time."));
}

CalendarEvent busy(const char *start, const char *end, bool allDay = false, bool free = false)
{
    CalendarEvent e;
    e.start = rome(start);
    e.end = rome(end);
    e.allDay = allDay;
    e.free = free;
    return e;
}

TEST(FreeSlots, WholeStretchesInsideWorkingHours)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    FreeTimeQuery query;
    query.firstDay = QDate(2026, 12, 18); // Friday, then the weekend
    query.days = 3;
    query.meetingSeconds = 30 * 60;
    const QList<CalendarEvent> events{
        busy("2026-12-18T08:00", "2026-12-18T09:30"),                 // began before the window
        busy("2026-12-18T10:00", "2026-12-18T11:00"),                 // leaves exactly 30 minutes
        busy("2026-12-18T10:30", "2026-12-18T12:00"),                 // overlaps: blocks until 12
        busy("2026-12-18T00:00", "2026-12-19T00:00", true),           // all day: not busy
        busy("2026-12-18T14:00", "2026-12-18T17:00", false, true),    // marked free
        busy("2026-12-18T17:45", "2026-12-18T18:30"),                 // leaves 17:00..17:45? no: 12..17:45
    };
    const QList<FreeSlot> found = freeSlots(events, query, rome("2026-12-17T12:00"), kRome, us);
    const QList<FreeSlot> expected{{rome("2026-12-18T09:30"), rome("2026-12-18T10:00")},
                                   {rome("2026-12-18T12:00"), rome("2026-12-18T17:45")}};
    EXPECT_EQ(found, expected);

    // Weekends count when asked; today starts 15 minutes from now.
    query.includeWeekends = true;
    query.firstDay = QDate(2026, 12, 19);
    query.days = 1;
    EXPECT_EQ(freeSlots({}, query, rome("2026-12-19T12:10"), kRome, us),
              (QList<FreeSlot>{{rome("2026-12-19T12:25"), rome("2026-12-19T18:00")}}));
    // Less than the meeting left today: nothing.
    EXPECT_TRUE(freeSlots({}, query, rome("2026-12-19T17:20"), kRome, us).isEmpty());
    // An hour the clock can't show passes the day over.
    query.dayEndHour = 24;
    EXPECT_TRUE(freeSlots({}, query, rome("2026-12-19T08:00"), kRome, us).isEmpty());
}

TEST_F(Calendars, FreeTimeCardAndBounds)
{
    const auto reply = call(QStringLiteral("find_free_time"), {{"duration_minutes", 3}, {"days", 45},
                                                               {"from", "2026-12-21T15:00"}});
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    const auto card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.title, QStringLiteral("Free for 5m"));
    EXPECT_EQ(card.subtitle, QStringLiteral("next 30 days, weekends skipped"));
    EXPECT_EQ(card.rows.size(), 12);
    // One day is said in the singular.
    ASSERT_TRUE(call(QStringLiteral("find_free_time"), {{"duration_minutes", 30}, {"days", 1}, {"from", "2026-12-21T09:00"}}));
    EXPECT_EQ(std::get<Card::ListCard>(context.shown.last().value).subtitle, QStringLiteral("next 1 day"));
    EXPECT_EQ(reply->value("slots").toArray().size(), 20);
    EXPECT_EQ(card.rows[0].title, QStringLiteral("Monday, Dec 21"));
    EXPECT_EQ(QString(card.rows[0].subtitle).replace(QChar(0x202F), u' '), QStringLiteral("9:00 AM – 6:00 PM"));
    EXPECT_EQ(card.rows[0].trailing, QStringLiteral("9h"));
}

// A slot reads in hours and minutes in every locale, also where the locale's own short time
// carries seconds, on the clock's hours (the locale's when the desktop sets none).
TEST(FreeSlots, TimesShowHoursAndMinutesOnly)
{
    const struct {
        QLocale locale;
        HourCycle hours;
        const char *shown;
    } cases[] = {
        {QLocale::c(), HourCycle::Locale, "09:00"},
        {QLocale::c(), HourCycle::Twelve, "9:00 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), HourCycle::Locale, "9:00 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), HourCycle::TwentyFour, "09:00"},
        {QLocale(QLocale::German, QLocale::Germany), HourCycle::Locale, "09:00"},
        {QLocale(QLocale::Finnish, QLocale::Finland), HourCycle::Locale, "9.00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), HourCycle::Locale, "09:00"},
    };
    for (const auto &c : cases) {
        LocalClock clock;
        clock.zone = QTimeZone::utc();
        clock.locale = c.locale;
        clock.hours = c.hours;
        // ICU writes English times with a narrow no-break space before the day half.
        const QString shown = clockText(QDateTime(QDate(2026, 12, 21), QTime(9, 0, 59), QTimeZone::utc()), clock.userClock());
        EXPECT_EQ(QString(shown).replace(QChar(0x202F), u' '), QString::fromUtf8(c.shown))
            << qPrintable(c.locale.name()) << " " << int(c.hours);
    }
}

TEST_F(Calendars, FreeTimeOnAWeekendDaySaysItWasSkipped)
{
    env.clock.locale = QLocale::c();
    now = rome("2026-12-18T12:00"); // a Friday
    // Sunday only: nothing searched, and the card and the reply say why.
    auto reply = call(QStringLiteral("find_free_time"), {{"duration_minutes", 60}, {"days", 1},
                                                        {"from", "2026-12-20T09:00"}});
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    auto card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.title, QStringLiteral("No free time found"));
    EXPECT_EQ(card.subtitle, QStringLiteral("Sunday is a weekend day, so it wasn't searched"));
    EXPECT_EQ(reply->value("skipped_weekend_days").toArray(), QJsonArray{QStringLiteral("2026-12-20")});
    EXPECT_TRUE(reply->value("note").toString().contains(QStringLiteral("include_weekends")));

    // Monday to Sunday: the weekend is named as skipped, the slots read without seconds.
    reply = call(QStringLiteral("find_free_time"), {{"duration_minutes", 60}, {"from", "2026-12-21T09:00"}});
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.subtitle, QStringLiteral("next 7 days, weekends skipped"));
    ASSERT_FALSE(card.rows.isEmpty());
    EXPECT_EQ(card.rows[0].subtitle, QStringLiteral("09:00 \u2013 18:00"));
    EXPECT_EQ(reply->value("skipped_weekend_days").toArray().size(), 2);

    // With weekends asked for, nothing is skipped and Sunday has its slot.
    reply = call(QStringLiteral("find_free_time"), {{"duration_minutes", 60}, {"days", 1},
                                                   {"from", "2026-12-20T09:00"}, {"include_weekends", true}});
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    card = std::get<Card::ListCard>(context.shown.last().value);
    EXPECT_EQ(card.subtitle, QStringLiteral("next 1 day"));
    EXPECT_FALSE(reply->contains("skipped_weekend_days"));
    EXPECT_EQ(reply->value("slots").toArray().size(), 1);
}

TEST_F(Calendars, AReminderAlarmRingsOnceAsANotice)
{
    env.clock.now = [] { return QDateTime::currentDateTimeUtc(); };
    FakeDesktopNotifications notices;
    CalendarAlarms alarms(*m_settings, notices, env.clock);
    alarms.start();
    // Written after the scheduler looked: the tool tells it to look again.
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(2);
    ASSERT_TRUE(VdirCalendar::addTask(folder(), NewTask{QStringLiteral("Take the pills"), {}, due}));
    alarms.refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.posted.isEmpty(); }, 10000));
    ASSERT_EQ(notices.posted.size(), 1);
    EXPECT_EQ(notices.posted[0].title, QStringLiteral("Take the pills"));
    alarms.refresh();
    QTest::qWait(500);
    EXPECT_EQ(notices.posted.size(), 1); // rung once
    // Without the user's consent nothing is read, so nothing rings.
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), false);
    ASSERT_TRUE(VdirCalendar::addTask(folder(), NewTask{QStringLiteral("Secret"), {}, QDateTime::currentDateTimeUtc().addSecs(1)}));
    alarms.refresh();
    QTest::qWait(2500);
    EXPECT_EQ(notices.posted.size(), 1);
}

TEST_F(Calendars, AChangedOrRemovedFileIsReadAfresh)
{
    const auto text = [](const char *title) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\nBEGIN:VEVENT\r\nUID:c1\r\nSUMMARY:") + title
               + "\r\nDTSTART:20261217T090000Z\r\nDTEND:20261217T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const VdirCalendar calendar({folder()}, kRome);
    const auto titles = [&] {
        QStringList found;
        for (const CalendarEvent &e : calendar.events(rome("2026-12-17T00:00"), rome("2026-12-18T00:00")))
            found << e.title;
        return found;
    };
    writeText(QStringLiteral("cal/personal/c1.ics"), text("Alpha"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Alpha")});
    // The same size, written a moment later: a new modification time.
    QTest::qWait(20);
    writeText(QStringLiteral("cal/personal/c1.ics"), text("Gamma"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Gamma")});
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/c1.ics")));
    EXPECT_TRUE(titles().isEmpty());
}

} // namespace
