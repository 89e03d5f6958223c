#include "healthui/bodyhabits.h"

#include "app/skeletondate.h"
#include "healthcoach/supplementlinks.h"
#include "healthstore/healthinsights.h"
#include "healthstore/labcatalog.h"
#include "money/statements.h"
#include "ui/glasscharts.h"

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

constexpr double kSecondsPerWeek = 604800;
constexpr auto kGreen = "#30D158";
constexpr auto kOrange = "#FF9F0A";
constexpr auto kRed = "#FF453A";

bool sameDay(const QDateTime &a, const QDateTime &b, const QTimeZone &zone)
{
    return a.isValid() && b.isValid() && a.toTimeZone(zone).date() == b.toTimeZone(zone).date();
}

// Spaces and tabs off both ends (nothing else).
QString trimmedOfSpaces(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString dayMonth(const QDateTime &when, const QTimeZone &zone, const QLocale &locale, const char *skeleton,
                 const QString &fallback)
{
    const QDate day = when.toTimeZone(zone).date();
    return skeletonText(day, QTime(), skeleton, locale).value_or(locale.toString(day, fallback));
}

QString kg(double value)
{
    return QString::asprintf("%.1f", value);
}

} // namespace

// ---- quick log

QuickLogDay quickLogDay(const QList<HealthLog> &caffeineLogs, const QList<HealthLog> &moodLogs,
                        const QList<DailyMetric> &caffeine, const QList<DailyMetric> &water, const QDateTime &now,
                        const QTimeZone &zone)
{
    QuickLogDay day;
    double logged = 0;
    for (const HealthLog &log : caffeineLogs)
        if (std::isfinite(log.value) && sameDay(log.date, now, zone))
            logged += log.value;
    day.caffeine = logged;
    // Apple Health's own caffeine of today is added to the hand logs; the store's total made
    // from those logs ("Mivel") never is. On a day with both the store's value is their sum
    // ("Several"): the hand logs' part comes off it.
    for (auto it = caffeine.crbegin(); it != caffeine.crend(); ++it)
        if (std::isfinite(it->value) && sameDay(it->day, now, zone)) {
            if (it->source == QLatin1String(kAppleHealth))
                day.caffeine += it->value;
            else if (it->source == QLatin1String(kSeveral))
                day.caffeine += std::max(0.0, it->value - logged);
            else if (it->source != QLatin1String(kMivel))
                continue;
            break;
        }
    for (auto it = water.crbegin(); it != water.crend(); ++it)
        if (std::isfinite(it->value) && sameDay(it->day, now, zone)) {
            day.water = it->value;
            break;
        }
    std::optional<QDateTime> latest;
    for (const HealthLog &log : moodLogs)
        if (std::isfinite(log.value) && sameDay(log.date, now, zone) && (!latest || log.date >= *latest)) {
            latest = log.date;
            day.mood = int(std::trunc(log.value));
        }
    return day;
}

QString caffeineText(double mg)
{
    return QString::number(static_cast<long long>(std::trunc(std::isfinite(mg) ? mg : 0))) + QStringLiteral(" mg");
}

QString waterText(double ml)
{
    if (!std::isfinite(ml))
        ml = 0;
    if (ml >= 1000)
        return QString::asprintf("%.1f L", ml / 1000);
    return QString::number(static_cast<long long>(std::trunc(ml))) + QStringLiteral(" ml");
}

std::optional<QString> lateCaffeineTip(const QList<LifeFinding> &sure, const QDateTime &now, const QTimeZone &zone)
{
    if (now.toTimeZone(zone).time().hour() < kLateCaffeineTipHour)
        return std::nullopt;
    for (const LifeFinding &finding : sure)
        if (finding.driver == DayFeature::LateCaffeine && finding.tier == Confidence::High)
            return finding.title;
    return std::nullopt;
}

// ---- weight

