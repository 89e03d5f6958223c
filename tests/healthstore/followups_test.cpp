// Follow-ups: appointments read from mail, check-ups, pack estimates and their notices.

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"
#include "healthcoach/supplementlinks.h"
#include "healthstore/followups.h"
#include "healthstore/followupsmail.h"
#include "healthstore/healthstore.h"
#include "support/testenv.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone = QTimeZone::systemTimeZone();
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

QDateTime at(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kZone);
}

MailSense::Reading reading(const QString &when, const QString &kind = QStringLiteral("dentist"))
{
    MailSense::Reading r;
    r.kind = QStringLiteral("appointment");
    r.summary = QStringLiteral("Check-up booked");
    r.when = when;
    r.appointment = kind;
    return r;
}

// A mail from `sender`; `verified`: its signature vouched for the sender's domain.
MailItem mail(const MailSense::Reading &r, const QString &sender, bool verified)
{
    MailItem m;
    m.header.sender = sender;
    m.header.received = at(2026, 3, 1);
    m.sense = r;
    if (verified)
        m.sense->verifiedFrom = sender.section(u'@', 1).remove(u'>');
    return m;
}

TEST(AppointmentFinding, ReadsTheDayTheTimeAndTheKind)
{
    struct Case {
        const char *when;
        const char *kind;
        bool found;
        bool timed;
        QTime time;
        const char *title;
    };
    const Case cases[] = {
        {"2026-03-04", "dentist", true, false, QTime(12, 0), "Dentist"},
        {"2026-03-04 09:30", "eyes", true, true, QTime(9, 30), "Eye test"},
        {"2026-03-04T09:30", "lab", true, true, QTime(9, 30), "Blood test"},
        {"2026-03-04 9h", "general", true, false, QTime(12, 0), "Check-up"},
        {"2026-02-30", "dentist", false, false, {}, ""},
        {"04/03/2026", "dentist", false, false, {}, ""},
        {"2026-03-04", "physio", true, false, QTime(12, 0), "Studio Rossi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        const auto f = appointmentFinding(reading(QString::fromLatin1(c.when), QString::fromLatin1(c.kind)),
                                          QStringLiteral("Studio Rossi <noreply@studio-rossi.it>"), at(2026, 3, 1), kZone,
                                          kLocale);
        ASSERT_EQ(f.has_value(), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(f->item.isTimed(), c.timed);
        EXPECT_EQ(f->item.when.toTimeZone(kZone).time(), c.time);
        EXPECT_EQ(f->item.when.toTimeZone(kZone).date(), QDate(2026, 3, 4));
        EXPECT_EQ(f->item.title.toLower(), QString::fromLatin1(c.title).toLower());
        EXPECT_DOUBLE_EQ(f->score, 0.8);
    }
    MailSense::Reading unsure = reading(QStringLiteral("2026-03-04"), QStringLiteral("other"));
    unsure.certainty = QStringLiteral("unsure");
    unsure.appointment.reset();
    const auto f = appointmentFinding(unsure, QString(), {}, kZone, kLocale);
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->score, 0.6);
    EXPECT_EQ(f->item.kind, QStringLiteral("specialist"));
    EXPECT_EQ(f->item.title, QStringLiteral("Appointment"));
}

TEST(Appointments, KeepsOnePerKindAndDayAndSendsUnsureOnesToTheMaybes)
{
    test::TempFolder folder;
    const QString file = folder.file(QString::fromLatin1(kAppointmentsFile));
    {
        Appointments list(file);
        EXPECT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-04")), QStringLiteral("a@dent.it"), true)), 1);
        MailSense::Reading second = reading(QStringLiteral("2026-03-04 10:15"));
        second.place = QStringLiteral("Via Roma 3");
        EXPECT_EQ(list.takeMail(mail(second, QStringLiteral("b@other.it"), false)), 0);
        MailSense::Reading unsure = reading(QStringLiteral("2026-03-09"), QStringLiteral("eyes"));
        unsure.certainty = QStringLiteral("unsure");
        EXPECT_EQ(list.takeMail(mail(unsure, QStringLiteral("a@dent.it"), true)), 1);
    }
    Appointments again(file); // read back from the file
    const auto kept = again.list();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].title, QStringLiteral("Dentist"));
    EXPECT_EQ(kept[0].place, QStringLiteral("Via Roma 3"));
    EXPECT_TRUE(kept[0].isTimed());
    EXPECT_EQ(kept[0].when.toTimeZone(kZone).time(), QTime(10, 15));
    EXPECT_EQ(kept[0].from, QStringLiteral("dent.it")); // the first booking's sender stays
    ASSERT_EQ(again.maybes().size(), 1u);
    EXPECT_EQ(again.maybes()[0].kind, QStringLiteral("eyes"));

    // The forwarded sender names a specialist.
    MailSense::Reading physio = reading(QStringLiteral("2026-03-05"), QStringLiteral("physio"));
    MailItem forwarded = mail(physio, QStringLiteral("me@home.it"), false);
    forwarded.forwardedFrom = QStringLiteral("Fisio Centro <info@fisiocentro.it>");
    EXPECT_EQ(again.takeMail(forwarded), 1);
    EXPECT_EQ(again.list().back().title, QStringLiteral("Fisio Centro"));
}

