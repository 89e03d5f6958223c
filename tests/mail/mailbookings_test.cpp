// Calendar events read as mail: texts, keys and the FNV-1a hash, the calendar pass over a real
// vdir folder (events written as khal writes them, and by khal itself), and the stored bookings
// the trips feature takes.

#include "mail/mailbookings.h"
#include "mail/understanding/readingstore.h"

#include "app/vdircalendar.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime rome(const char *text)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return QDateTime(parsed.date(), parsed.time(), kRome);
}

CalendarEvent timed(const QString &uid, const QString &title, const char *start, const char *end)
{
    CalendarEvent event;
    event.uid = uid;
    event.title = title;
    event.start = rome(start);
    event.end = rome(end);
    return event;
}

MailSense::Reading reading(const QString &kind, std::optional<QString> certainty = std::nullopt,
                           std::optional<QString> owner = std::nullopt)
{
    MailSense::Reading r;
    r.kind = kind;
    r.summary = kind + QStringLiteral(" found");
    r.certainty = std::move(certainty);
    r.owner = std::move(owner);
    r.read = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return r;
}

// A vdir calendar folder with events as single ".ics" files.
class Vdir
{
public:
    Vdir() { QDir().mkpath(folder()); }
    [[nodiscard]] QString folder() const { return m_dir.filePath(QStringLiteral("cal/personal")); }
    [[nodiscard]] QString root() const { return m_dir.path(); }

    void add(const QString &uid, const QString &title, const QString &start, const QString &end,
             const QString &notes = {}, bool allDay = false, const QString &rule = {})
    {
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8()
                          + "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:" + title.toUtf8() + "\r\n";
        if (allDay)
            text += "DTSTART;VALUE=DATE:" + start.toUtf8() + "\r\nDTEND;VALUE=DATE:" + end.toUtf8() + "\r\n";
        else
            text += "DTSTART;TZID=Europe/Rome:" + start.toUtf8() + "\r\nDTEND;TZID=Europe/Rome:" + end.toUtf8() + "\r\n";
        if (!notes.isEmpty())
            text += "DESCRIPTION:" + notes.toUtf8() + "\r\n";
        if (!rule.isEmpty())
            text += "RRULE:" + rule.toUtf8() + "\r\n";
        text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
        QFile file(folder() + u'/' + QString::fromLatin1(uid.toUtf8().toHex()) + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    std::shared_ptr<VdirCalendar> calendar() const
    {
        return std::make_shared<VdirCalendar>(QStringList{folder()}, kRome);
    }

    // khal with a private configuration on this folder.
    bool khal(const QStringList &arguments)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("khal"));
        if (program.isEmpty())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("khal.conf"));
        QFile conf(config);
        if (!conf.exists()) {
            EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write(QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                                      "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                      "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                      "local_timezone = Europe/Rome\ndefault_timezone = Europe/Rome\n"
                                      "[default]\ndefault_calendar = personal\n")
                           .arg(folder())
                           .toUtf8());
            conf.close();
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.start(program, QStringList{QStringLiteral("-c"), config} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return process.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
};

// The mail reading as the calendar pass sees it: records each batch, answers from a table.
struct FakeReading {
    QList<QList<MailItem>> batches;
    // Readings by the item's subject; a subject not in the table gets no readings in the answer.
    QHash<QString, QList<MailSense::Reading>> bySubject;
    bool answers = true;

    CalendarBookingReader::ReadBatch batch()
    {
        return [this](QList<MailItem> items, QDateTime) -> QCoro::Task<std::optional<QHash<int, QList<MailSense::Reading>>>> {
            batches << items;
            if (!answers)
                co_return std::nullopt;
            QHash<int, QList<MailSense::Reading>> answer;
            for (qsizetype i = 0; i < items.size(); ++i)
                if (bySubject.contains(items[i].subject))
                    answer.insert(int(i + 1), bySubject.value(items[i].subject));
            co_return answer;
        };
    }
};

struct Pass {
    QTemporaryDir data;
    ReadingStore store{data.filePath(QStringLiteral("understanding.sqlite"))};
    FakeReading reading;
    bool enabled = true;
    int changed = 0;

    CalendarBookingReader reader(std::shared_ptr<const EventSource> calendar)
    {
        CalendarBookingReader::Parts parts;
        parts.store = &store;
        parts.calendar = std::move(calendar);
        parts.enabled = [this] { return enabled; };
        parts.readBatch = reading.batch();
        parts.bookingsChanged = [this] { ++changed; };
        parts.zone = kRome;
        return CalendarBookingReader(std::move(parts));
    }
};

} // namespace

