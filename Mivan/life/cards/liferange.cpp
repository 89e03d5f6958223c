#include "life/cards/liferange.h"

namespace mivel {

const std::array<LifeRange, 4> &allLifeRanges()
{
    static const std::array<LifeRange, 4> ranges{LifeRange::Week, LifeRange::Month, LifeRange::Quarter, LifeRange::Year};
    return ranges;
}

QString lifeRangeRaw(LifeRange range)
{
    switch (range) {
    case LifeRange::Week:
        return QStringLiteral("week");
    case LifeRange::Month:
        return QStringLiteral("month");
    case LifeRange::Quarter:
        return QStringLiteral("quarter");
    case LifeRange::Year:
        return QStringLiteral("year");
    }
    return QStringLiteral("month");
}

std::optional<LifeRange> lifeRangeFromRaw(const QString &text)
{
    for (LifeRange range : allLifeRanges())
        if (lifeRangeRaw(range) == text)
            return range;
    return std::nullopt;
}

LifeWindow lifeWindow(LifeRange range, QDate today, Qt::DayOfWeek firstDay)
{
    if (!today.isValid())
        return {};
    switch (range) {
    case LifeRange::Week: {
        const int back = (today.dayOfWeek() - int(firstDay) + 7) % 7;
        const QDate start = today.addDays(-back);
        return {start, start.addDays(7), start.addDays(-7)};
    }
    case LifeRange::Month: {
        const QDate start(today.year(), today.month(), 1);
        return {start, start.addMonths(1), start.addMonths(-1)};
    }
    case LifeRange::Quarter: {
        const QDate month(today.year(), today.month(), 1);
        const QDate start = month.addMonths(-((today.month() - 1) % 3));
        return {start, start.addMonths(3), start.addMonths(-3)};
    }
    case LifeRange::Year: {
        const QDate start(today.year(), 1, 1);
        return {start, start.addMonths(12), start.addMonths(-12)};
    }
    }
    return {};
}

QString lifeRangeHeading(LifeRange range)
{
    return QStringLiteral("Spent this ") + lifeRangeRaw(range);
}

QString lifeRangePreviousLabel(LifeRange range, QDate today, const QLocale &locale)
{
    if (range == LifeRange::Month) {
        const QDate previous = lifeWindow(range, today, Qt::Monday).previousStart;
        if (previous.isValid())
            return locale.monthName(previous.month(), QLocale::LongFormat);
    }
    return QStringLiteral("last ") + lifeRangeRaw(range);
}

} // namespace mivel
