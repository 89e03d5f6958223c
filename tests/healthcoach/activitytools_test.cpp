// The movement coach's tools called as the model calls them, through the catalogue's registry,
// over a vdir calendar that khal writes and reads: "should I train today?" plans a walk clear of
// a weekly meeting, booking it asks first, khal lists the event with its alarm and
// python3-icalendar reads its reminder and link, planning again keeps the booked time, one undo
// removes exactly that event; arguments that aren't sound (non-finite or out-of-range minutes,
// times passed, unknown activities) and busy times are refused before anything is asked; a
// booking on the day the clocks go forward lands at its wall-clock time.
#include "healthcoach/activitytools.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "coach/userprofile.h"
#include "healthcoach/movecoach.h"
#include "healthstore/healthstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// Monday 30 March 2026, the day after the clocks went forward, 12:00 in Berlin.
const QDateTime kMonday(QDate(2026, 3, 30), QTime(12, 0), kBerlin);

QJsonObject args(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const QJsonObject parsed(const ToolReply &reply)
{
    if (reply.isError)
        ADD_FAILURE() << "the call failed: " << reply.text.toStdString();
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

// `program` with `arguments` in Berlin's zone; its output, or none when it isn't installed.
std::optional<QString> run(const QString &program, const QStringList &arguments, const QString &cache)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ActivityTools : public ::testing::Test
{
protected:
    ActivityTools()
    {
        QDir().mkpath(personal());
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{folder.file(QStringLiteral("cal"))});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        UserProfile profile;
        profile.onboarded = true;
        profile.activities = {UserProfile::Movement::Walk};
        profile.save(settings);
        // Three nights of 7 to 8 hours: "Ready to push", readiness 70.
        QList<DailyMetric> nights;
        const QList<double> hours{7, 8, 7.5};
        for (qsizetype i = 0; i < hours.size(); ++i)
            nights << DailyMetric{kMonday.date().addDays(-2 + i).startOfDay(kBerlin), MetricKind::Sleep, hours[i],
                                  QStringLiteral("WHOOP")};
        EXPECT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(nights); }));
    }

    QString personal() const { return folder.file(QStringLiteral("cal/personal")); }

    QStringList icsFiles() const { return QDir(personal()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name); }

    ActivityToolServices services()
    {
        ActivityToolServices s;
        s.store = [this]() -> HealthStore & { return store; };
        s.settings = &settings;
        s.clock.now = [this] { return now; };
        s.clock.zone = kBerlin;
        s.clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        s.ownCalendars = folder.file(QStringLiteral("own"));
        s.calendarChanged = [this] { ++calendarTold; };
        s.clockHours = [] { return HourCycle::TwentyFour; };
        return s;
    }

    ToolReply call(const QString &name, const QJsonObject &arguments)
    {
        ToolCatalogue catalogue;
        const ActivityToolServices s = services();
        catalogue.addTools([s] { return activityTools(s); });
        catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
        return await(catalogue.build().run(name, arguments, context));
    }

    // khal over the calendar folder with a configuration of its own.
    std::optional<QString> khal(const QStringList &arguments)
    {
        const QString conf = folder.write(
            QStringLiteral("khal.conf"),
            QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                           "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                           "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = Europe/Berlin\n"
                           "default_timezone = Europe/Berlin\n[default]\ndefault_calendar = personal\n")
                .arg(personal())
                .toUtf8());
        return run(QStringLiteral("khal"), QStringList{QStringLiteral("-c"), conf} + arguments,
                   folder.file(QStringLiteral("cache")));
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{std::nullopt, &settings, kBerlin};
    QDateTime now = kMonday;
    int calendarTold = 0;
    UndoJournal journal{std::nullopt};
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>(&journal);
};

} // namespace

