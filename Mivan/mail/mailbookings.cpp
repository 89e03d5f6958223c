#include "mail/mailbookings.h"

#include "mail/understanding/readingstore.h"

#include "app/log.h"

#include <QLocale>

#include <algorithm>

namespace mivel {

std::uint64_t fnv1a(std::uint64_t start, const QByteArray &bytes)
{
    std::uint64_t value = start;
    for (const char c : bytes) {
        value ^= static_cast<std::uint8_t>(c);
        value *= kFnvPrime;
    }
    return value;
}

QString base36(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (value == 0)
        return QStringLiteral("0");
    QString text;
    while (value != 0) {
        text.prepend(QLatin1Char(kDigits[value % 36]));
        value /= 36;
    }
    return text;
}

QString fnv1aKey(const QString &text)
{
    return base36(fnv1a(kFnvOffsetBasis, text.toUtf8()));
}

std::optional<QList<MailSense::Reading>> readingsFromFindings(const std::optional<QString> &findings)
{
    if (!findings)
        return std::nullopt;
    auto decoded = json::decode<QList<MailSense::Reading>>(findings->toUtf8(), json::Options{});
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

namespace CalendarMail {

namespace {

QString minuteText(const QDateTime &time, const QTimeZone &zone)
{
    return QLocale::c().toString(time.toTimeZone(zone), QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

// The lines of the event with times written by `time`.
QString lines(const CalendarEvent &event, const std::function<QString(const QDateTime &)> &time)
{
    QStringList out;
    if (!event.title.isEmpty())
        out << event.title;
    if (!event.location.isEmpty())
        out << event.location;
    if (!event.notes.isEmpty())
        out << event.notes;
    if (!event.allDay && event.start.isValid())
        out << QStringLiteral("Starts ") + time(event.start);
    if (!event.allDay && event.end.isValid())
        out << QStringLiteral("Ends ") + time(event.end);
    return out.join(u'\n');
}

} // namespace

QString eventText(const CalendarEvent &event, const QTimeZone &zone)
{
    return lines(event, [&](const QDateTime &t) { return minuteText(t, zone); });
}

std::optional<Item> item(const CalendarEvent &event, const QDateTime &built, const QTimeZone &zone, int occurrences)
{
    if (event.uid.isEmpty() || !event.start.isValid())
        return std::nullopt;
    const bool series = occurrences > 1;
    QString text = eventText(event, zone);
    if (series)
        text += QStringLiteral("\nRepeats: %1 times in the coming weeks; these are the times of the next one").arg(occurrences);
    // The key's text: the same lines with UTC times, so that it doesn't depend on the zone; a
    // series' without the times of one occurrence.
    QString keyed;
    if (series) {
        CalendarEvent timeless = event;
        timeless.allDay = true;
        keyed = lines(timeless, [](const QDateTime &) { return QString(); }) + QStringLiteral("\nRepeats");
    } else {
        keyed = lines(event, [](const QDateTime &t) { return minuteText(t, QTimeZone::utc()) + u'Z'; });
    }
    const QString key = QStringLiteral("cal:") + QString::fromLatin1(event.uid.toUtf8().toHex()) + u':' + fnv1aKey(keyed);

    Item made;
    made.key = key;
    made.mail.header.ref = MailHeader::Local{0, 0};
    made.mail.header.messageID = key;
    made.mail.header.subject = event.title;
    made.mail.header.sender = QString::fromLatin1(kSender);
    made.mail.header.received = built;
    made.mail.subject = event.title;
    made.mail.body = text;
    return made;
}

bool actionable(const MailSense::Reading &reading)
{
    return reading.certainty != QStringLiteral("no") && reading.owner != QStringLiteral("other");
}

} // namespace CalendarMail

namespace {

// The window's events in a stable order: by start, then UID.
QList<CalendarEvent> windowEvents(const EventSource &calendar, const QDateTime &from, const QDateTime &to)
{
    QList<CalendarEvent> events = calendar.events(from, to);
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.uid < b.uid;
    });
    return events;
}

// The items of the events from 12 hours before `now` to `to`, a series once (its next
// occurrence), in the window's order. Whether an event repeats is counted in the reader's window
// (12 hours back to 60 days ahead) whatever `to`, so that its key is the reader's.
QList<CalendarMail::Item> windowItems(const EventSource &calendar, const QDateTime &now, const QDateTime &to,
                                      const QTimeZone &zone)
{
    const QDateTime from = now.addSecs(-CalendarMail::kBeforeSeconds);
    const QDateTime ahead = now.addSecs(CalendarMail::kAheadSeconds);
    QHash<QString, int> occurrences;
    for (const CalendarEvent &event : calendar.events(from, ahead))
        if (!event.uid.isEmpty())
            ++occurrences[event.uid];
    const QList<CalendarEvent> events = windowEvents(calendar, from, to);
    QList<CalendarMail::Item> items;
    QSet<QString> seen;
    QSet<QString> seenSeries;
    for (const CalendarEvent &event : events) {
        const int count = occurrences.value(event.uid, 1);
        if (count > 1 && seenSeries.contains(event.uid))
            continue;
        auto made = CalendarMail::item(event, now, zone, count);
        if (!made || seen.contains(made->key))
            continue;
        if (count > 1)
            seenSeries.insert(event.uid);
        seen.insert(made->key);
        items << std::move(*made);
    }
    return items;
}

} // namespace

CalendarBookingReader::CalendarBookingReader(Parts parts)
    : m_parts(std::move(parts))
{
}

QList<CalendarMail::Item> CalendarBookingReader::unread(const QDateTime &now) const
{
    QList<CalendarMail::Item> items;
    if (!m_parts.calendar || !m_parts.store || m_parts.calendar->access() != EventSource::Access::Full)
        return items;
    const QList<CalendarMail::Item> all =
        windowItems(*m_parts.calendar, now, now.addSecs(CalendarMail::kAheadSeconds), m_parts.zone);
    for (const CalendarMail::Item &made : all)
        if (!readingsFromFindings(m_parts.store->findings(made.key)))
            items << made;
    return items;
}

QCoro::Task<int> CalendarBookingReader::readCalendar(QDateTime now)
{
    if (!m_parts.enabled || !m_parts.enabled() || !m_parts.readBatch)
        co_return 0;
    QList<CalendarMail::Item> items = unread(now);
    if (items.size() > CalendarMail::kPerPass)
        items.resize(CalendarMail::kPerPass);
    if (items.isEmpty())
        co_return 0;
    QList<MailItem> mails;
    for (const auto &item : std::as_const(items))
        mails << item.mail;
    const auto answer = co_await m_parts.readBatch(mails, now);
    if (!answer)
        co_return 0;
    int stored = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto found = answer->constFind(int(i + 1));
        if (found == answer->constEnd())
            continue;
        const auto &item = items.at(i);
        m_parts.store->queue({{item.mail.header, std::nullopt}});
        m_parts.store->markRead(*found, item.key, now);
        ++stored;
    }
    // The answer was read: the trips gathered from the calendar are gathered again next time.
    if (m_parts.bookingsChanged)
        m_parts.bookingsChanged();
    co_return stored;
}

QList<CalendarBooking> calendarBookings(const EventSource &calendar, ReadingStore &store, const QDateTime &now,
                                        int days, const QTimeZone &zone)
{
    QList<CalendarBooking> bookings;
    if (calendar.access() != EventSource::Access::Full || days < 0)
        return bookings;
    const QList<CalendarMail::Item> items = windowItems(calendar, now, now.addSecs(qint64(days) * 86400), zone);
    for (const CalendarMail::Item &made : items) {
        const auto readings = readingsFromFindings(store.findings(made.key));
        if (!readings)
            continue;
        for (const MailSense::Reading &reading : *readings)
            if (reading.kind == QStringLiteral("booking") && CalendarMail::actionable(reading))
                bookings << CalendarBooking{made, reading};
    }
    return bookings;
}

int handOverCalendarBookings(const EventSource &calendar, ReadingStore &store, CalendarTripSink &sink,
                             const QDateTime &now, int days, const QTimeZone &zone)
{
    const auto bookings = calendarBookings(calendar, store, now, days, zone);
    for (const CalendarBooking &booking : bookings)
        sink.addBooking(booking, now);
    return int(bookings.size());
}

} // namespace mivel