QList<WeightPoint> weightAverages(const QList<DailyMetric> &series)
{
    QList<DailyMetric> kept;
    for (const DailyMetric &m : series)
        if (std::isfinite(m.value) && m.day.isValid())
            kept << m;
    std::stable_sort(kept.begin(), kept.end(), [](const DailyMetric &a, const DailyMetric &b) { return a.day < b.day; });
    QList<WeightPoint> averages;
    averages.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const qsizetype from = std::max<qsizetype>(0, i - 6);
        double sum = 0;
        for (qsizetype j = from; j <= i; ++j)
            sum += kept[j].value;
        averages << WeightPoint{kept[i].day, sum / double(i - from + 1)};
    }
    return averages;
}

QVariantMap weightCard(const QList<WeightPoint> &averages, const std::optional<DailyMetric> &bodyFat,
                       const std::optional<WeightGoal> &goal, const QDateTime &now, const QTimeZone &zone,
                       const QLocale &locale)
{
    if (averages.isEmpty())
        return {};
    const double latest = averages.last().value;
    QVariantMap card{{QStringLiteral("latest"), kg(latest)},
                     {QStringLiteral("current"), latest},
                     {QStringLiteral("button"), goal ? QStringLiteral("Change goal") : QStringLiteral("Set a goal")}};
    const QDateTime monthAgo = now.addSecs(-kWeightMonthSeconds);
    const auto monthStart = std::find_if(averages.cbegin(), averages.cend(), [&](const WeightPoint &p) { return p.day >= monthAgo; });
    if (monthStart != averages.cend()) {
        const double change = latest - monthStart->value;
        card.insert(QStringLiteral("change"), (change < 0 ? QStringLiteral("\u25BC ") : QStringLiteral("\u25B2 "))
                                                  + kg(std::abs(change)) + QStringLiteral(" kg this month"));
        QString colour;
        if (goal)
            colour = QLatin1String((change < 0) == (goal->from > goal->target) ? kGreen : kOrange);
        card.insert(QStringLiteral("changeColour"), colour);
    }
    if (bodyFat && std::isfinite(bodyFat->value))
        card.insert(QStringLiteral("bodyFat"), kg(bodyFat->value) + QStringLiteral("% body fat"));
    if (goal) {
        QVariantMap block{{QStringLiteral("line"), QStringLiteral("Goal ") + kg(goal->target) + QStringLiteral(" kg by ")
                                                       + dayMonth(goal->by, zone, locale, "dMMM", QStringLiteral("d MMM"))}};
        const double weeksLeft = double(now.secsTo(goal->by)) / kSecondsPerWeek;
        if (weeksLeft > 0.5)
            block.insert(QStringLiteral("toGo"),
                         QString::asprintf("%.2f", std::abs(goal->target - latest) / weeksLeft) + QStringLiteral(" kg a week to go"));
        double progress = 1;
        if (goal->from != goal->target)
            progress = std::clamp((goal->from - latest) / (goal->from - goal->target), 0.0, 1.0);
        block.insert(QStringLiteral("progress"), progress);
        card.insert(QStringLiteral("goal"), block);
    }
    return card;
}

double goalEditorTarget(const std::optional<WeightGoal> &goal, double current)
{
    return std::round(goal ? goal->target : current - 3);
}

GoalPace goalEditorPace(double target, double current, const QDateTime &by, const QDateTime &now)
{
    const double weeks = std::max(double(now.secsTo(by)) / kSecondsPerWeek, 1.0);
    const double pace = std::abs(target - current) / weeks;
    if (pace > 1.0)
        return {QStringLiteral("That's ") + QString::asprintf("%.1f", pace)
                    + QStringLiteral(" kg a week \u2014 more than half a kilo a week is hard to keep. A later date is kinder."),
                true};
    return {QString::asprintf("%.2f", pace) + QStringLiteral(" kg a week \u2014 a steady pace."), false};
}

