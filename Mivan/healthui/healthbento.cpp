#include "healthui/healthbento.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"
#include "app/skeletondate.h"
#include "healthcoach/readiness.h"
#include "healthstore/workoutkind.h"
#include "trips/triptexts.h"
#include "ui/chartscale.h"
#include "ui/charttrend.h"
#include "ui/glasscharts.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mivel::health {

namespace {

constexpr int kWindowDays = 29; // the first day's distance from today
constexpr double kAxisLeft = 54;
constexpr double kRecoveryTop = 8;
constexpr double kBaseLine = 134;
constexpr double kStrainTop = 170;
constexpr double kStrainBottom = 232;

// Whole numbers as the cards write them: halves away from zero, clamped before rounding; a
// difference of means that is a half but for the last bits (9.4999999999 minutes) counts as one.
long long whole(double value)
{
    const double clamped = std::clamp(value, -1e12, 1e12);
    return std::llround(std::round(clamped * 1e6) / 1e6);
}

double recoveryY(double value)
{
    return value >= 0 ? kBaseLine - std::min(value, 100.0) / 100.0 * (kBaseLine - kRecoveryTop) : kBaseLine;
}

double strainY(double value)
{
    return value >= 0 ? kStrainTop + std::min(value, 21.0) / 21.0 * (kStrainBottom - kStrainTop) : kStrainTop;
}

double dayX(double t, double width)
{
    return kAxisLeft + std::clamp(t, 0.0, 1.0) * std::max(width - 60, 0.0);
}

// The last 30 calendar days of a kind, one value a day (the first of a day), oldest first.
QList<StrainChartValue> lastThirtyDays(const QList<DailyMetric> &values, QDate today, const QTimeZone &zone)
{
    QList<DailyMetric> sorted;
    for (const DailyMetric &m : values)
        if (std::isfinite(m.value) && m.day.isValid())
            sorted << m;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DailyMetric &a, const DailyMetric &b) { return a.day < b.day; });
    const QDate first = today.addDays(-kWindowDays);
    QList<StrainChartValue> out;
    for (const DailyMetric &m : sorted) {
        const QDate day = m.day.toTimeZone(zone).date();
        if (day < first || day > today || (!out.isEmpty() && out.constLast().day == day))
            continue;
        out << StrainChartValue{day, double(first.daysTo(day)) / kWindowDays, m.value};
    }
    return out;
}

QVariantMap point(double x, double y)
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

// The uniform Catmull-Rom curve through the points, its ends standing in for the missing
// neighbours (the kit's glow line draws the same one).
QString pathThrough(const QList<QPointF> &points)
{
    return GlassCharts::svgPath(GlassCharts::smoothPath(points));
}

} // namespace

QString dayMonthText(QDate day, const QLocale &locale)
{
    return formattedDay(day, DayForm::DayMonth, locale);
}

StrainChart strainChart(const MetricHistory &history, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    StrainChart chart;
    chart.zone = zone;
    chart.locale = locale;
    const QDate today = now.toTimeZone(zone).date();
    chart.recovery = lastThirtyDays(history.value(MetricKind::Recovery), today, zone);
    chart.strain = lastThirtyDays(history.value(MetricKind::Strain), today, zone);
    QList<double> sorted;
    for (const StrainChartValue &v : chart.recovery)
        sorted << v.value;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    if (n >= 8)
        chart.band = std::pair(sorted[n / 4], sorted[3 * n / 4]);
    // Calendar days, so a change of the clocks moves no label to another date.
    const QDate first = today.addDays(-kWindowDays);
    for (int k = 0; k < 4; ++k)
        chart.dateLabels << dayMonthText(first.addDays(7 * k), locale);
    chart.dateLabels << QStringLiteral("today");
    return chart;
}