TEST(Appointments, OnlyTheBookingsOwnVerifiedSenderCancelsIt)
{
    struct Case {
        const char *name;
        const char *sender;
        bool verified;
        bool cancelled;
    };
    const Case cases[] = {
        {"the booking's sender, verified", "desk@dent.it", true, true},
        {"the booking's sender, not verified", "desk@dent.it", false, false},
        {"another verified sender", "x@spam.example", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Appointments list(std::nullopt);
        ASSERT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-04 09:00")), QStringLiteral("a@dent.it"), true)), 1);
        MailSense::Reading cancel = reading(QStringLiteral("2026-03-04"));
        cancel.cancelled = true;
        EXPECT_EQ(list.takeMail(mail(cancel, QString::fromLatin1(c.sender), c.verified)), 0);
        ASSERT_EQ(list.list().size(), 1u);
        EXPECT_EQ(list.list()[0].isCancelled(), c.cancelled);
        EXPECT_EQ(list.upcoming(at(2026, 3, 1)).empty(), c.cancelled);
    }
    // A verified cancellation of an appointment never listed is kept as cancelled: never upcoming.
    Appointments list(std::nullopt);
    MailSense::Reading cancel = reading(QStringLiteral("2026-03-06"));
    cancel.cancelled = true;
    EXPECT_EQ(list.takeMail(mail(cancel, QStringLiteral("a@dent.it"), true)), 0);
    EXPECT_EQ(list.list().size(), 1u);
    EXPECT_TRUE(list.upcoming(at(2026, 3, 1)).empty());
    EXPECT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-06")), QStringLiteral("a@dent.it"), true)), 0);
    EXPECT_TRUE(list.upcoming(at(2026, 3, 1)).empty());
}

TEST(Appointments, StayUpcomingUntilTheirDayEnds)
{
    Appointments list(std::nullopt);
    ASSERT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-04 08:00")), QStringLiteral("a@dent.it"), true)), 1);
    ASSERT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-02"), QStringLiteral("eyes")), QStringLiteral("a@eye.it"), true)), 1);
    const auto ahead = list.upcoming(at(2026, 3, 1));
    ASSERT_EQ(ahead.size(), 2u);
    EXPECT_EQ(ahead[0].kind, QStringLiteral("eyes")); // earliest first
    EXPECT_EQ(list.upcoming(at(2026, 3, 4, 18)).size(), 1u);
    EXPECT_TRUE(list.upcoming(at(2026, 3, 5, 0, 1)).empty());
}

TEST(Appointments, TheMailHandlerTakesTheSameReadingOnce)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    Appointments list(std::nullopt);
    int changes = 0;
    AppointmentsMailHandler handler(list, settings, [&changes] { ++changes; });
    StoredReading stored{QStringLiteral("m1"), reading(QStringLiteral("2026-03-04 09:00"))};
    stored.reading.from = QStringLiteral("dent.it");
    stored.reading.verifiedFrom = QStringLiteral("dent.it");
    stored.reading.at = at(2026, 3, 1);
    for (int pass = 0; pass < 2; ++pass) {
        const HandOffResult r = QCoro::waitFor(handler.applyRecent({stored}, at(2026, 3, 1), true));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, pass == 0);
    }
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list.list().size(), 1u);
    EXPECT_EQ(list.list()[0].verified, true);

    // The switch off: a new mail is left alone.
    settings.setValue(QStringLiteral("life.followUps"), false);
    const HandOffResult off = QCoro::waitFor(handler.takeFromMail(
        mail(reading(QStringLiteral("2026-03-10"), QStringLiteral("eyes")), QStringLiteral("a@eye.it"), true), false,
        at(2026, 3, 1)));
    ASSERT_TRUE(off);
    EXPECT_FALSE(*off);
    EXPECT_EQ(list.list().size(), 1u);
}

