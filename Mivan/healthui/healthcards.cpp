#include "healthui/healthcards.h"

#include "app/skeletondate.h"

#include <QMap>
#include <QSet>
#include <QVariantList>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mivel::health {

namespace {

std::optional<double> finite(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

qint64 whole(double value)
{
    return std::llround(std::clamp(value, -1e15, 1e15));
}

QString tierWords(Readiness::Tier tier)
{
    switch (tier) {
    case Readiness::Tier::Push:
        return QStringLiteral("Ready to push");
    case Readiness::Tier::Steady:
        return QStringLiteral("A steady day");
    case Readiness::Tier::Easy:
        return QStringLiteral("Take it easy today");
    case Readiness::Tier::Unknown:
        break;
    }
    return QStringLiteral("Health");
}

QString tierAdvice(Readiness::Tier tier)
{
    switch (tier) {
    case Readiness::Tier::Push:
        return QStringLiteral("a good day for a hard session");
    case Readiness::Tier::Steady:
        return QStringLiteral("a day for steady effort");
    case Readiness::Tier::Easy:
        return QStringLiteral("a day to take it easy");
    case Readiness::Tier::Unknown:
        break;
    }
    return {};
}

struct Verdict {
    const char *key;
    const char *label;
    const char *colour;
};
constexpr Verdict kOptimal{"optimal", "Optimal", "#4ADE80"};
constexpr Verdict kGood{"good", "Good", "#7DD3FC"};
constexpr Verdict kAttention{"attention", "Pay attention", "#FDBA74"};

QVariantMap row(const QString &name, const QString &value, const Verdict &verdict, double fill, const QString &why)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("value"), value},
            {QStringLiteral("verdict"), QString::fromLatin1(verdict.key)},
            {QStringLiteral("label"), QString::fromLatin1(verdict.label)},
            {QStringLiteral("colour"), QString::fromLatin1(verdict.colour)},
            {QStringLiteral("fill"), std::clamp(fill, 0.0, 1.0)},
            {QStringLiteral("why"), why}};
}

const Verdict &higherIsBetter(double ratio)
{
    return ratio >= 1 ? kOptimal : ratio >= 0.92 ? kGood : kAttention;
}

} // namespace

QString sourcesLine(const MetricHistory &history, const QStringList &connected)
{
    QSet<QString> seen;
    for (const QList<DailyMetric> &values : history)
        for (qsizetype i = std::max<qsizetype>(0, values.size() - 14); i < values.size(); ++i)
            seen.insert(values[i].source.toLower());
    const auto any = [&seen](const char *part) {
        return std::any_of(seen.cbegin(), seen.cend(), [part](const QString &s) { return s.contains(QLatin1String(part)); });
    };
    QStringList names;
    if (connected.contains(QStringLiteral("WHOOP")) || any("whoop"))
        names << QStringLiteral("WHOOP");
    if (connected.contains(QStringLiteral("Fitbit")) || any("fitbit"))
        names << QStringLiteral("Fitbit");
    if (any("apple"))
        names << QStringLiteral("Apple Health");
    if (names.size() < 2)
        return names.value(0);
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

int weekOfYear(QDate day, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toLatin1().constData());
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(where, status));
    if (U_FAILURE(status) || !calendar)
        return day.weekNumber();
    calendar->clear();
    calendar->set(day.year(), day.month() - 1, day.day(), 12, 0, 0);
    const int week = calendar->get(UCAL_WEEK_OF_YEAR, status);
    return U_FAILURE(status) ? day.weekNumber() : week;
}

QVariantMap headline(const Readiness &readiness, const MetricHistory &history, const QStringList &connected,
                     const QDateTime &now, const QLocale &locale)
{
    const QString sources = sourcesLine(history, connected);
    QStringList parts;
    if (const auto sleep = finite(readiness.sleep))
        parts << hoursText(*sleep) + QStringLiteral(" asleep");
    if (const auto recovery = finite(readiness.recovery))
        parts << QString::number(whole(*recovery)) + QStringLiteral("% recovered");
    if (const QString advice = tierAdvice(readiness.tier); !advice.isEmpty())
        parts << advice;
    return {{QStringLiteral("eyebrow"), sources.isEmpty() ? QStringLiteral("Health") : QStringLiteral("Health \u00b7 ") + sources},
            {QStringLiteral("words"), tierWords(readiness.tier)},
            {QStringLiteral("week"), QStringLiteral(" \u00b7 week %1").arg(weekOfYear(now.date(), locale))},
            {QStringLiteral("subtitle"), parts.join(QStringLiteral(" \u00b7 "))}};
}