QVariantMap strainChartColours()
{
    return {{QStringLiteral("recovery"), QStringLiteral("#FB7185")}, {QStringLiteral("strain"), QStringLiteral("#A1A1AA")},
            {QStringLiteral("band"), QStringLiteral("#F43F5E")},     {QStringLiteral("hard"), QStringLiteral("#D4D4D8")},
            {QStringLiteral("hardEdge"), QStringLiteral("#161618")}, {QStringLiteral("dot"), QStringLiteral("#FFFFFF")}};
}

QVariantMap strainChartGeometry(const StrainChart &chart, double width)
{
    if (!std::isfinite(width))
        width = 0;
    QVariantList recovery, strain, hard, labels;
    QList<QPointF> recoveryPoints, strainPoints;
    for (const StrainChartValue &v : chart.recovery) {
        const QPointF p(dayX(v.t, width), recoveryY(v.value));
        recoveryPoints << p;
        recovery << point(p.x(), p.y());
    }
    for (const StrainChartValue &v : chart.strain) {
        const QPointF p(dayX(v.t, width), strainY(v.value));
        strainPoints << p;
        strain << point(p.x(), p.y());
        if (v.value >= kHardStrain)
            hard << point(p.x(), p.y());
    }
    const double axisWidth = std::max(width - 60, 0.0);
    for (int k = 0; k < chart.dateLabels.size(); ++k) {
        const double x = k == 0 ? kAxisLeft : k == 4 ? width - 86 : dayX(7.0 * k / kWindowDays, width) - 40;
        labels << QVariantMap{{QStringLiteral("x"), x},
                              {QStringLiteral("width"), 80},
                              {QStringLiteral("text"), chart.dateLabels.at(k)},
                              {QStringLiteral("align"), k == 0   ? QStringLiteral("left")
                                                        : k == 4 ? QStringLiteral("right")
                                                                 : QStringLiteral("center")}};
    }
    QVariantMap out{{QStringLiteral("recovery"), recovery},
                    {QStringLiteral("strain"), strain},
                    {QStringLiteral("recoveryPath"), pathThrough(recoveryPoints)},
                    {QStringLiteral("strainPath"), pathThrough(strainPoints)},
                    {QStringLiteral("hard"), hard},
                    {QStringLiteral("labels"), labels},
                    {QStringLiteral("axisLeft"), kAxisLeft},
                    {QStringLiteral("axisRight"), kAxisLeft + axisWidth}};
    if (!recoveryPoints.isEmpty())
        out.insert(QStringLiteral("latest"), point(recoveryPoints.constLast().x(), recoveryPoints.constLast().y()));
    if (chart.band) {
        const double top = recoveryY(chart.band->second);
        out.insert(QStringLiteral("band"),
                   QVariantMap{{QStringLiteral("x"), kAxisLeft},
                               {QStringLiteral("y"), top},
                               {QStringLiteral("width"), axisWidth},
                               {QStringLiteral("height"), std::max(recoveryY(chart.band->first) - top, 2.0)},
                               {QStringLiteral("label"), QStringLiteral("your usual %1\u2013%2%")
                                                             .arg(whole(chart.band->first))
                                                             .arg(whole(chart.band->second))},
                               {QStringLiteral("labelX"), kAxisLeft - 4},
                               {QStringLiteral("labelY"), top - 22}});
    }
    return out;
}