TEST(Fnv1a, PublishedVectors)
{
    struct Case {
        const char *text;
        std::uint64_t hash;
    };
    // The FNV-1a 64-bit test vectors of the algorithm's authors.
    const Case cases[] = {{"", 0xcbf29ce484222325ULL},       {"a", 0xaf63dc4c8601ec8cULL},
                          {"b", 0xaf63df4c8601f1a5ULL},      {"foobar", 0x85944171f73967e8ULL},
                          {"chongo was here!\n", 0x46810940eff5f915ULL}};
    for (const Case &c : cases)
        EXPECT_EQ(fnv1a(kFnvOffsetBasis, QByteArray(c.text)), c.hash) << c.text;
    EXPECT_EQ(fnv1a(42, QByteArray()), 42u);
    EXPECT_EQ(base36(0), QStringLiteral("0"));
    EXPECT_EQ(base36(35), QStringLiteral("z"));
    EXPECT_EQ(base36(36), QStringLiteral("10"));
    EXPECT_EQ(base36(0xffffffffffffffffULL), QStringLiteral("3w5e11264sgsf"));
    // Text is hashed as UTF-8.
    EXPECT_EQ(fnv1aKey(QStringLiteral("é")), base36(fnv1a(kFnvOffsetBasis, QByteArray("\xc3\xa9"))));
}

TEST(CalendarMail, EventText)
{
    CalendarEvent event = timed(QStringLiteral("a"), QStringLiteral("Flight to Lisbon"), "2026-03-05T09:30",
                                "2026-03-05T12:10");
    event.location = QStringLiteral("FCO Terminal 3");
    event.notes = QStringLiteral("Booking ABC123");
    EXPECT_EQ(CalendarMail::eventText(event, kRome),
              QStringLiteral("Flight to Lisbon\nFCO Terminal 3\nBooking ABC123\nStarts 2026-03-05T09:30\nEnds "
                             "2026-03-05T12:10"));
    CalendarEvent allDay = event;
    allDay.allDay = true;
    EXPECT_EQ(CalendarMail::eventText(allDay, kRome), QStringLiteral("Flight to Lisbon\nFCO Terminal 3\nBooking ABC123"));
    CalendarEvent bare;
    bare.uid = QStringLiteral("x");
    bare.start = rome("2026-03-05T09:30");
    EXPECT_EQ(CalendarMail::eventText(bare, kRome), QStringLiteral("Starts 2026-03-05T09:30"));

    const auto item = CalendarMail::item(event, rome("2026-03-01T08:00"), kRome);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->mail.header.sender, QStringLiteral("their own calendar"));
    EXPECT_EQ(item->mail.header.subject, QStringLiteral("Flight to Lisbon"));
    EXPECT_EQ(item->mail.body, CalendarMail::eventText(event, kRome));
    EXPECT_TRUE(item->mail.files.isEmpty());
    EXPECT_EQ(item->mail.header.messageKey(), item->key);
    EXPECT_TRUE(item->key.startsWith(QStringLiteral("cal:")));

    CalendarEvent noUid = event;
    noUid.uid.clear();
    EXPECT_FALSE(CalendarMail::item(noUid, rome("2026-03-01T08:00"), kRome));
    CalendarEvent noStart = event;
    noStart.start = QDateTime();
    EXPECT_FALSE(CalendarMail::item(noStart, rome("2026-03-01T08:00"), kRome));
}