std::pair<double, double> WeightChart::domain() const
{
    double low = INFINITY;
    double high = -INFINITY;
    for (const WeightPoint &p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    if (goal && std::isfinite(*goal)) {
        low = std::min(low, *goal);
        high = std::max(high, *goal);
    }
    if (!std::isfinite(low) || !std::isfinite(high))
        return {0, 1};
    const double room = std::max((high - low) * 0.1, 0.5);
    return {low - room, high + room};
}

double WeightChart::xOf(double width, int index) const
{
    if (index < 0 || index >= points.size())
        return std::nan("");
    const qint64 span = points.first().day.secsTo(points.last().day);
    if (span <= 0)
        return width / 2;
    return width * double(points.first().day.secsTo(points[index].day)) / double(span);
}

double WeightChart::yOf(double height, int index) const
{
    if (index < 0 || index >= points.size())
        return std::nan("");
    const auto [low, high] = domain();
    return height * (high - points[index].value) / (high - low);
}

QString WeightChart::path(double width, double height) const
{
    if (points.size() < 2 || !(width > 0) || !(height > 0))
        return {};
    QList<QPointF> at;
    at.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        at << QPointF(xOf(width, i), yOf(height, i));
    return GlassCharts::svgPath(GlassCharts::smoothPath(at));
}

std::optional<double> WeightChart::goalY(double height) const
{
    if (!goal || !std::isfinite(*goal))
        return std::nullopt;
    const auto [low, high] = domain();
    return height * (high - *goal) / (high - low);
}

std::optional<int> WeightChart::snap(double width, double x) const
{
    if (points.isEmpty() || !(width > 0) || !(x >= 0) || x > width)
        return std::nullopt;
    std::optional<int> kept;
    double best = 0;
    for (int i = 0; i < points.size(); ++i) {
        const double apart = std::abs(xOf(width, i) - x);
        if (!kept || apart < best) {
            kept = i;
            best = apart;
        }
    }
    return kept;
}

QVariantMap WeightChart::bubble(int index, const QTimeZone &zone, const QLocale &locale) const
{
    if (index < 0 || index >= points.size())
        return {};
    const QVariantMap row{{QStringLiteral("color"), QStringLiteral("#94A3B8")},
                          {QStringLiteral("label"), QStringLiteral("Weight")},
                          {QStringLiteral("value"), kg(points[index].value) + QStringLiteral(" kg")}};
    return {{QStringLiteral("title"), dayMonth(points[index].day, zone, locale, "dMMM", QStringLiteral("d MMM"))},
            {QStringLiteral("rows"), QVariantList{row}}};
}

// ---- supplements

std::optional<Supplement> supplementFromForm(const SupplementForm &form)
{
    const QString name = trimmedOfSpaces(form.name);
    if (name.isEmpty() || !form.started.isValid())
        return std::nullopt;
    Supplement s;
    s.name = name;
    if (!form.dose.isEmpty())
        s.dose = form.dose;
    s.started = form.started;
    s.marker = supplementMarker(name);
    if (const std::optional<double> perDay = money::parseAmount(trimmedOfSpaces(form.perDay));
        perDay && std::isfinite(*perDay) && *perDay > 0)
        s.perDay = *perDay;
    const QString pack = trimmedOfSpaces(form.packSize);
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]{1,12}$"));
    if (wholeNumber.match(pack).hasMatch())
        if (const qint64 size = pack.toLongLong(); size > 0) {
            s.packSize = size;
            s.packStarted = s.started;
        }
    if (form.medicine)
        s.medicine = true;
    return s;
}

QString supplementWatchText(const QString &name)
{
    const std::optional<QString> key = supplementMarker(trimmedOfSpaces(name));
    if (!key)
        return {};
    const LabEntry *entry = labs::entryForKey(*key);
    if (!entry)
        return {};
    return QStringLiteral("Mivel will watch ") + entry->name + QStringLiteral(" in your next blood test.");
}