TEST_F(ActivityTools, ShouldITrainTodayPlansAWalkClearOfAWeeklyMeetingAndBookingItIsUndoneExactly)
{
    // A weekly meeting since 2 March, 18:30 to 19:00, made by khal (winter time when it began).
    const auto made = khal({QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("personal"), QStringLiteral("-r"),
                            QStringLiteral("weekly"), QStringLiteral("2026-03-02"), QStringLiteral("18:30"),
                            QStringLiteral("19:00"), QStringLiteral("Weekly sync")});
    if (!made)
        GTEST_FAIL() << "khal is not installed";
    ASSERT_EQ(icsFiles().size(), 1);
    const QString meeting = icsFiles().first();

    const ToolReply suggested = call(QStringLiteral("suggest_activity"), {});
    const QJsonObject plan = parsed(suggested);
    // After work runs 18:15 to 21:00; the meeting and its ten minutes each side rule out every
    // start before 19:15 (17:15 UTC in summer time).
    EXPECT_EQ(plan, (QJsonObject{{QStringLiteral("activity"), QStringLiteral("walk")},
                                 {QStringLiteral("minutes"), 40},
                                 {QStringLiteral("next"), QStringLiteral("Offer to add it to the calendar (schedule_activity). Never diagnose.")},
                                 {QStringLiteral("notes"), QJsonArray{QStringLiteral("You slept 7 h 30, about as usual.")}},
                                 {QStringLiteral("readiness"), QStringLiteral("push")},
                                 {QStringLiteral("score"), 70},
                                 {QStringLiteral("start"), QStringLiteral("2026-03-30T17:15:00Z")},
                                 {QStringLiteral("why"), QStringLiteral("You're well recovered; keep the momentum.")}}))
        << suggested.text.toStdString();
    EXPECT_TRUE(suggested.text.startsWith(QStringLiteral(R"({"activity":"walk","minutes":40,"next":)")));
    ASSERT_EQ(context->shown.size(), 1);
    const auto *card = context->shown.first().as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Ready to push"));
    EXPECT_EQ(card->subtitle, QStringLiteral("readiness 70"));
    ASSERT_EQ(card->rows.size(), 2);
    EXPECT_EQ(card->rows[0].title, QStringLiteral("Walk \u00B7 40 min"));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("19:15\u201319:55 \u00B7 after work"));
    EXPECT_EQ(card->rows[1].title, QStringLiteral("You slept 7 h 30, about as usual."));
    EXPECT_NE(card->rows[0].id, card->rows[1].id);
    EXPECT_TRUE(icsFiles() == QStringList{meeting}) << "suggesting changes nothing";
    EXPECT_TRUE(DecisionLog(settings).load().isEmpty());

    // "Book it": asked first, then one event.
    const QJsonObject bookIt = args(R"({"activity":"walk","start":"2026-03-30T19:15","minutes":40})");
    context->approve = false;
    EXPECT_TRUE(call(QStringLiteral("schedule_activity"), bookIt).isError);
    EXPECT_EQ(icsFiles().size(), 1) << "declined: nothing added";
    context->approve = true;
    context->asked.clear();
    const QJsonObject booked = parsed(call(QStringLiteral("schedule_activity"), bookIt));
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(context->asked.first().title, QStringLiteral("Add walk to your calendar?"));
    EXPECT_EQ(context->asked.first().detail, QStringLiteral("Mon, 30 Mar 19:15 \u00B7 40 min \u00B7 reminder 10 min before"));
    EXPECT_EQ(context->asked.first().confirmLabel, QStringLiteral("Add"));
    EXPECT_EQ(booked[u"added"], QStringLiteral("Walk"));
    EXPECT_EQ(calendarTold, 1);
    ASSERT_EQ(icsFiles().size(), 2);
    ASSERT_TRUE(context->shown.last().as<Card::Done>());
    // A copy: the list of shown cards grows below.
    const std::optional<Card::Done> done = *context->shown.last().as<Card::Done>();
    EXPECT_EQ(done->title, QStringLiteral("Walk added"));
    EXPECT_EQ(done->detail, QStringLiteral("Mon, 30 Mar 19:15"));
    ASSERT_TRUE(done->undoID);
    EXPECT_EQ(journal.entry(*done->undoID)->title, QStringLiteral("Added walk at 19:15"));
    EXPECT_EQ(context->named, QList<QUuid>{*done->undoID});
    const QList<Decision> answers = DecisionLog(settings).load();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), (Decision{kMonday, UserProfile::Movement::Walk, UserProfile::Window::Flexible, true, false}));

    // khal lists it beside the meeting, with its alarm.
    const auto listed = khal({QStringLiteral("list"), QStringLiteral("--format"),
                              QStringLiteral("{start-time}-{end-time} {title}{alarm-symbol}"), QStringLiteral("2026-03-30"),
                              QStringLiteral("1d")});
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->contains(QStringLiteral("18:30-19:00 Weekly sync\n"))) << listed->toStdString();
    EXPECT_TRUE(listed->contains(QStringLiteral("19:15-19:55 Walk \u00B7 Mivel \u23F0"))) << listed->toStdString();
    // python3-icalendar reads its reminder, link and UTC start.
    QString written;
    for (const QString &f : icsFiles())
        if (f != meeting)
            written = QDir(personal()).filePath(f);
    const auto read = run(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, icalendar\n"
                                          "c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                          "e = [x for x in c.walk('VEVENT')][0]\n"
                                          "a = [x for x in e.walk('VALARM')][0]\n"
                                          "print(e['SUMMARY'], e.decoded('DTSTART').isoformat(), str(e['URL']), "
                                          "a.decoded('TRIGGER'), e.get('TRANSP', 'OPAQUE'))\n"),
                           written},
                          folder.file(QStringLiteral("cache")));
    if (read && !read->isEmpty())
        EXPECT_EQ(read->trimmed(), QStringLiteral("Walk \u00B7 Mivel 2026-03-30T17:15:00+00:00 mivel://train/walk "
                                                  "-1 day, 23:50:00 OPAQUE"));

    // Asked again, the plan keeps the booked time rather than moving around it.
    const QJsonObject again = parsed(call(QStringLiteral("suggest_activity"), {}));
    EXPECT_EQ(again[u"start"], QStringLiteral("2026-03-30T17:15:00Z"));
    EXPECT_EQ(again[u"booked"], true);
    EXPECT_EQ(icsFiles().size(), 2);

    // One undo takes out the walk and leaves the meeting.
    SettingFolderEventStore events(settings);
    Undoer undoer(journal, Undoer::Services{.events = &events});
    const auto undone = await(undoer.undo(*done->undoID));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_EQ(undone->restored, 1);
    EXPECT_EQ(icsFiles(), QStringList{meeting});
    EXPECT_EQ(DecisionLog(settings).load().size(), 1) << "the answer stays";
}