TEST(Checkups, FollowVisitsAndComeDueByTheMonth)
{
    test::TempFolder folder;
    const QString file = folder.file(QString::fromLatin1(kCheckupsFile));
    Checkups checkups(file);
    const auto start = checkups.checkups();
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0].kind, QStringLiteral("dentist"));
    EXPECT_EQ(start[1].everyMonths, 24);
    EXPECT_FALSE(start[2].on);
    EXPECT_FALSE(start[0].nextDue());

    EXPECT_EQ(checkups.markVisit(QStringLiteral("lab"), at(2026, 1, 1)), false);
    EXPECT_EQ(checkups.markVisit(QStringLiteral("dentist"), at(2024, 2, 29)), true);
    EXPECT_EQ(checkups.markVisit(QStringLiteral("dentist"), at(2023, 5, 1)), false); // never back
    const Checkup dentist = checkups.checkups()[0];
    EXPECT_TRUE(dentist.on);
    ASSERT_TRUE(dentist.nextDue());
    EXPECT_EQ(dentist.nextDue()->date(), QDate(2025, 2, 28));

    ASSERT_TRUE(checkups.setFollowing(QStringLiteral("eyes"), true));
    const Checkup eyes = Checkups(file).checkups()[1]; // from the file
    EXPECT_TRUE(eyes.on);
    EXPECT_EQ(eyes.everyMonths, 24);
    EXPECT_FALSE(eyes.last);

    // A stored check-up not followed stays not followed when a visit is marked.
    ASSERT_TRUE(checkups.setFollowing(QStringLiteral("general"), false));
    EXPECT_EQ(checkups.markVisit(QStringLiteral("general"), at(2026, 1, 1)), true);
    EXPECT_FALSE(checkups.checkups()[2].on);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(raw.readAll()).object();
    EXPECT_TRUE(object.value(u"dentist").toObject().contains(u"last"));
    EXPECT_FALSE(object.value(u"eyes").toObject().contains(u"last"));
}

Supplement pack(const QString &name, qint64 size, const QDateTime &started)
{
    Supplement s;
    s.name = name;
    s.started = started;
    s.packSize = size;
    s.packStarted = started;
    return s;
}

TEST(Packs, RunOutAtTheRateTheDosesWereTaken)
{
    const QDateTime now = at(2026, 3, 11, 12);
    const QDateTime started = now.addDays(-10);
    Supplement d = pack(QStringLiteral("Vitamin D"), 30, started);
    Supplement d3 = pack(QStringLiteral("Vitamin D3"), 30, started);
    const QList<Supplement> all{d, d3};
    QList<HealthLog> logs;
    for (int i = 0; i < 10; ++i)
        logs << doseLog(d, started.addDays(i));
    // Doses of another supplement, doses before the pack and a name inside a note don't count.
    for (int i = 0; i < 5; ++i)
        logs << doseLog(d3, started.addDays(i));
    logs << doseLog(d, started.addDays(-3));
    HealthLog noted;
    noted.kind = QStringLiteral("supplement");
    noted.note = QStringLiteral("vitamin d3 with breakfast");
    noted.date = started.addDays(1);
    logs << noted;

    const auto out = packRunsOut(d, all, logs, now);
    ASSERT_TRUE(out);
    EXPECT_NEAR(double(now.secsTo(*out)) / 86400.0, 20.0, 1e-6);

    // Two doses: the plan's pace.
    Supplement planned = d3;
    planned.perDay = 1;
    QList<HealthLog> two{doseLog(planned, started), doseLog(planned, started.addDays(1))};
    EXPECT_EQ(packRunsOut(planned, all, two, now), started.addDays(30));
    EXPECT_FALSE(packRunsOut(d3, all, two, now)); // no perDay: no estimate
    Supplement stopped = d;
    stopped.stopped = now;
    EXPECT_FALSE(packRunsOut(stopped, all, logs, now));
    Supplement zero = planned;
    zero.perDay = 0;
    EXPECT_FALSE(packRunsOut(zero, all, two, now));
}

TEST(Packs, ANewPackIsStoredAndAFailedSaveIsTold)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    const QString sub = folder.path() + QStringLiteral("/health");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString file = sub + QStringLiteral("/health.json");
    Supplement s = pack(QStringLiteral("Iron"), 30, at(2026, 1, 1));
    {
        HealthStore store(file, &settings);
        ASSERT_TRUE(store.change([&s](HealthEdit &e) { return e.upsertSupplement(s); }));
        ASSERT_TRUE(startNewPack(store, s.id, at(2026, 3, 1)));
        EXPECT_FALSE(startNewPack(store, QUuid::createUuid(), at(2026, 3, 1)));
    }
    HealthStore again(file, &settings);
    ASSERT_EQ(again.supplements().size(), 1);
    EXPECT_EQ(again.supplements()[0].packStarted, at(2026, 3, 1));

    // Its folder replaced by a plain file: the save fails and says so.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    QFile blocker(sub);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = startNewPack(again, s.id, at(2026, 3, 5));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("Couldn't save the new pack")));
}