TEST(CalendarMail, KeysFollowTheEventsContent)
{
    const QDateTime built = rome("2026-03-01T08:00");
    const auto key = [&](const CalendarEvent &e, const QTimeZone &zone = kRome) {
        return CalendarMail::item(e, built, zone)->key;
    };
    const CalendarEvent base = timed(QStringLiteral("Trip-1"), QStringLiteral("Hotel"), "2026-03-05T09:30",
                                     "2026-03-05T10:30");
    CalendarEvent otherNotes = base;
    otherNotes.notes = QStringLiteral("room 12");
    CalendarEvent moved = base;
    moved.start = moved.start.addSecs(60);
    CalendarEvent lowerUid = base;
    lowerUid.uid = QStringLiteral("trip-1");
    CalendarEvent allDay = base;
    allDay.allDay = true;
    CalendarEvent allDayMoved = allDay;
    allDayMoved.start = allDay.start.addDays(3);
    allDayMoved.end = allDay.end.addDays(3);

    EXPECT_EQ(key(base), key(base));
    EXPECT_NE(key(base), key(otherNotes));
    EXPECT_NE(key(base), key(moved));
    EXPECT_EQ(key(allDay), key(allDayMoved));
    // UIDs differing only in letter case are different events, so their keys differ, and the
    // key is the store's (lower-case) key already.
    EXPECT_NE(key(base), key(lowerUid));
    EXPECT_EQ(key(base), key(base).toLower());
    // The machine's zone changing doesn't make the event new; the text the AI sees follows it.
    EXPECT_EQ(key(base, kRome), key(base, QTimeZone("America/New_York")));
    EXPECT_NE(CalendarMail::item(base, built, kRome)->mail.body,
              CalendarMail::item(base, built, QTimeZone("America/New_York"))->mail.body);
}

TEST(CalendarBookingReader, ReadsTwelveUnreadEventsAPassFromAVdirFolder)
{
    Vdir vdir;
    Pass pass;
    for (int i = 0; i < 30; ++i) {
        const QString start = QStringLiteral("202603%1T0900").arg(i / 3 + 10, 2, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("202603%1T0930").arg(i / 3 + 10, 2, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0'));
        vdir.add(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), title, start + u'0' + u'0', end + u'0' + u'0');
        pass.reading.bySubject.insert(title, {reading(QStringLiteral("booking"), QStringLiteral("sure"))});
    }
    auto reader = pass.reader(vdir.calendar());
    const QDateTime now = rome("2026-03-01T08:00");

    EXPECT_EQ(await(reader.readCalendar(now)), 12);
    ASSERT_EQ(pass.reading.batches.size(), 1);
    EXPECT_EQ(pass.reading.batches[0].size(), 12);
    EXPECT_EQ(pass.reading.batches[0].first().subject, QStringLiteral("Event 00"));
    EXPECT_EQ(pass.changed, 1);

    EXPECT_EQ(await(reader.readCalendar(now)), 12);
    ASSERT_EQ(pass.reading.batches.size(), 2);
    EXPECT_EQ(pass.reading.batches[1].first().subject, QStringLiteral("Event 12"));
    EXPECT_EQ(await(reader.readCalendar(now)), 6);
    // Everything read: no further AI turn.
    EXPECT_EQ(await(reader.readCalendar(now)), 0);
    EXPECT_EQ(pass.reading.batches.size(), 3);

    // Stored under the event's key, state read, with the readings.
    const auto item = CalendarMail::item(vdir.calendar()->events(now, now.addDays(60)).first(), now, kRome);
    ASSERT_TRUE(item);
    EXPECT_EQ(pass.store.state(item->key), ReadingStore::State::Read);
}

TEST(CalendarBookingReader, WhatStopsAPassAndWhatStaysUnread)
{
    Vdir vdir;
    vdir.add(QStringLiteral("a"), QStringLiteral("Train to Milan"), QStringLiteral("20260305T093000"),
             QStringLiteral("20260305T120000"));
    vdir.add(QStringLiteral("b"), QStringLiteral("Dentist"), QStringLiteral("20260306T093000"),
             QStringLiteral("20260306T100000"));
    const QDateTime now = rome("2026-03-01T08:00");

    {   // Understanding switched off: the AI is never asked.
        Pass pass;
        pass.enabled = false;
        auto reader = pass.reader(vdir.calendar());
        EXPECT_EQ(await(reader.readCalendar(now)), 0);
        EXPECT_TRUE(pass.reading.batches.isEmpty());
    }
    {   // No usable answer: nothing stored, the trips are not told, the events come back.
        Pass pass;
        pass.reading.answers = false;
        auto reader = pass.reader(vdir.calendar());
        EXPECT_EQ(await(reader.readCalendar(now)), 0);
        EXPECT_EQ(pass.changed, 0);
        EXPECT_EQ(reader.unread(now).size(), 2);
    }
    {   // An answer with readings for one event only: the other stays unread.
        Pass pass;
        pass.reading.bySubject.insert(QStringLiteral("Train to Milan"), {reading(QStringLiteral("booking"))});
        auto reader = pass.reader(vdir.calendar());
        EXPECT_EQ(await(reader.readCalendar(now)), 1);
        const auto left = reader.unread(now);
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first().mail.subject, QStringLiteral("Dentist"));
    }
    {   // No calendar folder: no access, nothing read.
        Pass pass;
        auto reader = pass.reader(std::make_shared<VdirCalendar>(QStringList{QStringLiteral("/nonexistent/cal")}, kRome));
        EXPECT_EQ(await(reader.readCalendar(now)), 0);
        EXPECT_TRUE(pass.reading.batches.isEmpty());
    }
}