QVariantMap strainChartHover(const StrainChart &chart, double width, double x)
{
    QList<double> candidates;
    QList<QDate> days;
    for (const StrainChartValue &v : chart.recovery) {
        candidates << dayX(v.t, width);
        days << v.day;
    }
    for (const StrainChartValue &v : chart.strain) {
        candidates << dayX(v.t, width);
        days << v.day;
    }
    const std::optional<qsizetype> nearest = nearestIndex(candidates, x);
    if (!nearest)
        return {};
    const QDate day = days.at(*nearest);
    const auto hitOf = [&day](const QList<StrainChartValue> &values) -> const StrainChartValue * {
        for (const StrainChartValue &v : values)
            if (v.day == day)
                return &v;
        return nullptr;
    };
    const StrainChartValue *recovery = hitOf(chart.recovery);
    const StrainChartValue *strain = hitOf(chart.strain);
    QVariantList rows;
    QVariantMap out{{QStringLiteral("x"), recovery ? dayX(recovery->t, width) : strain ? dayX(strain->t, width) : candidates.at(*nearest)},
                    {QStringLiteral("title"), dayMonthLabel(day.startOfDay(chart.zone), chart.zone, chart.locale)}};
    if (recovery) {
        out.insert(QStringLiteral("recoveryY"), recoveryY(recovery->value));
        rows << QVariantMap{{QStringLiteral("label"), QStringLiteral("Recovery")},
                            {QStringLiteral("colour"), QStringLiteral("#FB7185")},
                            {QStringLiteral("value"), QStringLiteral("%1%").arg(whole(recovery->value))}};
    }
    if (strain) {
        out.insert(QStringLiteral("strainY"), strainY(strain->value));
        rows << QVariantMap{{QStringLiteral("label"), QStringLiteral("Strain")},
                            {QStringLiteral("colour"), QStringLiteral("#A1A1AA")},
                            {QStringLiteral("value"), QString::asprintf("%.1f", strain->value)}};
    }
    out.insert(QStringLiteral("rows"), rows);
    out.insert(QStringLiteral("note"), strain && strain->value >= kHardStrain ? QStringLiteral("A hard day") : QString());
    return out;
}

// ---- highlights ----

std::optional<std::pair<double, double>> weekAgainstUsual(const QList<double> &values)
{
    const qsizetype n = values.size();
    const qsizetype weekStart = std::max<qsizetype>(n - 7, 0);
    const qsizetype weekCount = n - weekStart;
    if (weekCount < 4 || weekStart < 7)
        return std::nullopt;
    double week = 0, usual = 0;
    for (qsizetype i = 0; i < n; ++i)
        (i < weekStart ? usual : week) += values.at(i);
    return std::pair(week / double(weekCount), usual / double(weekStart));
}

QVariantList highlights(const MetricHistory &history, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    struct Kind {
        MetricKind kind;
        const char *key;
        const char *title;
        const char *tint;
    };
    static constexpr Kind kKinds[] = {
        {MetricKind::Sleep, "sleep", "Sleep", "#A78BFA"},
        {MetricKind::RestingHR, "restingHR", "Resting heart rate", "#FB7185"},
        {MetricKind::Hrv, "hrv", "Heart-rate variability", "#2DD4BF"},
    };
    const QDate today = now.toTimeZone(zone).date();
    QVariantList out;
    for (const Kind &k : kKinds) {
        const QList<StrainChartValue> recent = lastThirtyDays(history.value(k.kind), today, zone);
        QList<double> values;
        for (const StrainChartValue &v : recent)
            values << v.value;
        const auto r = weekAgainstUsual(values);
        if (!r)
            continue;
        const auto [week, usual] = *r;
        QString sentence;
        if (k.kind == MetricKind::Sleep) {
            const long long minutes = whole((week - usual) * 60);
            sentence = std::llabs(minutes) >= 10
                ? QStringLiteral("You slept %1 min %2 a night than usual this week.")
                      .arg(std::llabs(minutes))
                      .arg(minutes > 0 ? QStringLiteral("more") : QStringLiteral("less"))
                : QStringLiteral("Your nights this week were as long as usual.");
        } else if (k.kind == MetricKind::RestingHR) {
            const long long d = whole(week - usual);
            sentence = d == 0 ? QStringLiteral("Your resting heart rate held steady this week.")
                              : QStringLiteral("Your resting heart rate was %1 bpm %2 than usual this week%3.")
                                    .arg(std::llabs(d))
                                    .arg(d < 0 ? QStringLiteral("lower") : QStringLiteral("higher"))
                                    .arg(d < 0 ? QStringLiteral(" \u2014 a good sign") : QString());
        } else {
            const long long d = whole(week - usual);
            sentence = QStringLiteral("Your HRV averaged %1 ms this week, %2 ms %3 usual.")
                           .arg(whole(week))
                           .arg(std::llabs(d))
                           .arg(d < 0 ? QStringLiteral("below") : QStringLiteral("above"));
        }
        const auto describe = [&](double v) {
            const QString unit = valueUnit(k.kind);
            return valueText(k.kind, v, locale) + (unit.isEmpty() ? QString() : u' ' + unit);
        };
        const QList<StrainChartValue> shown = recent.mid(std::max<qsizetype>(recent.size() - 14, 0));
        QVariantList lineValues, texts, dayTitles;
        double lo = shown.constFirst().value, top = lo;
        for (const StrainChartValue &v : shown) {
            lineValues << v.value;
            texts << describe(v.value);
            dayTitles << dayMonthLabel(v.day.startOfDay(zone), zone, locale);
            lo = std::min(lo, v.value);
            top = std::max(top, v.value);
        }
        const double hi = top <= lo + 0.0001 ? lo + 0.0001 : top;
        const QDate last = shown.constLast().day;
        out << QVariantMap{{QStringLiteral("title"), QString::fromLatin1(k.title)},
                           {QStringLiteral("sentence"), sentence},
                           {QStringLiteral("tint"), QString::fromLatin1(k.tint)},
                           {QStringLiteral("kind"), QString::fromLatin1(k.key)},
                           {QStringLiteral("values"), lineValues},
                           {QStringLiteral("texts"), texts},
                           {QStringLiteral("dayTitles"), dayTitles},
                           {QStringLiteral("first"), dayMonthText(shown.constFirst().day, locale)},
                           {QStringLiteral("last"), last == today ? QStringLiteral("today") : dayMonthText(last, locale)},
                           {QStringLiteral("lo"), lo},
                           {QStringLiteral("hi"), hi},
                           {QStringLiteral("loText"), describe(lo)},
                           {QStringLiteral("hiText"), describe(hi)}};
    }
    return out;
}