TEST_F(ActivityTools, UnsoundArgumentsAreRefusedBeforeAnythingIsAsked)
{
    struct Case {
        const char *arguments;
        const char *error;
    };
    const Case cases[] = {
        {R"({"activity":"Run","start":"2026-03-30T19:00"})", "Give an activity and a start time."},
        {R"({"activity":"climb","start":"2026-03-30T19:00"})", "Give an activity and a start time."},
        {R"({"activity":"run"})", "Give an activity and a start time."},
        {R"({"activity":"run","start":"whenever"})", "Give an activity and a start time."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":"nan"})", "minutes"},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":"inf"})", "minutes"},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":"1e400"})", "minutes"},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":0})", "Give the minutes as a number from 1 to 600."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":0.9})", "Give the minutes as a number from 1 to 600."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":-30})", "Give the minutes as a number from 1 to 600."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":601})", "Give the minutes as a number from 1 to 600."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":10000000})", "Give the minutes as a number from 1 to 600."},
        {R"({"activity":"run","start":"2026-03-30T19:00","minutes":"forty"})", "minutes"},
        {R"({"activity":"run","start":"yesterday"})", "That time has passed; give a start later than now."},
        {R"({"activity":"run","start":"2026-03-30T11:30"})", "That time has passed; give a start later than now."},
    };
    for (const Case &c : cases) {
        const ToolReply reply = call(QStringLiteral("schedule_activity"), args(c.arguments));
        EXPECT_TRUE(reply.isError) << c.arguments;
        EXPECT_TRUE(reply.text.contains(QLatin1String(c.error))) << c.arguments << " " << reply.text.toStdString();
    }
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_TRUE(icsFiles().isEmpty());
    EXPECT_TRUE(DecisionLog(settings).load().isEmpty());

    // Whole minutes: 45.9 books 45; none books 30; 600 is the most.
    struct Booked {
        const char *arguments;
        int minutes;
    };
    const Booked booked[] = {{R"({"activity":"breathing","start":"2026-04-01T07:00","minutes":45.9})", 45},
                             {R"({"activity":"breathing","start":"2026-04-02T07:00"})", 30},
                             {R"({"activity":"breathing","start":"2026-04-03T07:00","minutes":"600"})", 600}};
    for (const Booked &b : booked) {
        ASSERT_FALSE(call(QStringLiteral("schedule_activity"), args(b.arguments)).isError) << b.arguments;
        EXPECT_TRUE(context->asked.last().detail.contains(QStringLiteral(" %1 min ").arg(b.minutes))) << b.arguments;
    }
    EXPECT_EQ(icsFiles().size(), 3);
}