TEST(CalendarBookingReader, WindowEdges)
{
    Vdir vdir;
    const QDateTime now = rome("2026-03-10T12:00");
    // Ended 13 hours before the pass, ended 11 hours before it, starts 59 and 61 days after it.
    vdir.add(QStringLiteral("old"), QStringLiteral("Ended 13h ago"), QStringLiteral("20260309T210000"),
             QStringLiteral("20260309T225900"));
    vdir.add(QStringLiteral("recent"), QStringLiteral("Ended 11h ago"), QStringLiteral("20260310T000000"),
             QStringLiteral("20260310T010000"));
    vdir.add(QStringLiteral("near"), QStringLiteral("In 59 days"), QStringLiteral("20260508T120000"),
             QStringLiteral("20260508T130000"));
    vdir.add(QStringLiteral("far"), QStringLiteral("In 61 days"), QStringLiteral("20260510T130000"),
             QStringLiteral("20260510T140000"));
    Pass pass;
    auto reader = pass.reader(vdir.calendar());
    QStringList subjects;
    for (const auto &item : reader.unread(now))
        subjects << item.mail.subject;
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Ended 11h ago"), QStringLiteral("In 59 days")}));
}

TEST(CalendarBookingReader, AnEventKhalMakesIsReadAndAChangedOneReadAgain)
{
    Vdir vdir;
    if (!vdir.khal({QStringLiteral("new"), QStringLiteral("2026-03-05"), QStringLiteral("09:30"),
                    QStringLiteral("11:00"), QStringLiteral("Ferry to Capri"), QStringLiteral("::"),
                    QStringLiteral("Ticket 7781")}))
        GTEST_FAIL() << "khal is not installed";
    Pass pass;
    pass.reading.bySubject.insert(QStringLiteral("Ferry to Capri"), {reading(QStringLiteral("booking"))});
    auto reader = pass.reader(vdir.calendar());
    const QDateTime now = rome("2026-03-01T08:00");
    EXPECT_EQ(await(reader.readCalendar(now)), 1);
    ASSERT_EQ(pass.reading.batches.size(), 1);
    EXPECT_EQ(pass.reading.batches[0][0].body,
              QStringLiteral("Ferry to Capri\nTicket 7781\nStarts 2026-03-05T09:30\nEnds 2026-03-05T11:00"));
    EXPECT_TRUE(reader.unread(now).isEmpty());

    // The user moves it by rewriting its file as khal's editor would: its text changed, so it is new.
    const QStringList files = QDir(vdir.folder()).entryList({QStringLiteral("*.ics")});
    ASSERT_EQ(files.size(), 1);
    QFile file(vdir.folder() + u'/' + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("T093000", "T094500");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    ASSERT_EQ(reader.unread(now).size(), 1);
}

TEST(CalendarBookingReader, ARepeatingEventIsReadOnceForTheWholeSeries)
{
    Vdir vdir;
    Pass pass;
    vdir.add(QStringLiteral("weekly"), QStringLiteral("Train to Milan"), QStringLiteral("20260302T073000"),
             QStringLiteral("20260302T090000"), {}, false, QStringLiteral("FREQ=WEEKLY;COUNT=20"));
    vdir.add(QStringLiteral("once"), QStringLiteral("Dentist"), QStringLiteral("20260304T100000"),
             QStringLiteral("20260304T103000"));
    pass.reading.bySubject.insert(QStringLiteral("Train to Milan"), {reading(QStringLiteral("booking"), QStringLiteral("sure"))});
    pass.reading.bySubject.insert(QStringLiteral("Dentist"), {reading(QStringLiteral("appointment"))});
    auto reader = pass.reader(vdir.calendar());
    QDateTime now = rome("2026-03-01T08:00");
    ASSERT_GT(vdir.calendar()->events(now, now.addDays(60)).size(), 5);

    EXPECT_EQ(await(reader.readCalendar(now)), 2);
    ASSERT_EQ(pass.reading.batches.size(), 1);
    QStringList subjects;
    for (const MailItem &item : pass.reading.batches[0])
        subjects << item.subject;
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Train to Milan"), QStringLiteral("Dentist")}));
    // The AI is told it repeats, with the times of the next one.
    EXPECT_TRUE(pass.reading.batches[0][0].body.contains(QStringLiteral("Repeats")));
    EXPECT_TRUE(pass.reading.batches[0][0].body.contains(QStringLiteral("Starts 2026-03-02T07:30")));

    // Nothing is new a pass later, nor once the first occurrences are past.
    EXPECT_EQ(await(reader.readCalendar(now)), 0);
    now = now.addDays(15);
    EXPECT_TRUE(reader.unread(now).isEmpty());
    EXPECT_EQ(await(reader.readCalendar(now)), 0);
    EXPECT_EQ(pass.reading.batches.size(), 1);

    // The series' booking is handed over once, with its next occurrence.
    const auto bookings = calendarBookings(*vdir.calendar(), pass.store, now, 30, kRome);
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_EQ(bookings[0].event.mail.subject, QStringLiteral("Train to Milan"));
    EXPECT_TRUE(bookings[0].event.mail.body.contains(QStringLiteral("Starts 2026-03-16T07:30")));
}

TEST(CalendarBookings, OnlyActionableBookingsOfReadEvents)
{
    Vdir vdir;
    vdir.add(QStringLiteral("a"), QStringLiteral("Flight"), QStringLiteral("20260305T093000"),
             QStringLiteral("20260305T120000"));
    vdir.add(QStringLiteral("b"), QStringLiteral("Hotel"), QStringLiteral("20260310"), QStringLiteral("20260312"), {},
             true);
    vdir.add(QStringLiteral("c"), QStringLiteral("Waiting"), QStringLiteral("20260307T093000"),
             QStringLiteral("20260307T100000"));
    vdir.add(QStringLiteral("d"), QStringLiteral("Broken"), QStringLiteral("20260308T093000"),
             QStringLiteral("20260308T100000"));
    const QDateTime now = rome("2026-03-01T08:00");
    QTemporaryDir data;
    ReadingStore store(data.filePath(QStringLiteral("understanding.sqlite")));
    const auto calendar = vdir.calendar();
    QHash<QString, CalendarMail::Item> items;
    for (const CalendarEvent &event : calendar->events(now.addSecs(-43200), now.addDays(30))) {
        auto item = CalendarMail::item(event, now, kRome);
        items.insert(event.title, *item);
        store.queue({{item->mail.header, std::nullopt}});
    }
    store.markRead({reading(QStringLiteral("booking"), QStringLiteral("unsure")),
                    reading(QStringLiteral("booking"), QStringLiteral("no")),
                    reading(QStringLiteral("bill")),
                    reading(QStringLiteral("booking"), std::nullopt, QStringLiteral("other"))},
                   items[QStringLiteral("Flight")].key, now);
    store.markRead({reading(QStringLiteral("booking"), QStringLiteral("sure"), QStringLiteral("me"))},
                   items[QStringLiteral("Hotel")].key, now);
    // "Waiting" stays queued (not read); "Broken" has findings that aren't readings.
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {store.path(), QStringLiteral("UPDATE mail SET state = 1, findings = "
                                                                              "'not json' WHERE key = '%1'")
                                                                   .arg(items[QStringLiteral("Broken")].key)});
        if (sqlite.waitForFinished(30000))
            EXPECT_EQ(sqlite.exitCode(), 0);
    }

    const auto bookings = calendarBookings(*calendar, store, now, 30, kRome);
    QStringList got;
    for (const auto &b : bookings)
        got << b.event.mail.subject + u'/' + b.reading.certainty.value_or(QStringLiteral("-"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("Flight/unsure"), QStringLiteral("Hotel/sure")}));
    struct Sink : CalendarTripSink {
        QStringList got;
        void addBooking(const CalendarBooking &booking, const QDateTime &) override { got << booking.event.key; }
    } sink;
    EXPECT_EQ(handOverCalendarBookings(*calendar, store, sink, now, 30, kRome), 2);
    EXPECT_EQ(sink.got, (QStringList{items[QStringLiteral("Flight")].key, items[QStringLiteral("Hotel")].key}));
    // Days bound the window.
    EXPECT_EQ(calendarBookings(*calendar, store, now, 5, kRome).size(), 1);
    EXPECT_TRUE(calendarBookings(VdirCalendar({QStringLiteral("/nonexistent")}, kRome), store, now, 30, kRome).isEmpty());
}