QVariantMap supplementsCard(const QList<Supplement> &all, const std::function<QList<LabMarker>(const QString &)> &history,
                            const QTimeZone &zone, const QLocale &locale)
{
    QVariantList rows;
    for (const Supplement &s : all) {
        if (s.stopped)
            continue;
        QString title = s.name;
        if (s.dose)
            title += QStringLiteral(" \u00B7 ") + *s.dose;
        std::optional<QString> moved;
        if (s.marker && history)
            moved = supplementEffect(s, history(*s.marker), zone, locale);
        rows << QVariantMap{{QStringLiteral("id"), s.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("note"), moved ? *moved
                                                           : QStringLiteral("Since ")
                                                                 + dayMonth(s.started, zone, locale, "dMMMy",
                                                                            QStringLiteral("d MMM yyyy"))},
                            {QStringLiteral("moved"), moved.has_value()}};
    }
    return {{QStringLiteral("trailing"), rows.isEmpty() ? QString() : QString::number(rows.size()) + QStringLiteral(" taken")},
            {QStringLiteral("rows"), rows}};
}

// ---- blood pressure

PressureCategory bloodPressureCategory(double systolic, double diastolic)
{
    if (systolic >= 180 || diastolic >= 120)
        return {QStringLiteral("Very high reading \u2014 measure again, and get help if it stays"), QLatin1String(kRed)};
    if (systolic >= 140 || diastolic >= 90)
        return {QStringLiteral("High (stage 2 range)"), QLatin1String(kRed)};
    if (systolic >= 130 || diastolic >= 80)
        return {QStringLiteral("High (stage 1 range)"), QLatin1String(kOrange)};
    if (systolic >= 120)
        return {QStringLiteral("Elevated"), QLatin1String(kOrange)};
    return {QStringLiteral("In the normal range"), QLatin1String(kGreen)};
}

QVariantMap pressureCard(const QList<HealthReading> &readings, const QTimeZone &zone, const QLocale &locale,
                         HourCycle clockHours)
{
    QList<HealthReading> kept;
    for (const HealthReading &r : readings)
        if (std::isfinite(r.value) && r.date.isValid()) {
            kept << r;
            if (kept.last().second && !std::isfinite(*kept.last().second))
                kept.last().second.reset();
        }
    if (kept.isEmpty())
        return {};
    std::stable_sort(kept.begin(), kept.end(), [](const HealthReading &a, const HealthReading &b) { return a.date < b.date; });
    double systolic = 0;
    double diastolic = 0;
    int diastolics = 0;
    for (const HealthReading &r : kept) {
        systolic += r.value;
        if (r.second) {
            diastolic += *r.second;
            ++diastolics;
        }
    }
    systolic /= double(kept.size());
    // With no diastolic value at all, the systolic average alone, and its category from it.
    QString average = QString::number(static_cast<long long>(std::llround(systolic)));
    std::optional<double> diastolicMean;
    if (diastolics > 0) {
        diastolicMean = diastolic / diastolics;
        average += u'/' + QString::number(static_cast<long long>(std::llround(*diastolicMean)));
    }
    const PressureCategory category = bloodPressureCategory(systolic, diastolicMean.value_or(0));
    const HealthReading &last = kept.last();
    const QDateTime local = last.date.toTimeZone(zone);
    const QString when = skeletonText(local.date(), QTime(), "dMMM", locale).value_or(locale.toString(local.date(), QStringLiteral("d MMM")))
                         + QStringLiteral(", ") + clockText(local.time(), locale, clockHours);
    const QString latest = QStringLiteral("Latest ") + QString::number(static_cast<long long>(std::trunc(last.value))) + u'/'
                           + QString::number(static_cast<long long>(std::trunc(last.second.value_or(0))))
                           + QStringLiteral(" \u00B7 ") + when;
    return {{QStringLiteral("trailing"), QString::number(kept.size()) + QStringLiteral(" readings \u00B7 30 days")},
            {QStringLiteral("average"), average},
            {QStringLiteral("category"), category.text},
            {QStringLiteral("colour"), category.colour},
            {QStringLiteral("latest"), latest}};
}

} // namespace mivel::health