TEST_F(ActivityTools, ABusyTimeIsRefusedOursIncludedAndTheSuggestionMovesOn)
{
    // A meeting 19:00 to 20:00 and a walk Mivel booked at 18:15.
    const QString cal = personal();
    NewEvent meeting;
    meeting.title = QStringLiteral("Dentist");
    meeting.start = QDateTime(kMonday.date(), QTime(19, 0), kBerlin);
    meeting.end = meeting.start.addSecs(3600);
    ASSERT_TRUE(VdirCalendar::addEvent(cal, meeting, kBerlin));
    ASSERT_TRUE(parsed(call(QStringLiteral("schedule_activity"),
                            args(R"({"activity":"walk","start":"2026-03-30T18:15","minutes":40})")))[u"added"]
                    .isString());
    context->asked.clear();
    for (const char *a : {R"({"activity":"run","start":"2026-03-30T19:30"})",
                          R"({"activity":"yoga","start":"2026-03-30T18:30","minutes":20})"}) {
        const ToolReply reply = call(QStringLiteral("schedule_activity"), args(a));
        EXPECT_TRUE(reply.isError) << a;
        EXPECT_TRUE(reply.text.startsWith(QStringLiteral("That time isn't free in the calendar: "))) << reply.text.toStdString();
    }
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_EQ(icsFiles().size(), 2);
    // Yoga asked for plans around both: the walk booked today keeps its place for the walk only.
    const QJsonObject yoga = parsed(call(QStringLiteral("suggest_activity"), args(R"({"activity":"yoga"})")));
    EXPECT_EQ(yoga[u"activity"], QStringLiteral("yoga"));
    EXPECT_EQ(yoga[u"start"], QStringLiteral("2026-03-30T18:15:00Z"))
        << "20:15 Berlin: the first quarter hour ten minutes after the dentist";
}

TEST_F(ActivityTools, ABookingOnTheDayTheClocksGoForwardKeepsItsWallClockTime)
{
    now = QDateTime(QDate(2026, 3, 29), QTime(8, 30), kBerlin);
    ASSERT_FALSE(call(QStringLiteral("schedule_activity"), args(R"({"activity":"run","start":"2026-03-29T18:00","minutes":45})"))
                     .isError);
    ASSERT_EQ(icsFiles().size(), 1);
    QFile file(QDir(personal()).filePath(icsFiles().first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("DTSTART:20260329T160000Z"));
    const auto listed = khal({QStringLiteral("list"), QStringLiteral("2026-03-29"), QStringLiteral("1d")});
    if (!listed)
        GTEST_FAIL() << "khal is not installed";
    EXPECT_TRUE(listed->contains(QStringLiteral("18:00-18:45 Run \u00B7 Mivel"))) << listed->toStdString();
}

TEST_F(ActivityTools, WithoutCalendarAccessTheSuggestionSaysSoAndBookingAddsNothing)
{
    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    const QJsonObject plan = parsed(call(QStringLiteral("suggest_activity"), {}));
    EXPECT_TRUE(plan[u"calendar"].toString().startsWith(QStringLiteral("Not read"))) << plan[u"calendar"].toString().toStdString();
    const ToolReply booked = call(QStringLiteral("schedule_activity"), args(R"({"activity":"walk","start":"2026-03-30T18:15"})"));
    EXPECT_TRUE(booked.isError);
    EXPECT_TRUE(booked.text.startsWith(QStringLiteral("Mivel doesn't have access to Calendars"))) << booked.text.toStdString();
    EXPECT_TRUE(icsFiles().isEmpty());
    EXPECT_TRUE(journal.entries().isEmpty());
    EXPECT_TRUE(DecisionLog(settings).load().isEmpty());
}

// The card names the window for the day: work's hours on a workday, the part of the day on a
// day off, where the window's hours are the day's own.
TEST_F(ActivityTools, TheSuggestionNamesItsWindowForTheDay)
{
    struct Case {
        const char *name;
        QDateTime now;
        QString ending;
    };
    const Case cases[] = {
        {"a Monday", kMonday, QStringLiteral(" \u00B7 after work")},
        {"a Saturday", kMonday.addDays(5), QStringLiteral(" \u00B7 this afternoon")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        now = c.now;
        context->shown.clear();
        call(QStringLiteral("suggest_activity"), {});
        ASSERT_EQ(context->shown.size(), 1);
        const auto *card = context->shown.first().as<Card::ListCard>();
        ASSERT_TRUE(card && !card->rows.isEmpty());
        EXPECT_TRUE(card->rows[0].subtitle.endsWith(c.ending)) << card->rows[0].subtitle.toStdString();
    }
}