Appointment appointment(const QString &kind, const QDateTime &when, bool timed, bool verified = true)
{
    Appointment a;
    a.kind = kind;
    a.title = appointmentTitle(kind, QString());
    a.when = when;
    a.timed = timed;
    a.verified = verified;
    return a;
}

TEST(FollowUpNotices, AppointmentsTheDayBeforeAndOnTheDay)
{
    const QDateTime now = at(2026, 3, 3, 18);
    const Appointment tomorrow = appointment(QStringLiteral("dentist"), at(2026, 3, 4, 9), true);
    const Appointment unverified = appointment(QStringLiteral("eyes"), at(2026, 3, 4), false, false);
    FollowUpInputs in;
    in.upcoming = {unverified, tomorrow};
    auto notices = followUpNotices(in, now, kZone, kLocale, HourCycle::Locale);
    ASSERT_EQ(notices.size(), 2u);
    // Earliest first: the dentist at 09:00, then the eye test of the whole day (noon).
    EXPECT_EQ(notices[0].title, QStringLiteral("Dentist tomorrow at 9:00\u202FAM"));
    EXPECT_EQ(notices[0].key, QStringLiteral("appt.1|") + tomorrow.key());
    EXPECT_TRUE(notices[0].urgent);
    EXPECT_EQ(notices[0].validUntil, QDateTime(QDate(2026, 3, 4), QTime(0, 0), kZone));
    EXPECT_EQ(notices[1].key, QStringLiteral("appt.1|") + unverified.key());
    EXPECT_EQ(notices[1].title, QStringLiteral("Eye test tomorrow"));
    EXPECT_EQ(notices[1].body, QStringLiteral("From your mail."));
    EXPECT_FALSE(notices[1].urgent); // an unverified booking takes no urgent slot

    // On the day: nothing when the day before was told; a time gone by gives nothing.
    QStringList told{QStringLiteral("appt.1|") + tomorrow.key()};
    in.told = [&told](const QString &key) { return told.contains(key); };
    notices = followUpNotices(in, at(2026, 3, 4, 8), kZone, kLocale, HourCycle::Locale);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Eye test today"));
    EXPECT_EQ(notices[0].key, QStringLiteral("appt.0|") + unverified.key());
    told.clear();
    notices = followUpNotices(in, at(2026, 3, 4, 9, 30), kZone, kLocale, HourCycle::Locale);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Eye test today"));
    EXPECT_TRUE(followUpNotices(in, at(2026, 3, 1), kZone, kLocale, HourCycle::Locale).empty()); // three days ahead
}

