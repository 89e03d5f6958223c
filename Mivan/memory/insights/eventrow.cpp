#include "memory/insights/eventrow.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace mivel {
namespace {

// "Tue, Mar 5" in the locale's words and order.
QString weekdayMonthDay(QDate date, const QLocale &locale)
{
    thread_local QString cachedName;
    thread_local std::unique_ptr<icu::SimpleDateFormat> cached;
    const QString name = locale.bcp47Name();
    if (!cached || cachedName != name) {
        cached.reset();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu::Locale::forLanguageTag(name.toStdString(), status);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            U_SUCCESS(status) ? icu::DateTimePatternGenerator::createInstance(icuLocale, status) : nullptr);
        if (generator && U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("EEEMMMd"), status);
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
            if (U_SUCCESS(status)) {
                format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
                cached = std::move(format);
                cachedName = name;
            }
        }
    }
    if (!cached)
        return locale.toString(date, QStringLiteral("ddd, MMM d"));
    icu::UnicodeString text;
    cached->format(double(QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

Card::ListCard::Row eventRow(const CalendarEvent &event, const LocalClock &clock)
{
    const QDateTime start = event.start.toTimeZone(clock.zone);
    const QDateTime end = event.end.toTimeZone(clock.zone);
    const QDate today = clock.current().toTimeZone(clock.zone).date();
    const QString day = start.date() == today ? QStringLiteral("Today") : weekdayMonthDay(start.date(), clock.locale);
    const QString time = event.allDay ? QStringLiteral("All day")
                                      : clock.locale.toString(start.time(), QLocale::ShortFormat) + QStringLiteral("–")
                                            + clock.locale.toString(end.time(), QLocale::ShortFormat);
    QStringList parts;
    for (const QString &part : {day, time, event.location})
        if (!part.isEmpty())
            parts << part;
    Card::ListCard::Row row;
    row.title = event.title.isEmpty() ? QStringLiteral("Untitled") : event.title;
    row.subtitle = parts.join(QStringLiteral(" · "));
    row.trailing = event.calendarTitle;
    row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("calendar"),
                                             event.calendarColour.value_or(QStringLiteral("#EF4444"))}};
    return row;
}

} // namespace mivel