QVariantMap softLine(const QList<double> &values, int dayCount, double width, double height)
{
    QList<double> finite;
    for (double v : values)
        if (std::isfinite(v))
            finite << v;
    const qsizetype n = finite.size();
    const bool labelled = n > 0 && dayCount == values.size() && n == values.size();
    const double pw = std::max(labelled ? width - 46 : width, 0.0);
    const double ph = std::max(labelled ? height - 18 : height, 0.0);
    double lo = 0, top = 1;
    if (n > 0) {
        lo = *std::min_element(finite.begin(), finite.end());
        top = *std::max_element(finite.begin(), finite.end());
    }
    const double hi = top <= lo + 0.0001 ? lo + 0.0001 : top;
    const double d = n > 1 ? double(n - 1) : 1.0;
    QVariantList points;
    QPainterPath path;
    QPointF previous;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p(double(i) * pw / d, (ph - 6) - (finite.at(i) - lo) / (hi - lo) * (ph - 12));
        points << point(p.x(), p.y());
        if (i == 0) {
            path.moveTo(p);
        } else {
            const double m = (previous.x() + p.x()) / 2;
            path.cubicTo(QPointF(m, previous.y()), QPointF(m, p.y()), p);
        }
        previous = p;
    }
    return {{QStringLiteral("labelled"), labelled},
            {QStringLiteral("plotWidth"), pw},
            {QStringLiteral("plotHeight"), ph},
            {QStringLiteral("points"), points},
            {QStringLiteral("path"), n > 0 ? GlassCharts::svgPath(path) : QString()}};
}

// ---- training and food ----

