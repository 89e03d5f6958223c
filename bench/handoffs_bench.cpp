// The mail hand-offs' recurring work: the calendar pass's check of which events are read yet
// (600 events of a vdir folder over 60 days, all read, so the pass ends without an AI turn —
// what every minute's pass costs once the calendar is read), and one loose-end pass over 2,000
// waiting mails of the last 14 days (local mail, the replied check answering at once).

#include "mail/looseends.h"
#include "mail/mailbookings.h"

#include "app/vdircalendar.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 1), QTime(8, 0), kRome);

struct ReadCalendar {
    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    std::shared_ptr<VdirCalendar> calendar;
    ReadCalendar()
    {
        const QString folder = dir.filePath(QStringLiteral("cal/personal"));
        QDir().mkpath(folder);
        for (int i = 0; i < 600; ++i) {
            const QDateTime start = kNow.addSecs(3600 + qint64(i) * 8600);
            const QString s = start.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            const QString e = start.addSecs(3600).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            QFile file(folder + QStringLiteral("/e%1.ics").arg(i));
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:e%1\r\n"
                                      "DTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\nDTEND:%3\r\nSUMMARY:Event %1\r\n"
                                      "LOCATION:Room %1\r\nDESCRIPTION:Notes of event %1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                           .arg(i)
                           .arg(s, e)
                           .toUtf8());
        }
        calendar = std::make_shared<VdirCalendar>(QStringList{folder}, kRome);
        store = std::make_unique<ReadingStore>(dir.filePath(QStringLiteral("understanding.sqlite")));
        MailSense::Reading booking;
        booking.kind = QStringLiteral("booking");
        booking.summary = QStringLiteral("a booking");
        booking.read = kNow;
        for (const CalendarEvent &event : calendar->events(kNow.addSecs(-43200), kNow.addDays(60))) {
            const auto item = CalendarMail::item(event, kNow, kRome);
            store->queue({{item->mail.header, std::nullopt}});
            store->markRead({booking}, item->key, kNow);
        }
    }
};

void BM_CalendarPassAllRead(benchmark::State &state)
{
    static ReadCalendar fixture;
    CalendarBookingReader::Parts parts;
    parts.store = fixture.store.get();
    parts.calendar = fixture.calendar;
    parts.zone = kRome;
    CalendarBookingReader reader(std::move(parts));
    for (auto _ : state) {
        const auto unread = reader.unread(kNow);
        if (!unread.isEmpty())
            state.SkipWithError("events left unread");
        benchmark::DoNotOptimize(unread);
    }
    state.counters["events"] = 600;
}
BENCHMARK(BM_CalendarPassAllRead)->Unit(benchmark::kMillisecond);

struct Waiting {
    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    std::unique_ptr<LooseEndStore> ends;
    Waiting()
    {
        store = std::make_unique<ReadingStore>(dir.filePath(QStringLiteral("understanding.sqlite")));
        ends = std::make_unique<LooseEndStore>(dir.path());
        MailSense::Reading waiting;
        waiting.kind = QStringLiteral("waiting");
        waiting.summary = QStringLiteral("asks");
        waiting.ask = QStringLiteral("Can you confirm Friday?");
        waiting.certainty = QStringLiteral("sure");
        waiting.read = kNow;
        const ReadingStore::Place inbox{QStringLiteral("Work"), QStringLiteral("INBOX"), false, {}};
        for (int i = 0; i < 2000; ++i) {
            MailHeader h;
            h.ref = MailHeader::Local{i + 1, 1};
            h.messageID = QStringLiteral("<w%1@people.example>").arg(i);
            h.subject = QStringLiteral("Re: Friday %1").arg(i);
            h.sender = QStringLiteral("Ana Lima <ana%1@people.example>").arg(i);
            h.received = kNow.addSecs(-172800 - qint64(i) * 500);
            store->queue({{h, inbox}});
            store->markRead({waiting}, h.messageKey(), kNow);
        }
    }
};

void BM_LooseEndPass(benchmark::State &state)
{
    static Waiting fixture;
    LooseEndFinder::Parts parts;
    parts.store = fixture.store.get();
    parts.looseEnds = fixture.ends.get();
    parts.wasRepliedTo = [](qint64 id) -> QCoro::Task<bool> { co_return id % 3 == 0; };
    LooseEndFinder finder(std::move(parts));
    for (auto _ : state) {
        const auto ends = QCoro::waitFor(finder.looseEndsFromMail(kNow));
        benchmark::DoNotOptimize(ends);
    }
    state.counters["mails"] = 2000;
}
BENCHMARK(BM_LooseEndPass)->Unit(benchmark::kMillisecond);

} // namespace