TEST(FollowUpNotices, CheckupsDueAndPacksRunningOut)
{
    const QDateTime now = at(2026, 3, 11, 12);
    FollowUpInputs in;
    Checkup dentist{QStringLiteral("dentist"), 12, now.addMonths(-11).addDays(-21), true};
    Checkup eyes{QStringLiteral("eyes"), 24, now.addMonths(-12), true};          // a year ahead
    Checkup general{QStringLiteral("general"), 12, now.addMonths(-30), false};   // not followed
    in.checkups = {dentist, eyes, general};
    Supplement five = pack(QStringLiteral("Magnesium"), 10, now.addDays(-5));
    five.perDay = 1; // runs out in exactly 5 days
    Supplement gone = pack(QStringLiteral("Iron"), 9, now.addDays(-10));
    gone.perDay = 1; // ran out yesterday
    Supplement medicine = pack(QStringLiteral("Levothyroxine"), 12, now.addDays(-10));
    medicine.perDay = 1;
    medicine.medicine = true;
    in.supplements = {five, gone, medicine};
    const auto notices = followUpNotices(in, now, kZone, kLocale, HourCycle::Locale);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Time to book: dentist"));
    EXPECT_EQ(notices[0].body, QStringLiteral("Your last was ") + monthYear(*dentist.last, kZone, kLocale)
                                   + QStringLiteral(" \u2014 every 12 months."));
    EXPECT_TRUE(notices[0].body.contains(QStringLiteral("March 2025")));
    EXPECT_EQ(notices[0].key, QStringLiteral("checkup|dentist|")
                                  + QString::number(dentist.nextDue()->toSecsSinceEpoch() / 86400));
    EXPECT_EQ(notices[1].title, QStringLiteral("Magnesium runs out in 5 days"));
    EXPECT_EQ(notices[1].body, QStringLiteral("Time to get another pack."));
    EXPECT_TRUE(notices[1].key.startsWith(QStringLiteral("refill|") + five.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(notices[2].title, QStringLiteral("Levothyroxine runs out in 2 days"));
    EXPECT_EQ(notices[2].body, QStringLiteral("Time to get more."));
}

TEST(FollowUpsPass, DoesNothingWithTheSwitchOffAndMarksPastVisitsWithItOn)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    HealthStore store(std::nullopt, &settings);
    Appointments list(std::nullopt);
    Checkups checkups(std::nullopt);
    ASSERT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-01 09:00")), QStringLiteral("a@dent.it"), true)), 1);
    ASSERT_EQ(list.takeMail(mail(reading(QStringLiteral("2026-03-06"), QStringLiteral("lab")), QStringLiteral("a@lab.it"), true)), 1);
    std::vector<FollowUpNotice> posted;
    auto post = [&posted](const FollowUpNotice &n) { posted.push_back(n); };

    settings.setValue(QStringLiteral("life.followUps"), false);
    ASSERT_TRUE(followUpsPass(list, checkups, store, settings, at(2026, 3, 5, 10), post, kZone, kLocale));
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(checkups.checkups()[0].last);

    settings.setValue(QStringLiteral("life.followUps"), true);
    ASSERT_TRUE(followUpsPass(list, checkups, store, settings, at(2026, 3, 5, 10), post, kZone, kLocale));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, QStringLiteral("Blood test tomorrow"));
    const Checkup dentist = checkups.checkups()[0];
    EXPECT_TRUE(dentist.on);
    EXPECT_EQ(dentist.last, at(2026, 3, 1, 9));

    // On the day, the one told the day before (in "notices.told") isn't told again.
    settings.setValue(QStringLiteral("notices.told"),
                      QVariantMap{{QStringLiteral("appt.1|") + list.list()[1].key(), 1.0}});
    posted.clear();
    ASSERT_TRUE(followUpsPass(list, checkups, store, settings, at(2026, 3, 6, 8), post, kZone, kLocale));
    EXPECT_TRUE(posted.empty());
}

TEST(AppointmentCalendar, AddsOneEventAndRefusesWithoutAccess)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    const QString calendar = folder.path() + QStringLiteral("/calendars/home");
    ASSERT_TRUE(QDir().mkpath(calendar));
    settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{calendar});

    Appointments list(folder.file(QString::fromLatin1(kAppointmentsFile)));
    MailSense::Reading r = reading(QStringLiteral("2026-03-04 09:30"));
    r.place = QStringLiteral("Via Roma 3");
    ASSERT_EQ(list.takeMail(mail(r, QStringLiteral("a@dent.it"), true)), 1);

    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    const auto refused = addAppointmentToCalendar(list, list.list()[0], settings, kZone);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith(QStringLiteral("Mivel doesn't have access to Calendars.")));
    EXPECT_TRUE(QDir(calendar).entryList({QStringLiteral("*.ics")}).isEmpty());

    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    const auto added = addAppointmentToCalendar(list, list.list()[0], settings, kZone);
    ASSERT_TRUE(added) << added.error().toStdString();
    EXPECT_FALSE(added->already);
    const auto again = addAppointmentToCalendar(list, list.list()[0], settings, kZone);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->already);
    EXPECT_EQ(QDir(calendar).entryList({QStringLiteral("*.ics")}).size(), 1);

    const QList<CalendarEvent> events = VdirCalendar({calendar}, kZone).events(at(2026, 3, 4, 0), at(2026, 3, 5, 0));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, QStringLiteral("Dentist"));
    EXPECT_EQ(events[0].start, at(2026, 3, 4, 9, 30));
    EXPECT_EQ(events[0].end, at(2026, 3, 4, 10, 30));
    EXPECT_EQ(events[0].location, QStringLiteral("Via Roma 3"));

    // The event taken out of the calendar: the next click adds it again.
    QFile::remove(calendar + u'/' + QDir(calendar).entryList({QStringLiteral("*.ics")}).first());
    const auto readded = addAppointmentToCalendar(list, list.list()[0], settings, kZone);
    ASSERT_TRUE(readded);
    EXPECT_FALSE(readded->already);
}

} // namespace