QVariantMap trainingCard(const QList<Workout> &recent, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDateTime weekStart = now.addSecs(-604800);
    QList<Workout> week;
    for (const Workout &w : recent)
        if (w.start.isValid() && w.start >= weekStart)
            week << w;
    std::stable_sort(week.begin(), week.end(), [](const Workout &a, const Workout &b) { return a.start > b.start; });
    double strainTotal = 0;
    for (const Workout &w : week)
        if (w.strain && std::isfinite(*w.strain))
            strainTotal += *w.strain;
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(week.size(), 8); ++i) {
        const Workout &w = week.at(i);
        const qint64 seconds = w.end.isValid() ? w.start.secsTo(w.end) : 0;
        const QString weekday = locale.dayName(w.start.toTimeZone(zone).date().dayOfWeek(), QLocale::LongFormat);
        rows << QVariantMap{{QStringLiteral("symbol"), training::workoutSymbol(w.sport)},
                            {QStringLiteral("title"), w.sport},
                            {QStringLiteral("detail"), weekday + QStringLiteral(" \u00B7 ") + minutesText(std::max<qint64>(1, seconds / 60))},
                            {QStringLiteral("trailing"), w.strain && std::isfinite(*w.strain) ? QString::asprintf("%.1f", *w.strain)
                                                                                            : QString()}};
    }
    const qsizetype count = week.size();
    return {{QStringLiteral("count"), int(count)},
            {QStringLiteral("unit"), count == 1 ? QStringLiteral("  session") : QStringLiteral("  sessions")},
            {QStringLiteral("strain"), strainTotal > 0 ? QStringLiteral("strain ") + QString::asprintf("%.1f", strainTotal)
                                                             + QStringLiteral(" in all")
                                                       : QString()},
            {QStringLiteral("rows"), rows}};
}

QVariantMap foodCard(const QList<food::Meal> &today, const QTimeZone &zone, const QLocale &locale,
                     HourCycle clockHours)
{
    const auto finiteOr0 = [](double v) { return std::isfinite(v) ? v : 0.0; };
    double calories = 0, protein = 0, carbs = 0, fat = 0;
    QVariantList rows;
    for (const food::Meal &meal : today) {
        double mealCalories = 0;
        for (const food::FoodItem &item : meal.items) {
            mealCalories += finiteOr0(item.calories);
            protein += finiteOr0(item.protein);
            carbs += finiteOr0(item.carbs);
            fat += finiteOr0(item.fat);
        }
        calories += mealCalories;
        QString symbol, word;
        switch (meal.kind) {
        case food::Meal::Kind::Breakfast: symbol = QStringLiteral("cup.and.saucer.fill"); word = QStringLiteral("Breakfast"); break;
        case food::Meal::Kind::Lunch: symbol = QStringLiteral("fork.knife"); word = QStringLiteral("Lunch"); break;
        case food::Meal::Kind::Dinner: symbol = QStringLiteral("moon.stars.fill"); word = QStringLiteral("Dinner"); break;
        case food::Meal::Kind::Snack: symbol = QStringLiteral("carrot.fill"); word = QStringLiteral("Snack"); break;
        }
        rows << QVariantMap{{QStringLiteral("symbol"), symbol},
                            {QStringLiteral("title"), meal.title},
                            {QStringLiteral("detail"), word + QStringLiteral(" \u00B7 ") + clockText(meal.date.toTimeZone(zone).time(), locale, clockHours)},
                            {QStringLiteral("trailing"), QString::number(whole(mealCalories))}};
    }
    const double energy = std::max(4 * protein + 4 * carbs + 9 * fat, 1.0);
    const auto share = [&](double kcal) {
        const double s = kcal / energy;
        return std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
    };
    const auto macro = [&](const char *label, const char *colour, double grams, double kcal) {
        return QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                           {QStringLiteral("colour"), QString::fromLatin1(colour)},
                           {QStringLiteral("grams"), QString::number(whole(grams)) + QStringLiteral(" g")},
                           {QStringLiteral("share"), share(kcal)}};
    };
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return {{QStringLiteral("calories"), grouped.toString(whole(calories))},
            {QStringLiteral("macros"), QVariantList{macro("Protein", "#FB7185", protein, 4 * protein),
                                                    macro("Carbs", "#FBBF24", carbs, 4 * carbs),
                                                    macro("Fat", "#2DD4BF", fat, 9 * fat)}},
            {QStringLiteral("rows"), rows}};
}

