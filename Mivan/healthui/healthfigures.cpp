#include "healthui/healthfigures.h"

#include "app/skeletondate.h"
#include "memory/insights/relativedaytime.h"
#include "health/healthkit.h"
#include "healthcoach/metrictrends.h"
#include "healthstore/healthnumbers.h"
#include "ui/chartkitqml.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mivel::health {

namespace {

constexpr auto kMinus = u"\u2212";

// A whole number, halves away from zero, clamped to what 64 bits hold.
long long wholeOf(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = 9.2e18;
    return std::llround(std::clamp(value, -kLimit, kLimit));
}

QString wholeText(double value)
{
    return QString::number(wholeOf(value));
}

QDate dayOf(const QDateTime &moment, const QTimeZone &zone)
{
    return moment.toTimeZone(zone).date();
}

QString abbreviatedDate(const QDateTime &moment, const QTimeZone &zone, const QLocale &locale)
{
    const QDate day = dayOf(moment, zone);
    return skeletonText(day, QTime(), "yMMMd", locale).value_or(locale.toString(day, QLocale::ShortFormat));
}

QString longDate(const QDateTime &moment, const QTimeZone &zone, const QLocale &locale)
{
    const QDate day = dayOf(moment, zone);
    return skeletonText(day, QTime(), "yMMMMd", locale).value_or(locale.toString(day, QLocale::LongFormat));
}

QList<DailyMetric> finiteOf(const QList<DailyMetric> &values)
{
    QList<DailyMetric> kept;
    kept.reserve(values.size());
    for (const DailyMetric &m : values)
        if (std::isfinite(m.value) && m.day.isValid())
            kept << m;
    return kept;
}

QList<DailyMetric> listOf(const MetricHistory &history, MetricKind kind)
{
    return finiteOf(history.value(kind));
}

bool isSleepDuration(MetricKind kind)
{
    switch (kind) {
    case MetricKind::Sleep:
    case MetricKind::DeepSleep:
    case MetricKind::RemSleep:
    case MetricKind::LightSleep:
    case MetricKind::SleepNeed:
    case MetricKind::AwakeSleep:
        return true;
    default:
        return false;
    }
}

bool isWholeKind(MetricKind kind)
{
    switch (kind) {
    case MetricKind::Recovery:
    case MetricKind::Hrv:
    case MetricKind::RestingHR:
    case MetricKind::Vo2max:
    case MetricKind::Exercise:
    case MetricKind::Mindful:
    case MetricKind::WalkingHR:
    case MetricKind::HrRecovery:
    case MetricKind::SleepEfficiency:
    case MetricKind::SleepHR:
    case MetricKind::DayHR:
    case MetricKind::SleepPerformance:
    case MetricKind::SleepConsistency:
    case MetricKind::Steps:
    case MetricKind::ActiveEnergy:
    case MetricKind::Flights:
    case MetricKind::StandMinutes:
    case MetricKind::Daylight:
    case MetricKind::BasalEnergy:
    case MetricKind::Wakeups:
    case MetricKind::TotalEnergy:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- small helpers ----

QString signedText(double value)
{
    const long long whole = wholeOf(value);
    if (whole < 0)
        return QString::fromUtf16(kMinus) + QString::number(-whole);
    return u'+' + QString::number(whole);
}

std::optional<double> usualValue(const QList<DailyMetric> &values, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = dayOf(now, zone);
    const QDate first = today.addDays(-30);
    QList<double> kept;
    for (const DailyMetric &m : values) {
        if (!std::isfinite(m.value))
            continue;
        const QDate day = dayOf(m.day, zone);
        if (day >= first && day < today)
            kept << m.value;
    }
    if (kept.size() < 5)
        return std::nullopt;
    std::sort(kept.begin(), kept.end());
    const qsizetype n = kept.size();
    return n % 2 == 1 ? kept[n / 2] : (kept[n / 2 - 1] + kept[n / 2]) / 2;
}

std::optional<DailyMetric> freshValue(const QList<DailyMetric> &values, const QDateTime &now, const QTimeZone &zone)
{
    for (auto it = values.crbegin(); it != values.crend(); ++it) {
        if (!std::isfinite(it->value))
            continue;
        const QDate day = dayOf(it->day, zone);
        const QDate today = dayOf(now, zone);
        if (day == today || day == today.addDays(-1))
            return *it;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- stat row ----

std::pair<int, int> suggestedStrain(Readiness::Tier tier)
{
    switch (tier) {
    case Readiness::Tier::Push:
        return {14, 18};
    case Readiness::Tier::Steady:
        return {10, 14};
    case Readiness::Tier::Easy:
    case Readiness::Tier::Unknown:
        break;
    }
    return {0, 10};
}

QVariantMap statRow(const Readiness &r, const MetricHistory &history, const QDateTime &now, const QTimeZone &zone)
{
    QVariantMap row;
    const bool hasRecovery = r.recovery && std::isfinite(*r.recovery);
    const double figure = hasRecovery ? *r.recovery : r.score ? double(*r.score) : 0.0;
    row.insert(QStringLiteral("label"), hasRecovery ? QStringLiteral("Recovery") : QStringLiteral("Readiness"));
    row.insert(QStringLiteral("figure"), double(wholeOf(figure)));
    row.insert(QStringLiteral("number"), wholeText(figure) + (hasRecovery ? QStringLiteral("%") : QString()));
    row.insert(QStringLiteral("recoveryShown"), hasRecovery);
    row.insert(QStringLiteral("fraction"), std::clamp(figure / 100.0, 0.0, 1.0));
    // Against the usual recovery, also when the figure is the readiness score.
    if (const std::optional<double> usual = usualValue(listOf(history, MetricKind::Recovery), now, zone)) {
        const long long d = wholeOf(figure - *usual);
        row.insert(QStringLiteral("comparison"),
                   QVariantMap{{QStringLiteral("delta"), signedText(double(d))},
                               {QStringLiteral("better"), d >= 0},
                               {QStringLiteral("rest"), QStringLiteral(" vs your 30-day usual \u00b7 ") + wholeText(*usual)
                                                            + QStringLiteral("%")}});
    }
    QStringList heart;
    if (r.hrv && std::isfinite(*r.hrv))
        heart << QStringLiteral("HRV ") + wholeText(*r.hrv) + QStringLiteral(" ms");
    if (r.restingHR && std::isfinite(*r.restingHR))
        heart << QStringLiteral("resting ") + wholeText(*r.restingHR) + QStringLiteral(" bpm");
    row.insert(QStringLiteral("heart"), heart.join(QStringLiteral(" \u00b7 ")));

    if (r.sleep && std::isfinite(*r.sleep)) {
        const long long m = wholeOf(*r.sleep * 60);
        QVariantMap sleep{{QStringLiteral("hours"), QString::number(m / 60)},
                          {QStringLiteral("minutes"), QStringLiteral("%1").arg(m % 60, 2, 10, QLatin1Char('0'))}};
        if (r.usualSleep && std::isfinite(*r.usualSleep)) {
            const long long j = wholeOf((*r.sleep - *r.usualSleep) * 60);
            QString text;
            if (std::llabs(j) < 60)
                text = signedText(double(j)) + QStringLiteral(" min");
            else
                text = (j >= 0 ? QStringLiteral("+") : QString::fromUtf16(kMinus)) + hoursText(double(std::llabs(j)) / 60.0);
            sleep.insert(QStringLiteral("difference"), text);
            sleep.insert(QStringLiteral("shorter"), j < 0);
        }
        row.insert(QStringLiteral("sleep"), sleep);
    }

    // Last night's stages: the stage values of the newest sleep day when it is yesterday or
    // today, shown when deep or REM sleep is fresh.
    QVariantList stages;
    const std::optional<DailyMetric> deep = freshValue(listOf(history, MetricKind::DeepSleep), now, zone);
    const std::optional<DailyMetric> rem = freshValue(listOf(history, MetricKind::RemSleep), now, zone);
    const std::optional<DailyMetric> night = freshValue(listOf(history, MetricKind::Sleep), now, zone);
    if (night && (deep || rem)) {
        const QDate nightDay = dayOf(night->day, zone);
        const auto stageOn = [&](MetricKind kind) -> std::optional<double> {
            for (const DailyMetric &m : listOf(history, kind))
                if (dayOf(m.day, zone) == nightDay)
                    return std::max(0.0, m.value);
            return std::nullopt;
        };
        struct Stage {
            MetricKind kind;
            const char *stage;
            const char *word;
            const char *colour;
        };
        static constexpr Stage kStages[] = {{MetricKind::DeepSleep, "deep", "deep", "#4F46E5"},
                                            {MetricKind::LightSleep, "light", "light", "#60A5FA"},
                                            {MetricKind::RemSleep, "rem", "REM", "#7DD3FC"},
                                            {MetricKind::AwakeSleep, "awake", "awake", "#FB923C"}};
        double total = 0;
        QList<std::pair<const Stage *, std::optional<double>>> found;
        for (const Stage &s : kStages) {
            const std::optional<double> hours = stageOn(s.kind);
            found << std::pair{&s, hours};
            total += hours.value_or(0);
        }
        // No light value of its own: what remains of the night's total after deep and REM.
        if (!found[1].second) {
            found[1].second = std::max(0.0, night->value - found[0].second.value_or(0) - found[2].second.value_or(0));
            total += *found[1].second;
        }
        total = std::max(total, 0.01);
        for (const auto &[s, hours] : found) {
            // Awake is listed only when the night has a value for it.
            if (s->kind == MetricKind::AwakeSleep && !hours)
                continue;
            const double h = hours.value_or(0);
            stages << QVariantMap{{QStringLiteral("stage"), QString::fromLatin1(s->stage)},
                                  {QStringLiteral("word"), QString::fromLatin1(s->word)},
                                  {QStringLiteral("colour"), QString::fromLatin1(s->colour)},
                                  {QStringLiteral("hours"), h},
                                  {QStringLiteral("share"), h / total},
                                  {QStringLiteral("text"), QString::fromLatin1(s->word) + u' ' + hoursText(h)}};
        }
    }
    row.insert(QStringLiteral("stages"), stages);

    // Yesterday's strain: the last value of the strain list dated yesterday.
    const QDate yesterday = dayOf(now, zone).addDays(-1);
    std::optional<double> strain;
    for (const DailyMetric &m : listOf(history, MetricKind::Strain))
        if (dayOf(m.day, zone) == yesterday)
            strain = m.value;
    const auto [low, high] = suggestedStrain(r.tier);
    const auto at = [](double v) { return std::clamp(v, 0.0, 21.0) / 21.0; };
    char strainText[32] = "\xE2\x80\x94"; // em dash
    if (strain)
        std::snprintf(strainText, sizeof strainText, "%.1f", *strain);
    row.insert(QStringLiteral("strain"),
               QVariantMap{{QStringLiteral("text"), QString::fromUtf8(strainText)},
                           {QStringLiteral("hasValue"), strain.has_value()},
                           {QStringLiteral("lowFraction"), at(low)},
                           {QStringLiteral("highFraction"), at(high)},
                           {QStringLiteral("valueFraction"), strain ? at(*strain) : 0.0},
                           {QStringLiteral("suggestion"), QStringLiteral("suggested %1\u2013%2 today").arg(low).arg(high)}});
    return row;
}

// ---- vitals ----

const QList<VitalsStory> &vitalsStories()
{
    static const QList<VitalsStory> stories{
        {QStringLiteral("Sleep"), QStringLiteral("moon.zzz.fill"),
         {MetricKind::Sleep, MetricKind::SleepPerformance, MetricKind::DeepSleep, MetricKind::RemSleep,
          MetricKind::LightSleep, MetricKind::SleepEfficiency, MetricKind::Wakeups}},
        {QStringLiteral("Heart"), QStringLiteral("heart.fill"),
         {MetricKind::Recovery, MetricKind::Hrv, MetricKind::RestingHR, MetricKind::SleepHR, MetricKind::HrRecovery,
          MetricKind::DayHR}},
        {QStringLiteral("Activity"), QStringLiteral("figure.walk"),
         {MetricKind::Steps, MetricKind::Strain, MetricKind::Exercise, MetricKind::ActiveEnergy, MetricKind::TotalEnergy,
          MetricKind::Flights}},
    };
    return stories;
}

QString shortTitle(MetricKind kind)
{
    switch (kind) {
    case MetricKind::RestingHR:
        return QStringLiteral("Resting HR");
    case MetricKind::ActiveEnergy:
        return QStringLiteral("Active energy");
    case MetricKind::WalkingHR:
        return QStringLiteral("Walking HR");
    case MetricKind::HrRecovery:
        return QStringLiteral("HR recovery");
    case MetricKind::SleepEfficiency:
        return QStringLiteral("Efficiency");
    case MetricKind::SleepHR:
        return QStringLiteral("Sleeping HR");
    case MetricKind::Wakeups:
        return QStringLiteral("Times woken");
    case MetricKind::DayHR:
        return QStringLiteral("Day HR");
    case MetricKind::SleepPerformance:
        return QStringLiteral("Performance");
    case MetricKind::SleepConsistency:
        return QStringLiteral("Consistency");
    case MetricKind::SleepNeed:
        return QStringLiteral("Need");
    default:
        return metricTitle(kind);
    }
}

QString valueText(MetricKind kind, double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    if (isSleepDuration(kind))
        return hoursText(value);
    if (isWholeKind(kind))
        return locale.toString(double(wholeOf(value)), 'f', 0);
    return numberText(value);
}

QString valueUnit(MetricKind kind)
{
    return isSleepDuration(kind) ? QString() : metricUnit(kind);
}

namespace {

// The measures the "All measures" grid may offer, in the kinds' order.
bool offeredAsMeasure(MetricKind kind)
{
    switch (kind) {
    case MetricKind::BodyFat:
    case MetricKind::Water:
    case MetricKind::Caffeine:
    case MetricKind::Mindful:
    case MetricKind::WristTemp:
    case MetricKind::Bedtime:
    case MetricKind::Glucose:
    case MetricKind::Mood:
    case MetricKind::BasalEnergy:
        return false;
    default:
        return true;
    }
}

QVariantMap measureOf(MetricKind kind, const QList<DailyMetric> &values, const DayRange &days, const QDateTime &now,
                      const QTimeZone &zone, const QLocale &locale, const SourceText &sourceText)
{
    const Trend trend = trendOf(values, kind, days, 7, zone);
    QVariantList texts;
    texts.reserve(trend.points.size());
    for (const Trend::Point &p : trend.points) {
        QVariantMap point{{QStringLiteral("day"), p.day},
                          {QStringLiteral("text"), valueText(kind, p.value, locale)},
                          {QStringLiteral("label"), healthkit::pastDayLabel(p.day, now, locale)}};
        // The source line: the day's last value (as the store gives them), its text only.
        if (sourceText) {
            const QDate day = p.day.toTimeZone(zone).date();
            for (auto v = values.crbegin(); v != values.crend(); ++v)
                if (v->day.toTimeZone(zone).date() == day) {
                    point.insert(QStringLiteral("source"), sourceText(*v).value_or(QString()));
                    break;
                }
        }
        texts << point;
    }
    QString band;
    if (trend.band) {
        const QString unit = valueUnit(kind);
        band = QStringLiteral("Usually ") + valueText(kind, trend.band->low, locale) + u'\u2013'
            + valueText(kind, trend.band->high, locale) + (unit.isEmpty() ? QString() : u' ' + unit);
    }
    const MetricFamily fam = family(kind);
    return {{QStringLiteral("key"), metricKey(kind)},
            {QStringLiteral("title"), metricTitle(kind)},
            {QStringLiteral("shortTitle"), shortTitle(kind)},
            {QStringLiteral("unit"), valueUnit(kind)},
            {QStringLiteral("symbol"), QString::fromLatin1(info(kind).symbol)},
            {QStringLiteral("colour"), colourHex(fam, true)},
            {QStringLiteral("trend"), ChartKitQml::trendValue(trend)},
            {QStringLiteral("points"), texts},
            {QStringLiteral("band"), band},
            {QStringLiteral("from"), days.from},
            {QStringLiteral("to"), days.to}};
}

} // namespace

QVariantMap vitals(const MetricHistory &history, ChartRange range, const QDateTime &now, const QTimeZone &zone,
                   const QLocale &locale, const SourceText &sourceText, bool hideWeight)
{
    const DayRange days = chartDays(range, now, zone);
    const auto has = [&](MetricKind kind) { return !listOf(history, kind).isEmpty(); };
    QVariantList stories;
    QList<MetricKind> used;
    for (const VitalsStory &story : vitalsStories()) {
        QList<MetricKind> kept;
        for (MetricKind kind : story.kinds)
            if (has(kind))
                kept << kind;
        if (kept.isEmpty())
            continue;
        const MetricKind lead = kept.takeFirst();
        used << lead;
        QVariantList rows;
        for (MetricKind kind : kept.mid(0, 3)) {
            used << kind;
            rows << measureOf(kind, listOf(history, kind), days, now, zone, locale, sourceText);
        }
        const MetricFamily fam = family(lead);
        stories << QVariantMap{{QStringLiteral("title"), story.title},
                               {QStringLiteral("symbol"), story.symbol},
                               {QStringLiteral("colour"), colourHex(fam, true)},
                               {QStringLiteral("lead"), measureOf(lead, listOf(history, lead), days, now, zone, locale, sourceText)},
                               {QStringLiteral("rows"), rows}};
    }
    QVariantList measures;
    for (const MetricKindInfo &k : metricKinds()) {
        if (!offeredAsMeasure(k.kind) || used.contains(k.kind) || !has(k.kind)
            || (hideWeight && k.kind == MetricKind::Weight))
            continue;
        measures << measureOf(k.kind, listOf(history, k.kind), days, now, zone, locale, sourceText);
    }
    return {{QStringLiteral("range"), int(range)}, {QStringLiteral("stories"), stories},
            {QStringLiteral("measures"), measures}};
}

// ---- blood work ----

std::optional<MarkerChange> markerChange(const LabMarker &marker, const QList<LabMarker> &history)
{
    if (!std::isfinite(marker.value))
        return std::nullopt;
    // The test dated just before this one (the history is oldest first), among the results in
    // this one's unit: a count and a percentage of the same cells are not one scale.
    const auto unitKey = [](const QString &unit) {
        QString key = unitText(unit).toCaseFolded();
        key.remove(u' ');
        return key;
    };
    const QString unit = unitKey(marker.unit);
    const LabMarker *previous = nullptr;
    for (const LabMarker &h : history)
        if (h.date < marker.date && std::isfinite(h.value) && unitKey(h.unit) == unit
            && (!previous || h.date >= previous->date))
            previous = &h;
    if (!previous || previous->value == 0)
        return std::nullopt;
    MarkerChange change;
    change.previous = *previous;
    change.pct = (marker.value - previous->value) / std::fabs(previous->value) * 100;
    if (!std::isfinite(change.pct))
        return std::nullopt;
    const auto distance = [&](double x) {
        if (marker.high && std::isfinite(*marker.high) && x > *marker.high)
            return x - *marker.high;
        if (marker.low && std::isfinite(*marker.low) && x < *marker.low)
            return *marker.low - x;
        return 0.0;
    };
    const double now = distance(marker.value);
    const double before = distance(previous->value);
    if (std::fabs(change.pct) >= 1 && (now != 0 || before != 0))
        change.better = now < before;
    return change;
}

QString rowChangeText(double pct)
{
    if (!std::isfinite(pct))
        return {};
    if (std::fabs(pct) < 1)
        return QStringLiteral("No change");
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::min(std::fabs(pct), 1e18));
    return (pct > 0 ? QStringLiteral("\u25b2 ") : QStringLiteral("\u25bc ")) + QString::fromLatin1(text) + u'%';
}

QString cardChangeText(double pct)
{
    // A move under 1 % is no move: no text, rather than "▲0%" or "▲1%" for 0.4 %.
    if (!std::isfinite(pct) || std::fabs(pct) < 1)
        return {};
    return (pct < 0 ? QStringLiteral("\u25bc") : QStringLiteral("\u25b2")) + QString::number(wholeOf(std::fabs(pct)))
        + u'%';
}

RangeBarPlaces rangeBarPlaces(const LabMarker &m, std::optional<double> previous)
{
    const std::optional<double> L = m.low && std::isfinite(*m.low) ? m.low : std::nullopt;
    const std::optional<double> H = m.high && std::isfinite(*m.high) ? m.high : std::nullopt;
    const double v = std::isfinite(m.value) ? m.value : 0;
    if (previous && !std::isfinite(*previous))
        previous.reset();
    const double p = previous.value_or(v);
    const double b0 = L ? *L : H ? 0.3 * *H : 0.5 * v;
    const double b1 = H ? *H : L ? 2 * *L : 1.5 * v;
    const double pad = std::max((b1 - b0) * 0.35, 0.0001);
    const double s0 = std::min(std::min(v, p) - 0.3 * pad, b0 - pad);
    const double s1 = std::max(b1 + pad, std::max(v, p) + 0.3 * pad);
    const auto at = [&](double x) { return std::clamp((x - s0) / (s1 - s0), 0.0, 1.0); };
    RangeBarPlaces places;
    places.low = L ? at(*L) : 0;
    places.high = H ? at(*H) : 1;
    places.value = at(v);
    if (previous)
        places.previous = at(*previous);
    return places;
}

const QList<PanelStyle> &bloodPanelStyles()
{
    static const QList<PanelStyle> styles{
        {QStringLiteral("Blood count"), QStringLiteral("drop.fill"), QStringLiteral("#EF4444")},
        {QStringLiteral("Metabolic"), QStringLiteral("flame.fill"), QStringLiteral("#F97316")},
        {QStringLiteral("Lipids"), QStringLiteral("heart.fill"), QStringLiteral("#EC4899")},
        {QStringLiteral("Liver"), QStringLiteral("cross.vial.fill"), QStringLiteral("#10B981")},
        {QStringLiteral("Kidney"), QStringLiteral("testtube.2"), QStringLiteral("#06B6D4")},
        {QStringLiteral("Thyroid"), QStringLiteral("bolt.circle.fill"), QStringLiteral("#8B5CF6")},
        {QStringLiteral("Vitamins & minerals"), QStringLiteral("pills.fill"), QStringLiteral("#EAB308")},
        {QStringLiteral("Hormones"), QStringLiteral("atom"), QStringLiteral("#6366F1")},
        {QStringLiteral("Inflammation"), QStringLiteral("thermometer.medium"), QStringLiteral("#F43F5E")},
        {QStringLiteral("Other"), QStringLiteral("list.bullet.clipboard.fill"), QStringLiteral("#64748B")},
    };
    return styles;
}

QString panelDetail(const QList<LabMarker> &markers)
{
    const qsizetype n = markers.size();
    QString text = QString::number(n) + (n == 1 ? QStringLiteral(" marker") : QStringLiteral(" markers"));
    int ranged = 0;
    int outside = 0;
    for (const LabMarker &m : markers) {
        const MarkerStatus s = markerStatus(m);
        ranged += s != MarkerStatus::NoRange;
        outside += s == MarkerStatus::Below || s == MarkerStatus::Above;
    }
    if (ranged == 0)
        return text;
    return text + (outside > 0 ? QStringLiteral(" \u00b7 %1 outside the range").arg(outside)
                               : QStringLiteral(" \u00b7 all in range"));
}

namespace {

QString statusKey(MarkerStatus s)
{
    switch (s) {
    case MarkerStatus::Below:
        return QStringLiteral("low");
    case MarkerStatus::Above:
        return QStringLiteral("high");
    case MarkerStatus::InRange:
        return QStringLiteral("inRange");
    case MarkerStatus::NoRange:
        break;
    }
    return QStringLiteral("none");
}

QString statusText(MarkerStatus s)
{
    switch (s) {
    case MarkerStatus::Below:
        return QStringLiteral("Low");
    case MarkerStatus::Above:
        return QStringLiteral("High");
    case MarkerStatus::InRange:
        return QStringLiteral("In range");
    case MarkerStatus::NoRange:
        break;
    }
    return {};
}

// The results an open row's chart draws (a finite value and a date), oldest first as given.
QList<LabMarker> chartedResults(const QList<LabMarker> &history)
{
    QList<LabMarker> shown;
    for (const LabMarker &h : history)
        if (std::isfinite(h.value) && h.date.isValid())
            shown << h;
    return shown;
}

// The chart's dates in milliseconds: from the first test to the last, ten days more on each side
// when the healthy band is drawn (the latest test has a bound).
std::pair<qint64, qint64> chartSpan(const QList<LabMarker> &shown)
{
    if (shown.isEmpty())
        return {0, 0};
    const auto bounded = [](const std::optional<double> &b) { return b && std::isfinite(*b); };
    const bool band = bounded(shown.last().low) || bounded(shown.last().high);
    constexpr qint64 kBandMs = 864'000'000;
    return {shown.first().date.toMSecsSinceEpoch() - (band ? kBandMs : 0),
            shown.last().date.toMSecsSinceEpoch() + (band ? kBandMs : 0)};
}

// The date axis under an open row's chart: about six month starts inside the chart's dates,
// every 1, 2, 3, 4, 6, 12 or 24 months, the fewest apart that keep it to seven at most; the
// first test's date when no month starts inside. [{x (0…1), text ("Mar 25")}].
QVariantList markerDateTicks(const QList<LabMarker> &history, const QTimeZone &zone, const QLocale &locale)
{
    const QList<LabMarker> shown = chartedResults(history);
    if (shown.isEmpty())
        return {};
    const auto [from, to] = chartSpan(shown);
    const auto xOf = [from, to](qint64 ms) {
        return to > from ? std::clamp(double(ms - from) / double(to - from), 0.0, 1.0) : 0.5;
    };
    const auto label = [&locale](const QDate &day) { return formattedDay(day, DayForm::ShortMonthYear, locale); };
    const QDate first = QDateTime::fromMSecsSinceEpoch(from, zone).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(to, zone).date();
    QList<QDate> starts;
    for (QDate d = QDate(first.year(), first.month(), 1); d <= last; d = d.addMonths(1))
        if (d >= first)
            starts << d;
    QVariantList ticks;
    if (starts.isEmpty()) {
        ticks << QVariantMap{{QStringLiteral("x"), xOf(shown.first().date.toMSecsSinceEpoch())},
                             {QStringLiteral("text"), label(shown.first().date.toTimeZone(zone).date())}};
        return ticks;
    }
    for (const int step : {1, 2, 3, 4, 6, 12, 24, 60, 120}) {
        QList<QDate> picked;
        for (const QDate &d : starts)
            if ((d.year() * 12 + d.month() - 1) % step == 0)
                picked << d;
        if (picked.size() <= 7 || step == 120) {
            if (picked.isEmpty())
                picked << starts.first();
            for (const QDate &d : picked)
                ticks << QVariantMap{{QStringLiteral("x"), xOf(QDateTime(d, QTime(0, 0), zone).toMSecsSinceEpoch())},
                                     {QStringLiteral("text"), label(d)}};
            break;
        }
    }
    return ticks;
}

// The open chart's value scale: from every charted result and the latest test's bounds, lo − pad
// to hi + pad with pad the largest of 0.1, 2 % of |hi| and 18 % of the spread; and its axis, the
// multiples of a round step (1, 2, 2.5 or 5 × 10ⁿ, the smallest giving at most six) inside it.
// {lo, hi, ticks: [{y (0 at lo … 1 at hi), text}]}.
QVariantMap markerValueScale(const LabMarker &latest, const QList<LabMarker> &history)
{
    std::vector<double> values;
    for (const LabMarker &h : chartedResults(history))
        values.push_back(h.value);
    for (const std::optional<double> &b : {latest.low, latest.high})
        if (b && std::isfinite(*b))
            values.push_back(*b);
    const double lo = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    const double hi = values.empty() ? 1 : *std::max_element(values.begin(), values.end());
    const double pad = std::max({0.1, std::fabs(hi) * 0.02, (hi - lo) * 0.18});
    const double from = lo - pad;
    const double to = hi + pad;
    QVariantList ticks;
    const double span = to - from;
    if (std::isfinite(span) && span > 0) {
        double step = 0;
        const double magnitude = std::pow(10.0, std::floor(std::log10(span / 6)));
        for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            step = m * magnitude;
            if (std::floor(to / step + 1e-9) - std::ceil(from / step - 1e-9) + 1 <= 6)
                break;
        }
        for (double n = std::ceil(from / step - 1e-9); n * step <= to + step * 1e-9 && ticks.size() < 12; n += 1) {
            const double v = n * step;
            ticks << QVariantMap{{QStringLiteral("y"), (v - from) / span},
                                 {QStringLiteral("text"), numberText(std::fabs(v) < step * 1e-9 ? 0.0 : v)}};
        }
    }
    return {{QStringLiteral("lo"), from}, {QStringLiteral("hi"), to}, {QStringLiteral("ticks"), ticks}};
}

// The bubble's note for one test: "Healthy range 4–6 mmol/L" with the bounds it has, none without.
QString healthyRangeNote(const LabMarker &h)
{
    QStringList bounds;
    for (const std::optional<double> &b : {h.low, h.high})
        if (b && std::isfinite(*b))
            bounds << numberText(*b);
    if (bounds.isEmpty())
        return {};
    return QStringLiteral("Healthy range ") + bounds.join(QChar(0x2013)) + u' ' + h.unit;
}

QVariantMap markerValue(const LabMarker &m, const QList<LabMarker> &history, const QTimeZone &zone, const QLocale &locale)
{
    const MarkerStatus status = markerStatus(m);
    const std::optional<MarkerChange> change = markerChange(m, history);
    const RangeBarPlaces bar =
        rangeBarPlaces(m, change ? std::optional<double>(change->previous.value) : std::nullopt);
    const QString range = rangeText(m);
    const QString date = abbreviatedDate(m.date, zone, locale);
    QVariantMap map{{QStringLiteral("key"), m.key},
                    {QStringLiteral("name"), m.name},
                    {QStringLiteral("valueText"), (m.bound ? *m.bound + u' ' : QString()) + numberText(m.value)},
                    {QStringLiteral("unit"), unitText(m.unit)},
                    {QStringLiteral("rangeText"), range},
                    {QStringLiteral("detail"), range.isEmpty() ? date : QStringLiteral("Range ") + range + QStringLiteral(" \u00b7 ") + date},
                    {QStringLiteral("status"), statusKey(status)},
                    {QStringLiteral("statusText"), statusText(status)}};
    QVariantMap places{{QStringLiteral("low"), bar.low}, {QStringLiteral("high"), bar.high},
                       {QStringLiteral("value"), bar.value},
                       {QStringLiteral("hasLow"), m.low.has_value()}, {QStringLiteral("hasHigh"), m.high.has_value()}};
    if (bar.previous)
        places.insert(QStringLiteral("previous"), *bar.previous);
    map.insert(QStringLiteral("bar"), places);
    if (m.low && std::isfinite(*m.low))
        map.insert(QStringLiteral("low"), *m.low);
    if (m.high && std::isfinite(*m.high))
        map.insert(QStringLiteral("high"), *m.high);
    if (change) {
        map.insert(QStringLiteral("change"), rowChangeText(change->pct));
        map.insert(QStringLiteral("move"), cardChangeText(change->pct));
        map.insert(QStringLiteral("pct"), change->pct);
        map.insert(QStringLiteral("changeBetter"), !change->better ? QString()
                                                   : *change->better ? QStringLiteral("better")
                                                                     : QStringLiteral("worse"));
        map.insert(QStringLiteral("previousText"), numberText(change->previous.value));
        map.insert(QStringLiteral("changeHelp"), QStringLiteral("Was ") + numberText(change->previous.value) + u' '
                                                     + unitText(m.unit) + QStringLiteral(" on ")
                                                     + abbreviatedDate(change->previous.date, zone, locale));
        map.insert(QStringLiteral("previousDate"), change->previous.date);
    }
    map.insert(QStringLiteral("ticks"), markerDateTicks(history, zone, locale));
    map.insert(QStringLiteral("scale"), markerValueScale(m, history));
    return map;
}

} // namespace

QVariantList markerHistory(const QList<LabMarker> &history, const QTimeZone &zone, const QLocale &locale)
{
    const QList<LabMarker> shown = chartedResults(history);
    const auto [from, to] = chartSpan(shown);
    QVariantList points;
    for (const LabMarker &h : shown) {
        const double x = to > from ? double(h.date.toMSecsSinceEpoch() - from) / double(to - from) : 0.5;
        points << QVariantMap{{QStringLiteral("date"), h.date},
                              {QStringLiteral("dateText"), abbreviatedDate(h.date, zone, locale)},
                              {QStringLiteral("value"), h.value},
                              {QStringLiteral("text"), numberText(h.value)},
                              {QStringLiteral("status"), statusKey(markerStatus(h))},
                              {QStringLiteral("x"), std::clamp(x, 0.0, 1.0)},
                              {QStringLiteral("bubbleValue"), numberText(h.value) + u' ' + h.unit},
                              {QStringLiteral("note"), healthyRangeNote(h)}};
    }
    return points;
}

QVariantMap bloodWork(const QList<LabMarker> &latestIn, const std::function<QList<LabMarker>(const QString &)> &history,
                      const QList<LabMarker> &stored, const QTimeZone &zone, const QLocale &locale)
{
    QList<LabMarker> latest;
    for (const LabMarker &m : latestIn)
        if (std::isfinite(m.value) && m.date.isValid())
            latest << m;
    QVariantMap out;
    out.insert(QStringLiteral("count"), int(latest.size()));
    if (latest.isEmpty())
        return out;

    QHash<QString, QVariantMap> values;
    QList<std::pair<LabMarker, MarkerChange>> moves;
    QList<LabMarker> below;
    QList<LabMarker> above;
    int ranged = 0;
    int improved = 0;
    for (const LabMarker &m : latest) {
        const QList<LabMarker> past = history(m.key);
        values.insert(m.key, markerValue(m, past, zone, locale));
        const MarkerStatus s = markerStatus(m);
        ranged += s != MarkerStatus::NoRange;
        if (s == MarkerStatus::Below)
            below << m;
        else if (s == MarkerStatus::Above)
            above << m;
        if (const std::optional<MarkerChange> change = markerChange(m, past)) {
            if (change->better.value_or(false))
                ++improved;
            if (std::fabs(change->pct) >= 5)
                moves << std::pair{m, *change};
        }
    }
    const int inRange = ranged - int(below.size()) - int(above.size());
    QList<LabMarker> watch = above + below;
    std::stable_sort(watch.begin(), watch.end(), [](const LabMarker &a, const LabMarker &b) {
        return QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive) < 0;
    });
    std::stable_sort(moves.begin(), moves.end(),
                     [](const auto &a, const auto &b) { return std::fabs(a.second.pct) > std::fabs(b.second.pct); });

    out.insert(QStringLiteral("ranged"), ranged);
    out.insert(QStringLiteral("inRange"), inRange);
    out.insert(QStringLiteral("below"), int(below.size()));
    out.insert(QStringLiteral("above"), int(above.size()));
    out.insert(QStringLiteral("improved"), improved);
    if (ranged == 0) {
        out.insert(QStringLiteral("headline"), QStringLiteral("No ranges on this report"));
        out.insert(QStringLiteral("line"), QStringLiteral("Without the lab's reference ranges Mivel can't say what's in "
                                                          "range. Add the report again to read them."));
    } else {
        out.insert(QStringLiteral("headline"), watch.isEmpty() ? QStringLiteral("All in range")
                                                               : QStringLiteral("%1 to keep an eye on").arg(watch.size()));
        out.insert(QStringLiteral("line"), QStringLiteral("%1 of %2 markers inside the range on your latest tests")
                                               .arg(inRange)
                                               .arg(ranged));
    }
    out.insert(QStringLiteral("allInRange"), ranged > 0 && watch.isEmpty());
    QVariantList watchList;
    for (const LabMarker &m : watch)
        watchList << values.value(m.key);
    out.insert(QStringLiteral("watch"), watchList);
    QVariantList moveList;
    for (const auto &[m, change] : moves.mid(0, 3))
        moveList << values.value(m.key);
    out.insert(QStringLiteral("moves"), moveList);
    if (!moves.isEmpty()) {
        const QDate since = dayOf(moves.first().second.previous.date, zone);
        out.insert(QStringLiteral("since"), QStringLiteral("SINCE ")
                                                + skeletonText(since, QTime(), "yMMM", locale).value_or(QString()).toUpper());
    }

    QVariantList panels;
    for (const PanelStyle &style : bloodPanelStyles()) {
        QList<LabMarker> members;
        for (const LabMarker &m : latest)
            if (m.group == style.name)
                members << m;
        if (members.isEmpty())
            continue;
        QVariantList rows;
        for (const LabMarker &m : members)
            rows << values.value(m.key);
        panels << QVariantMap{{QStringLiteral("name"), style.name},
                              {QStringLiteral("symbol"), style.symbol},
                              {QStringLiteral("colour"), style.colour},
                              {QStringLiteral("detail"), panelDetail(members)},
                              {QStringLiteral("markers"), rows}};
    }
    out.insert(QStringLiteral("panels"), panels);

    // One row per report: the markers of one file on one calendar day, newest first.
    struct Report {
        QDateTime date;
        QString lab;
        std::optional<QString> file;
        int count = 0;
        QString key; // reportKey: what a removal names
    };
    QHash<QString, int> index;
    QList<Report> reports;
    for (const LabMarker &m : stored) {
        if (!m.date.isValid())
            continue;
        const QString key = reportKey(m, zone);
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            ++reports[*found].count;
            continue;
        }
        index.insert(key, int(reports.size()));
        // A lab's name as read from a report may carry the report's column gaps.
        reports << Report{m.date, m.lab.value_or(QString()).simplified(), m.report, 1, key};
    }
    std::stable_sort(reports.begin(), reports.end(), [](const Report &a, const Report &b) { return a.date > b.date; });
    QVariantList reportList;
    for (const Report &r : reports) {
        QStringList detail;
        if (!r.lab.isEmpty())
            detail << r.lab;
        detail << QStringLiteral("%1 values").arg(r.count);
        reportList << QVariantMap{{QStringLiteral("date"), longDate(r.date, zone, locale)},
                                  {QStringLiteral("file"), r.file.value_or(QString())},
                                  {QStringLiteral("count"), r.count},
                                  {QStringLiteral("key"), r.key},
                                  {QStringLiteral("detail"), detail.join(QStringLiteral(" \u00b7 "))}};
    }
    out.insert(QStringLiteral("reports"), reportList);
    if (!reports.isEmpty()) {
        out.insert(QStringLiteral("lastTest"), QStringLiteral("Last test ") + abbreviatedDate(reports.first().date, zone, locale));
        out.insert(QStringLiteral("lastBloodTest"),
                   QStringLiteral("Last blood test ") + abbreviatedDate(reports.first().date, zone, locale));
    }
    return out;
}

QString pageSubtitle(const std::optional<QDateTime> &synced, const QVariantMap &blood, const QDateTime &now,
                     const QTimeZone &zone, HourCycle hours, const QLocale &locale)
{
    QStringList pieces;
    if (synced && synced->isValid())
        pieces << QStringLiteral("Wearables synced ") + relativeDayTime(*synced, now, locale, zone, hours);
    const qsizetype reports = blood.value(QStringLiteral("reports")).toList().size();
    if (reports > 0)
        pieces << blood.value(QStringLiteral("lastBloodTest")).toString();
    if (reports > 1)
        pieces << QString::number(reports) + QStringLiteral(" reports");
    return pieces.isEmpty() ? QStringLiteral("Your blood tests and wearables, side by side") : pieces.join(QStringLiteral(" · "));
}

} // namespace mivel::health
