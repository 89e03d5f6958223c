#include "app/skeletondate.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QDateTime>
#include <QHash>

#include <memory>

namespace mivel {
namespace {

// Formatters kept per thread: a handful of locales and skeletons are ever asked for.
constexpr qsizetype kKept = 32;

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const QString &tag, const char *skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale place = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(place, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, place, status);
    if (U_FAILURE(status))
        return nullptr;
    // The wall time is handed over as UTC, so ICU's own default zone plays no part.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
    return format;
}

} // namespace

std::optional<QString> skeletonText(QDate date, QTime time, const char *skeleton, const QLocale &locale)
{
    if (!date.isValid())
        return std::nullopt;
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> kept;
    const QString tag = locale.bcp47Name();
    const QString key = tag + QLatin1Char('|') + QLatin1String(skeleton);
    auto found = kept.constFind(key);
    std::shared_ptr<icu::SimpleDateFormat> format;
    if (found != kept.constEnd()) {
        format = *found;
    } else {
        format = makeFormat(tag, skeleton);
        if (kept.size() >= kKept)
            kept.clear();
        kept.insert(key, format);
    }
    if (!format)
        return std::nullopt;
    const QDateTime wall(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
    icu::UnicodeString text;
    format->format(UDate(double(wall.toMSecsSinceEpoch())), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString dayClockText(QDate day, QTime time, const char *daySkeleton, const QLocale &locale, HourCycle hours)
{
    if (!day.isValid())
        return {};
    const QTime minute = time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
    const QByteArray skeleton = QByteArray(daySkeleton) + clockSkeleton(locale, hours);
    if (const std::optional<QString> text = skeletonText(day, minute, skeleton.constData(), locale))
        return *text;
    return locale.toString(day, QLocale::ShortFormat) + QLatin1Char(' ') + clockText(minute, locale, hours);
}

QString weekdayDayText(QDate day, const QLocale &locale)
{
    if (!day.isValid())
        return {};
    return skeletonText(day, QTime(12, 0), "EEEEMMMMd", locale).value_or(locale.toString(day, QStringLiteral("dddd, d MMMM")));
}

QString mediumDayText(QDate day, const QLocale &locale)
{
    if (!day.isValid())
        return {};
    thread_local QHash<QString, std::shared_ptr<icu::DateFormat>> kept;
    const QString tag = locale.bcp47Name();
    auto found = kept.constFind(tag);
    std::shared_ptr<icu::DateFormat> format;
    if (found != kept.constEnd()) {
        format = *found;
    } else {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale place = icu::Locale::forLanguageTag(tag.toStdString(), status);
        if (U_SUCCESS(status)) {
            format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, place));
            if (format)
                format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
        }
        if (kept.size() >= kKept)
            kept.clear();
        kept.insert(tag, format);
    }
    if (!format)
        return locale.toString(day, QLocale::ShortFormat);
    icu::UnicodeString text;
    format->format(UDate(double(QDateTime(day, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString formattedDay(QDate day, DayForm form, const QLocale &locale)
{
    if (!day.isValid())
        return {};
    struct Form {
        const char *skeleton;
        const char *fallback;
    };
    const Form f = [form]() -> Form {
        switch (form) {
        case DayForm::DayMonth:
            return {"MMMd", "d MMM"};
        case DayForm::DayLongMonth:
            return {"MMMMd", "d MMMM"};
        case DayForm::WeekdayDayMonth:
            return {"EEEMMMd", "ddd d MMM"};
        case DayForm::LongWeekdayDayMonth:
            return {"EEEEMMMd", "dddd d MMM"};
        case DayForm::DayMonthYear:
            return {"yMMMd", "d MMM yyyy"};
        case DayForm::DayLongMonthYear:
            return {"yMMMMd", "d MMMM yyyy"};
        case DayForm::MonthYear:
            return {"yMMM", "MMM yyyy"};
        case DayForm::ShortMonthYear:
            return {"yyMMM", "MMM yy"};
        case DayForm::Weekday:
            return {"EEE", "ddd"};
        }
        return {"yMMMd", "d MMM yyyy"};
    }();
    return skeletonText(day, QTime(12, 0), f.skeleton, locale).value_or(locale.toString(day, QString::fromLatin1(f.fallback)));
}

} // namespace mivel