// ---- what moves ----

QVariantList whatMoves(const QList<LifeFinding> &findings)
{
    const auto effectOf = [](const LifeFinding &f) {
        const double e = f.withMean - f.withoutMean;
        return std::isfinite(e) ? e : 0.0;
    };
    double scale = 1;
    for (const LifeFinding &f : findings)
        scale = std::max(scale, std::abs(effectOf(f)));
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(findings.size(), 4); ++i) {
        const LifeFinding &f = findings.at(i);
        const double effect = effectOf(f);
        const double width = std::max(std::abs(effect) / scale * 59, 4.0);
        const bool good = effect >= 0;
        rows << QVariantMap{{QStringLiteral("id"), f.id},
                            {QStringLiteral("title"), f.title},
                            {QStringLiteral("basis"), f.basis},
                            {QStringLiteral("effect"), signedText(effect)},
                            {QStringLiteral("good"), good},
                            {QStringLiteral("barWidth"), width},
                            {QStringLiteral("barX"), good ? 61.0 : 59.0 - width}};
    }
    return rows;
}

// ---- tomorrow ----

std::optional<QDateTime> windDownTime(const QDateTime &now, const QTimeZone &zone)
{
    const std::optional<QDateTime> at = wallClockTime(now.toTimeZone(zone).date(), QTime(22, 30), zone);
    if (!at || *at <= now)
        return std::nullopt;
    return at;
}

namespace {

const QString kWindDownSetting = QStringLiteral("Settings \u2192 General \u2192 Calendars & Reminders");

VdirCalendar taskLists(const SettingsStore &settings, const QTimeZone &zone)
{
    return VdirCalendar(calendarfolders::collections(calendarfolders::configured(settings)), zone);
}

std::optional<QString> findTonight(const VdirCalendar &calendar, const QDateTime &at)
{
    for (const CalendarTask &task : calendar.tasks())
        if (!task.completed && task.title == QLatin1String(kWindDownTitle) && task.due && *task.due == at)
            return task.uid;
    return std::nullopt;
}

} // namespace

std::optional<QString> windDownTonight(const SettingsStore &settings, const QDateTime &at, const QTimeZone &zone)
{
    if (!at.isValid() || calendarfolders::access(settings, true) == calendarfolders::Access::Denied)
        return std::nullopt;
    return findTonight(taskLists(settings, zone), at);
}

std::expected<WindDownSaved, QString> saveWindDown(const SettingsStore &settings, const QDateTime &at,
                                                   const QString &notes, const QTimeZone &zone)
{
    if (!at.isValid())
        return std::unexpected(QStringLiteral("That time has no wind-down reminder."));
    // Full access: the user hasn't said no, and a task list exists that Mivel can write to.
    if (calendarfolders::access(settings, true) == calendarfolders::Access::Denied)
        return std::unexpected(QStringLiteral("Mivel may not use your reminders. Turn on \u201cLet Mivel use your "
                                              "reminders\u201d in %1.")
                                   .arg(kWindDownSetting));
    const VdirCalendar calendar = taskLists(settings, zone);
    if (const std::optional<QString> uid = findTonight(calendar, at))
        return WindDownSaved{*uid, false};
    const std::optional<QString> folder = calendar.defaultFolder(true);
    if (!folder)
        return std::unexpected(QStringLiteral("Mivel has no task list it can write to. Choose a writable folder under "
                                              "\u201cCalendar folders\u201d in %1.")
                                   .arg(kWindDownSetting));
    NewTask task;
    task.title = QString::fromLatin1(kWindDownTitle);
    task.notes = notes;
    task.due = at;
    task.dueZone = zone;
    const std::expected<QString, QString> written = VdirCalendar::addTask(*folder, task);
    if (!written)
        return std::unexpected(QStringLiteral("The reminder couldn't be saved: %1.").arg(written.error()));
    return WindDownSaved{*written, true};
}

} // namespace mivel::health