QVariantMap contributors(const Readiness &readiness, const MetricHistory &history, const QDateTime &now,
                         const QTimeZone &zone)
{
    const auto usualOf = [&](const std::optional<double> &given, MetricKind kind) -> std::optional<double> {
        if (const auto u = finite(given))
            return u;
        return finite(usualValue(history.value(kind), now, zone));
    };
    QVariantList rows;
    if (const auto hrv = finite(readiness.hrv)) {
        if (const auto u = usualOf(readiness.usualHRV, MetricKind::Hrv); u && *u > 0) {
            const double ratio = *hrv / *u;
            rows << row(QStringLiteral("Heart-rate variability"), QStringLiteral("%1 ms").arg(whole(*hrv)),
                        higherIsBetter(ratio), std::min(ratio * 0.75, 1.0),
                        QStringLiteral("Your usual is %1 ms: higher means more recovered").arg(whole(*u)));
        }
    }
    if (const auto rest = finite(readiness.restingHR)) {
        if (const auto u = usualOf(readiness.usualRestingHR, MetricKind::RestingHR); u && *u > 0) {
            const double t = 2 - *rest / *u;
            rows << row(QStringLiteral("Resting heart rate"), QStringLiteral("%1 bpm").arg(whole(*rest)), higherIsBetter(t),
                        std::min(std::max(t * 0.75, 0.1), 1.0),
                        QStringLiteral("Your usual is %1 bpm: lower means more rested").arg(whole(*u)));
        }
    }
    const auto sleep = finite(readiness.sleep);
    const auto usualSleep = finite(readiness.usualSleep);
    if (sleep && usualSleep && *usualSleep > 0) {
        const double ratio = *sleep / *usualSleep;
        rows << row(QStringLiteral("Sleep"), hoursText(*sleep), higherIsBetter(ratio), std::min(ratio * 0.75, 1.0),
                    QStringLiteral("Your usual night is ") + hoursText(*usualSleep));
    }
    // The newest strain, whatever its day (the history holds finite values only), named by its day.
    const QList<DailyMetric> strain = history.value(MetricKind::Strain);
    if (!strain.isEmpty()) {
        if (const auto u = finite(usualValue(strain, now, zone)); u && *u > 0) {
            const double latest = strain.constLast().value;
            const double ratio = latest / *u;
            const Verdict &verdict = ratio <= 1.1 ? kOptimal : ratio <= 1.4 ? kGood : kAttention;
            const QDate day = strain.constLast().day.toTimeZone(zone).date();
            const qint64 ago = day.daysTo(now.toTimeZone(zone).date());
            const QLocale locale;
            const QString name = ago == 0 ? QStringLiteral("Today's strain")
                : ago == 1                ? QStringLiteral("Yesterday's strain")
                                          : QStringLiteral("Strain on ")
                        + skeletonText(day, QTime(12, 0), "EEEdMMM", locale).value_or(locale.toString(day, QStringLiteral("ddd d MMM")));
            rows << row(name, QString::asprintf("%.1f", latest), verdict,
                        std::min(latest / 21.0, 1.0),
                        QStringLiteral("Your usual day is %1: a much harder day takes more recovering from")
                            .arg(QString::asprintf("%.1f", *u)));
        }
    }
    const auto recovery = finite(readiness.recovery);
    return {{QStringLiteral("title"), recovery ? QStringLiteral("What made today's %1%").arg(whole(*recovery))
                                               : QStringLiteral("What made today")},
            {QStringLiteral("rows"), rows}};
}

