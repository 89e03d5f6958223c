// Trips: TripGathering::upcoming as every view, brief and the trips tool ask it, over 2,000
// calendar events with a booking reading each (turned into trips through the mail readings'
// path, as the calendar source does on every gathering) and 500 trips read from mail. A cache
// hit is the common case (under 1 ms); a cold gathering runs on a worker thread (under 50 ms).

#include "mail/mailbookings.h"
#include "trips/tripsmail.h"
#include "trips/tripstore.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
const char *const kCodes[] = {"FRA", "JFK", "FCO", "MXP", "CDG", "LHR", "MAD", "BCN", "IST", "DXB", "NRT", "SIN"};

QList<CalendarBooking> bookings(int count)
{
    QList<CalendarBooking> list;
    for (int i = 0; i < count; ++i) {
        CalendarBooking b;
        b.event.key = QStringLiteral("cal:%1").arg(i);
        b.event.mail.header.sender = QStringLiteral("their own calendar");
        b.event.mail.subject = QStringLiteral("Flight %1").arg(i);
        b.reading.kind = QStringLiteral("booking");
        b.reading.summary = QStringLiteral("Flight");
        MailSense::Leg leg;
        leg.mode = QStringLiteral("flight");
        leg.number = QStringLiteral("LH %1").arg(1000 + i);
        leg.fromCode = QString::fromLatin1(kCodes[i % 12]);
        leg.toCode = QString::fromLatin1(kCodes[(i + 5) % 12]);
        const QDateTime departs = kNow.addSecs(qint64(i) * 2400); // one every 40 minutes: 55 days
        leg.departs = departs.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
        leg.arrives = departs.addSecs(7200).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
        b.reading.legs = QList<MailSense::Leg>{leg};
        list << b;
    }
    return list;
}

QList<Trip> mailTrips(int count)
{
    QList<Trip> list;
    for (int i = 0; i < count; ++i) {
        Trip t;
        t.number = i % 4 == 0 ? QStringLiteral("LH%1").arg(1000 + i * 4) : QStringLiteral("AZ %1").arg(i);
        t.from.code = QString::fromLatin1(kCodes[i % 12]);
        t.to.code = QString::fromLatin1(kCodes[(i + 3) % 12]);
        t.departs = kNow.addSecs(qint64(i) * 4 * 2400 + 600);
        t.source = QStringLiteral("Mail · Booking %1").arg(i);
        t.score = 0.8;
        list << t;
    }
    return list;
}

struct Sources {
    QList<CalendarBooking> calendar = bookings(2000);
    TripStore mail{std::nullopt};
    std::unique_ptr<TripGathering> gathering;
    Sources()
    {
        mail.store.setValue(mailTrips(500));
        TripGathering::Sources s;
        s.calendar = [this](const QDateTime &now, int) { return calendarTrips(calendar, now, QTimeZone::utc()); };
        s.mail = &mail;
        s.log = false;
        gathering = std::make_unique<TripGathering>(std::move(s));
    }
};

void BM_UpcomingCold(benchmark::State &state)
{
    Sources sources;
    for (auto _ : state)
        benchmark::DoNotOptimize(sources.gathering->upcomingHere(kNow, 60, true));
    state.counters["trips"] = double(sources.gathering->upcomingHere(kNow, 60, false).size());
}
BENCHMARK(BM_UpcomingCold)->Unit(benchmark::kMillisecond);

void BM_UpcomingCacheHit(benchmark::State &state)
{
    Sources sources;
    (void)sources.gathering->upcomingHere(kNow, 60, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(sources.gathering->upcomingHere(kNow.addSecs(30), 60, false));
}
BENCHMARK(BM_UpcomingCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace
