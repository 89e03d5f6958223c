#include "life/weekbrief/weekbriefview.h"

#include "app/skeletondate.h"

#include <QVariantList>

namespace mivel {

namespace {

QString dayMonth(const QDate &day, const QLocale &locale)
{
    return formattedDay(day, DayForm::DayLongMonth, locale);
}

} // namespace

QString weekBriefRange(const QDateTime &start, const QLocale &locale)
{
    const QDate first = start.toLocalTime().date();
    const QDate last = start.addSecs(WeekBrief::kWindowSeconds).addMSecs(-1).toLocalTime().date();
    return dayMonth(first, locale) + QStringLiteral(" \u2013 ") + dayMonth(last, locale);
}

QVariantMap weekBriefViewData(const WeekBrief &brief, const QLocale &locale)
{
    const std::pair<const char *, const QList<WeekBrief::Item> *> parts[] = {
        {"Travel", &brief.trips},         {"To pay", &brief.money},  {"Parcels and returns", &brief.parcels},
        {"Renewals and upkeep", &brief.home}, {"Health", &brief.health}, {"Waiting for you", &brief.waiting}};
    QVariantList sections;
    for (const auto &[title, list] : parts) {
        if (list->isEmpty())
            continue;
        QList<WeekBrief::Item> sorted = *list;
        WeekBrief::sortByDate(sorted);
        QVariantList items;
        for (const WeekBrief::Item &item : sorted)
            items << QVariantMap{{QStringLiteral("id"), item.id},
                                 {QStringLiteral("symbol"), item.symbol},
                                 {QStringLiteral("title"), item.title},
                                 {QStringLiteral("detail"), item.detail}};
        sections << QVariantMap{{QStringLiteral("title"), QString::fromLatin1(title)}, {QStringLiteral("items"), items}};
    }
    return {{QStringLiteral("range"), brief.start.isValid() ? weekBriefRange(brief.start, locale) : QString()},
            {QStringLiteral("quiet"), brief.isEmpty()},
            {QStringLiteral("sections"), sections},
            {QStringLiteral("spending"), brief.spending.value_or(QString())},
            {QStringLiteral("workouts"), brief.workouts.value_or(QString())}};
}

} // namespace mivel
