#include "app/relativedate.h"

#include "app/clocktext.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>

namespace mivel {

namespace {

// The largest unit in which `to` differs from `from`, counted as the calendar does: whole
// years first, then months, weeks, days, and hours, minutes and seconds of what is left.
std::pair<URelativeDateTimeUnit, qint64> largestDifference(QDateTime from, QDateTime to)
{
    const int sign = to < from ? -1 : 1;
    if (sign < 0)
        std::swap(from, to);

    qint64 years = to.date().year() - from.date().year();
    if (years > 0 && from.addYears(int(years)) > to)
        --years;
    if (years != 0)
        return {UDAT_REL_UNIT_YEAR, sign * years};

    qint64 months = (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    if (months > 0 && from.addMonths(int(months)) > to)
        --months;
    if (months != 0)
        return {UDAT_REL_UNIT_MONTH, sign * months};

    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to)
        --days;
    if (days >= 7)
        return {UDAT_REL_UNIT_WEEK, sign * (days / 7)};
    if (days != 0)
        return {UDAT_REL_UNIT_DAY, sign * days};

    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return {UDAT_REL_UNIT_HOUR, sign * (seconds / 3600)};
    if (seconds >= 60)
        return {UDAT_REL_UNIT_MINUTE, sign * (seconds / 60)};
    return {UDAT_REL_UNIT_SECOND, sign * seconds};
}

// One formatter per thread and locale: building one loads locale data.
const icu::RelativeDateTimeFormatter *formatterFor(const QLocale &locale)
{
    thread_local QString cachedName;
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> cached;
    const QString name = locale.bcp47Name();
    if (cached && cachedName == name)
        return cached.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(name.toStdString(), status);
    if (U_FAILURE(status))
        return nullptr;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_LONG,
                                                                      UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    cached = std::move(formatter);
    cachedName = name;
    return cached.get();
}

QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

std::optional<QString> relativeDateText(const std::optional<QDateTime> &date, const QDateTime &reference,
                                        const QLocale &locale)
{
    // An invalid date is no date.
    if (!date || !date->isValid() || !reference.isValid())
        return std::nullopt;
    const auto [unit, amount] = largestDifference(reference.toLocalTime(), date->toLocalTime());
    if (const auto *formatter = formatterFor(locale)) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text;
        formatter->format(double(amount), unit, text, status);
        if (U_SUCCESS(status))
            return toQString(text);
    }
    return QString();
}

QString shortDateMinutesTime(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') + clockText(moment.time(), locale);
}

} // namespace mivel