QVariantMap sleepColumns(const Readiness &readiness, const MetricHistory &history, const QList<SleepNight> &recorded,
                         const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDate today = now.toTimeZone(zone).date();
    const auto dayOf = [&zone](const QDateTime &at) { return at.toTimeZone(zone).date(); };
    // The last 30 calendar days (today and the 29 before), their last seven values.
    QList<DailyMetric> source;
    for (const DailyMetric &m : history.value(MetricKind::Sleep))
        if (std::isfinite(m.value) && dayOf(m.day).isValid() && dayOf(m.day).daysTo(today) <= 29)
            source << m;
    std::stable_sort(source.begin(), source.end(), [](const DailyMetric &a, const DailyMetric &b) { return a.day < b.day; });
    source = source.mid(std::max<qsizetype>(0, source.size() - 7));
    // A day's value of a kind: the first one of that day.
    const auto dayValues = [&](MetricKind kind) {
        QMap<QDate, double> out;
        for (const DailyMetric &m : history.value(kind))
            if (std::isfinite(m.value) && !out.contains(dayOf(m.day)))
                out.insert(dayOf(m.day), m.value);
        return out;
    };
    const QMap<QDate, double> deepOf = dayValues(MetricKind::DeepSleep), remOf = dayValues(MetricKind::RemSleep),
                              lightOf = dayValues(MetricKind::LightSleep), awakeOf = dayValues(MetricKind::AwakeSleep);
    QList<SleepNight> ended = recorded;
    std::stable_sort(ended.begin(), ended.end(), [](const SleepNight &a, const SleepNight &b) { return a.end < b.end; });
    QMap<QDate, double> recordedAwake;
    for (const SleepNight &night : ended)
        if (night.awake && std::isfinite(*night.awake) && !recordedAwake.contains(dayOf(night.end)))
            recordedAwake.insert(dayOf(night.end), *night.awake);

    std::optional<double> usual = finite(readiness.usualSleep);
    if (!usual)
        usual = finite(usualValue(history.value(MetricKind::Sleep), now, zone));

    struct Night {
        DailyMetric metric;
        double deep, rem, light;
        std::optional<double> awake;
    };
    QList<Night> nights;
    bool anyAwake = false;
    double highest = 0;
    for (const DailyMetric &m : source) {
        const QDate day = dayOf(m.day);
        Night n{m, std::max(0.0, deepOf.value(day, 0)), std::max(0.0, remOf.value(day, 0)), 0, std::nullopt};
        n.light = lightOf.contains(day) ? std::max(0.0, lightOf.value(day)) : std::max(0.0, m.value - n.deep - n.rem);
        if (awakeOf.contains(day))
            n.awake = std::max(0.0, awakeOf.value(day));
        else if (recordedAwake.contains(day))
            n.awake = std::max(0.0, recordedAwake.value(day));
        anyAwake = anyAwake || n.awake.has_value();
        highest = std::max(highest, m.value + n.awake.value_or(0));
        nights << n;
    }
    const double ceiling = nights.isEmpty() ? 9.0 : std::max(highest + 0.5, 9.0);

    struct Stage {
        const char *name;
        const char *label;
        const char *colour;
        bool glows;
    };
    constexpr Stage kDeep{"deep", "Deep", "#4F46E5", true}, kLight{"light", "Light", "#60A5FA", false},
        kRem{"rem", "REM", "#7DD3FC", true}, kAwake{"awake", "Awake", "#FB923C", true};
    QVariantList columns;
    for (const Night &n : nights) {
        const QDate day = dayOf(n.metric.day);
        const auto part = [](const Stage &stage, double value) {
            return QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("color"), QString::fromLatin1(stage.colour)},
                               {QStringLiteral("glows"), stage.glows}};
        };
        const auto readout = [](const Stage &stage, double value) {
            return QVariantMap{{QStringLiteral("color"), QString::fromLatin1(stage.colour)},
                               {QStringLiteral("label"), QString::fromLatin1(stage.label)},
                               {QStringLiteral("value"), hoursText(value)}};
        };
        QVariantList parts{part(kDeep, n.deep), part(kLight, n.light), part(kRem, n.rem)};
        QVariantList rows{readout(kDeep, n.deep), readout(kLight, n.light), readout(kRem, n.rem)};
        if (anyAwake)
            parts << part(kAwake, n.awake.value_or(0));
        if (n.awake)
            rows << readout(kAwake, *n.awake);
        const QString title = skeletonText(day, QTime(12, 0), "EEEEdMMM", locale).value_or(locale.toString(day, QStringLiteral("dddd d MMM")))
            + QStringLiteral(" \u00b7 ") + hoursText(n.metric.value) + QStringLiteral(" asleep");
        columns << QVariantMap{
            {QStringLiteral("day"), skeletonText(day, QTime(12, 0), "EEE", locale).value_or(locale.dayName(day.dayOfWeek(), QLocale::ShortFormat))},
            {QStringLiteral("title"), title},
            {QStringLiteral("hours"), hoursText(n.metric.value)},
            {QStringLiteral("short"), usual.has_value() && n.metric.value < *usual - 0.35},
            {QStringLiteral("value"), std::max(n.metric.value + n.awake.value_or(0), 0.01)},
            {QStringLiteral("parts"), parts},
            {QStringLiteral("rows"), rows},
        };
    }
    QVariantMap out{{QStringLiteral("nights"), columns}, {QStringLiteral("ceiling"), ceiling}};
    QStringList stages{QStringLiteral("deep"), QStringLiteral("light"), QStringLiteral("rem")};
    if (anyAwake)
        stages << QStringLiteral("awake");
    out.insert(QStringLiteral("stages"), stages);
    if (usual) {
        out.insert(QStringLiteral("usual"), *usual);
        out.insert(QStringLiteral("usualText"), QStringLiteral("usual ") + hoursText(*usual));
    }
    return out;
}

} // namespace mivel::health
