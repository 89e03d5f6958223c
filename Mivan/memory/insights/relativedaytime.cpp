#include "memory/insights/relativedaytime.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

namespace mivel {
namespace {

constexpr qint64 kSixDaysMs = 518400000;

QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// One month-and-day formatter per thread and locale: building one loads locale data.
icu::SimpleDateFormat *monthDayFormat(const QLocale &locale)
{
    thread_local QString cachedName;
    thread_local std::unique_ptr<icu::SimpleDateFormat> cached;
    const QString name = locale.bcp47Name();
    if (cached && cachedName == name)
        return cached.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(name.toStdString(), status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return nullptr;
    // Dates are given as midnight UTC of the day.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
    cached = std::move(format);
    cachedName = name;
    return cached.get();
}

} // namespace

QString monthDayText(QDate date, const QLocale &locale)
{
    if (icu::SimpleDateFormat *format = monthDayFormat(locale)) {
        const UDate moment = double(QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
        icu::UnicodeString text;
        format->format(moment, text);
        return toQString(text);
    }
    return locale.toString(date, QStringLiteral("MMM d"));
}

QString relativeDayTime(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == today)
        return time;
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    if (local.date() == today.addDays(1))
        return QStringLiteral("Tomorrow ") + time;
    if (std::llabs(date.msecsTo(now)) < kSixDaysMs)
        return locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return monthDayText(local.date(), locale);
}

} // namespace mivel
