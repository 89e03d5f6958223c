#include "healthui/trainingsection.h"

#include "app/skeletondate.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthstore/workoutkind.h"
#include "training/trainingplan.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

using training::TrainingSummary;
using training::TrainingWeek;
using ::mivel::training::WorkoutKind;

// Halves away from zero; none for a number that isn't finite or can't be a whole number.
std::optional<qint64> whole(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15)
        return std::nullopt;
    return qint64(std::round(x));
}

// The whole part (the fraction dropped, never rounded up).
QString wholePart(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15)
        return QStringLiteral("\u2014");
    return QString::number(qint64(std::trunc(x)));
}

std::optional<double> finite(const std::optional<double> &x)
{
    return x && std::isfinite(*x) ? x : std::nullopt;
}

// The mean of the values the workouts have; none when none has one.
std::optional<double> meanOf(const QList<Workout> &workouts, std::optional<double> Workout::*field)
{
    double sum = 0;
    int count = 0;
    for (const Workout &w : workouts)
        if (const auto v = finite(w.*field)) {
            sum += *v;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

QDate dayOf(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).date();
}

constexpr WorkoutKind kMixOrder[] = {WorkoutKind::Cardio, WorkoutKind::Strength, WorkoutKind::Sport, WorkoutKind::Walk,
                                     WorkoutKind::Mobility};

QString kindKey(WorkoutKind kind)
{
    switch (kind) {
    case WorkoutKind::Cardio: return QStringLiteral("cardio");
    case WorkoutKind::Strength: return QStringLiteral("strength");
    case WorkoutKind::Sport: return QStringLiteral("sport");
    case WorkoutKind::Mobility: return QStringLiteral("mobility");
    case WorkoutKind::Walk: break;
    }
    return QStringLiteral("walk");
}

// "▲ 12%", "▼ 100%" or "on pace" against the usual week, or nothing without a usual week.
QString paceText(const TrainingSummary &s, const QDateTime &now)
{
    if (!s.usual || !(*s.usual > 0) || s.weeks.isEmpty())
        return {};
    const TrainingWeek &week = s.weeks.last();
    const double days = double(week.start.secsTo(now)) / 86400.0;
    const double share = days < 7 ? std::max(days, 1.0) : 7.0;
    const double expected = *s.usual * share / 7;
    const double p = (week.minutes - expected) / expected;
    if (!std::isfinite(p))
        return {};
    if (std::fabs(p) >= 0.1)
        return (p > 0 ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + QString::number(whole(std::fabs(p) * 100).value_or(0))
            + QStringLiteral("%");
    return QStringLiteral("on pace");
}

QVariantMap tile(const char *key, const char *title, const char *symbol, const QString &tint, double value, const char *format,
                 const QString &unit, const QString &delta, const char *accessory, const QLocale &locale)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("title"), QString::fromLatin1(title)},
            {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("value"), value},
            {QStringLiteral("format"), QString::fromLatin1(format)},
            {QStringLiteral("text"), trainingNumberText(QString::fromLatin1(format), value, locale)},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("delta"), delta},
            {QStringLiteral("accessory"), QString::fromLatin1(accessory)}};
}

QVariantList tiles(const TrainingSummary &s, const QDateTime &now, const QLocale &locale)
{
    QVariantList out;
    const double minutes = s.weeks.isEmpty() ? 0 : s.weeks.last().minutes;
    const bool usual = s.usual && *s.usual > 0;
    QVariantMap week = tile("week", "This week", "timer", QStringLiteral("#F97316"), minutes, "hours", QString(), paceText(s, now),
                            usual ? "meter" : "note", locale);
    if (usual)
        week.insert(QStringLiteral("meter"),
                    QVariantMap{{QStringLiteral("fraction"), std::clamp(minutes / *s.usual, 0.0, 1.0)},
                                {QStringLiteral("label"), QStringLiteral("usual ") + hoursText(*s.usual / 60)}});
    else
        week.insert(QStringLiteral("note"), QStringLiteral("Your usual shows after two weeks"));
    out << week;

    const int count = int(s.thisWeek.size());
    out << tile("sessions", "Sessions", "calendar", QStringLiteral("#8B5CF6"), count, "count",
                count == 1 ? QStringLiteral("workout") : QStringLiteral("workouts"), QString(), "dots", locale);

    if (const auto strain = meanOf(s.thisWeek, &Workout::strain))
        out << tile("strain", "Avg strain", "flame.fill", strainColour(*strain), *strain, "strain", QStringLiteral("of 21"), QString(),
                    "strain", locale);
    else
        out << tile("heartRate", "Avg heart rate", "heart.fill", QStringLiteral("#EF4444"),
                    meanOf(s.thisWeek, &Workout::averageHR).value_or(0), "bpm", QStringLiteral("bpm"), QString(), "mix", locale);

    double calories = 0;
    for (const Workout &w : s.thisWeek)
        if (const auto c = finite(w.calories))
            calories += *c;
    out << tile("calories", "Calories", "bolt.fill", QStringLiteral("#EAB308"), calories, "kcal", QStringLiteral("kcal"), QString(),
                "mix", locale);
    // The entrance's order: the header is 0, the tiles 1 to 4.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QVariantMap t = out.at(i).toMap();
        t.insert(QStringLiteral("position"), int(i + 1));
        out[i] = t;
    }
    return out;
}

QVariantList weekDots(const TrainingSummary &s, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDate first = dayOf(training::weekStart(now, zone, locale.firstDayOfWeek()), zone);
    const QDate today = dayOf(now, zone);
    QVariantList out;
    for (int i = 0; i < 7; ++i) {
        const QDate day = first.addDays(i);
        const Workout *found = nullptr;
        for (const Workout &w : s.thisWeek)
            if (dayOf(w.start, zone) == day) {
                found = &w;
                break;
            }
        QVariantMap dot{{QStringLiteral("letter"), locale.standaloneDayName(day.dayOfWeek(), QLocale::NarrowFormat)},
                        {QStringLiteral("today"), day == today}};
        if (found) {
            dot.insert(QStringLiteral("colour"), ::mivel::training::kindColour(::mivel::training::workoutKind(found->sport)));
            dot.insert(QStringLiteral("tooltip"),
                       found->sport + QStringLiteral(" \u00B7 ") + hoursText(training::workoutMinutes(*found) / 60));
        } else {
            dot.insert(QStringLiteral("colour"), QString());
            dot.insert(QStringLiteral("tooltip"), locale.dayName(day.dayOfWeek(), QLocale::LongFormat));
        }
        out << dot;
    }
    return out;
}

QVariantMap kindMix(const QList<Workout> &workouts)
{
    QMap<WorkoutKind, double> minutes;
    double total = 0;
    for (const Workout &w : workouts) {
        const double m = training::workoutMinutes(w);
        minutes[::mivel::training::workoutKind(w.sport)] += m;
        total += m;
    }
    total = std::max(total, 1.0);
    QVariantList segments;
    QStringList names;
    for (WorkoutKind kind : kMixOrder) {
        const double m = minutes.value(kind);
        if (!(m > 0))
            continue;
        segments << QVariantMap{{QStringLiteral("kind"), kindKey(kind)},
                                {QStringLiteral("colour"), ::mivel::training::kindColour(kind)},
                                {QStringLiteral("share"), m / total}};
        names << ::mivel::training::kindTitle(kind);
    }
    return {{QStringLiteral("segments"), segments},
            {QStringLiteral("label"), names.isEmpty() ? QStringLiteral("No sessions yet") : names.join(QStringLiteral(" \u00B7 "))}};
}

QVariantMap load(const TrainingSummary &s, const QTimeZone &zone, const QLocale &locale)
{
    bool any = false;
    QVariantList values;
    QStringList titles;
    for (const TrainingWeek &w : s.weeks) {
        for (double m : w.byKind)
            any = any || m > 0;
        values << w.minutes / 60;
        const QDate day = dayOf(w.start, zone);
        titles << QStringLiteral("Week of ") + skeletonText(day, QTime(12, 0), "dMMM", locale).value_or(locale.toString(day, QStringLiteral("d MMM")));
    }
    QStringList chips;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, s.sports.size()); ++i)
        chips << s.sports.at(i).name + QStringLiteral(" \u00B7 ") + QString::number(s.sports.at(i).sessions) + QStringLiteral("\u00D7");
    return {{QStringLiteral("subtitle"), QStringLiteral("hours a week \u00B7 last %1 weeks").arg(s.weeks.size())},
            {QStringLiteral("hasChart"), any},
            {QStringLiteral("values"), values},
            {QStringLiteral("label"), s.weeks.isEmpty() ? QString() : hoursText(s.weeks.last().minutes / 60) + QStringLiteral(" this week")},
            {QStringLiteral("titles"), titles},
            {QStringLiteral("chips"), chips}};
}

QVariantList insights(const TrainingSummary &s)
{
    QVariantList out;
    QSet<QString> ids;
    for (const training::TrainingInsight &i : s.insights) {
        // Two families may give one title (bouncing back in recovery and in HRV): each card its own id.
        QString id = i.title;
        for (int n = 2; ids.contains(id); ++n)
            id = i.title + QStringLiteral(" #") + QString::number(n);
        ids.insert(id);
        const QString figure = !i.good ? i.tint : *i.good ? QStringLiteral("#30D158") : QStringLiteral("#FF9F0A");
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("symbol"), i.symbol},
                           {QStringLiteral("tint"), i.tint},
                           {QStringLiteral("title"), i.title},
                           {QStringLiteral("detail"), i.detail},
                           {QStringLiteral("basis"), i.basis},
                           {QStringLiteral("highlight"), i.highlight.value_or(QString())},
                           {QStringLiteral("caption"), i.highlight ? i.caption.value_or(QString()) : QString()},
                           {QStringLiteral("figureColour"), figure}};
    }
    return out;
}

QVariantMap sessionRow(const Workout &w, const QTimeZone &zone, const QLocale &locale, HourCycle clockHours)
{
    const QDateTime local = w.start.toTimeZone(zone);
    const WorkoutKind kind = ::mivel::training::workoutKind(w.sport);
    const double minutes = training::workoutMinutes(w);
    const bool hard = training::isHard(w);
    QVariantMap row{{QStringLiteral("id"), w.id},
                    {QStringLiteral("sport"), w.sport},
                    {QStringLiteral("symbol"), ::mivel::training::workoutSymbol(w.sport)},
                    {QStringLiteral("kindColour"), ::mivel::training::kindColour(kind)},
                    {QStringLiteral("hard"), hard},
                    {QStringLiteral("date"), skeletonText(local.date(), local.time(), "EEEdMMM", locale)
                                                 .value_or(locale.toString(local.date(), QStringLiteral("ddd d MMM")))},
                    {QStringLiteral("time"), clockText(local.time(), locale, clockHours)},
                    {QStringLiteral("duration"), hoursText(minutes / 60)}};
    const auto strain = finite(w.strain);
    row.insert(QStringLiteral("strain"), strain ? numberText(*strain) : QStringLiteral("\u2014"));
    row.insert(QStringLiteral("strainColour"), strain ? strainColour(*strain) : QString());
    const auto hr = finite(w.averageHR);
    row.insert(QStringLiteral("heartRate"), hr ? wholePart(*hr) + QStringLiteral(" bpm") : QStringLiteral("\u2014"));
    const auto kcal = finite(w.calories);
    row.insert(QStringLiteral("calories"), kcal ? wholePart(*kcal) + QStringLiteral(" kcal") : QStringLiteral("\u2014"));

    // The zones: a value that isn't finite or is below 0 counts as none.
    QList<double> zones;
    if (w.zones)
        for (double z : *w.zones)
            zones << (std::isfinite(z) && z > 0 ? z : 0.0);
    double total = 0, largest = 0;
    for (double z : zones) {
        total += z;
        largest = std::max(largest, z);
    }
    const int n = int(zones.size());
    QVariantList strip, lines;
    if (total > 0) {
        for (int i = 0; i < n; ++i)
            if (zones.at(i) > 0)
                strip << QVariantMap{{QStringLiteral("index"), i},
                                     {QStringLiteral("colour"), zoneColour(i, n)},
                                     {QStringLiteral("share"), zones.at(i) / total}};
        const double scale = std::max(largest, 1.0);
        for (int i = n - 1; i >= 0; --i)
            lines << QVariantMap{{QStringLiteral("index"), i},
                                 {QStringLiteral("name"), zoneName(i, n)},
                                 {QStringLiteral("colour"), zoneColour(i, n)},
                                 {QStringLiteral("fraction"), zones.at(i) / scale},
                                 {QStringLiteral("minutes"), QString::number(whole(zones.at(i)).value_or(0)) + QStringLiteral(" min")},
                                 {QStringLiteral("delay"), (n - i) * 0.04}};
    }
    row.insert(QStringLiteral("strip"), QVariantMap{{QStringLiteral("count"), n}, {QStringLiteral("segments"), strip}});
    row.insert(QStringLiteral("zones"), lines);

    QVariantList facts;
    const auto fact = [&](const QString &label, const QString &value) {
        facts << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    fact(QStringLiteral("Started"), mediumDayText(local.date(), locale) + QStringLiteral(", ") + clockText(local.time(), locale, clockHours));
    if (const auto max = finite(w.maxHR))
        fact(QStringLiteral("Max heart rate"), wholePart(*max) + QStringLiteral(" bpm"));
    if (const auto distance = finite(w.distance); distance && *distance >= 100)
        fact(QStringLiteral("Distance"), QString::asprintf("%.2f km", *distance / 1000));
    if (kcal)
        fact(QStringLiteral("Calories"), wholePart(*kcal) + QStringLiteral(" kcal"));
    fact(QStringLiteral("From"), w.source);
    if (hard)
        fact(QStringLiteral("Why hard"), strain ? QStringLiteral("strain ") + numberText(*strain) + QStringLiteral(", 14 or more")
                                                : QStringLiteral("long, or much of it in the top zones"));
    row.insert(QStringLiteral("facts"), facts);
    return row;
}

} // namespace

QString trainingNumberText(const QString &format, double value, const QLocale &locale)
{
    if (format == QLatin1String("hours"))
        return hoursText(value / 60);
    if (format == QLatin1String("count"))
        return whole(value) ? QString::number(*whole(value)) : QStringLiteral("\u2014");
    if (format == QLatin1String("strain"))
        return std::isfinite(value) ? numberText(std::round(value * 10) / 10) : QStringLiteral("\u2014");
    if (format == QLatin1String("bpm"))
        return value > 0 ? wholePart(value) : QStringLiteral("\u2014");
    if (format == QLatin1String("kcal"))
        return whole(value) ? locale.toString(*whole(value)) : QStringLiteral("\u2014");
    return numberText(value);
}

QString strainColour(double strain)
{
    if (strain < 10)
        return QStringLiteral("#38BDF8");
    if (strain < 14)
        return QStringLiteral("#22C55E");
    if (strain < 18)
        return QStringLiteral("#F97316");
    return QStringLiteral("#EF4444");
}

QString zoneName(int index, int count)
{
    static const char *six[] = {"Very light", "Light", "Moderate", "Hard", "Very hard", "Max"};
    static const char *four[] = {"Below zones", "Fat burn", "Cardio", "Peak"};
    if (count >= 6)
        return QString::fromLatin1(six[std::clamp(index, 0, 5)]);
    if (count == 4)
        return QString::fromLatin1(four[std::clamp(index, 0, 3)]);
    return QStringLiteral("Zone ") + QString::number(index);
}

QString zoneColour(int index, int count)
{
    static const char *six[] = {"#94A3B8", "#38BDF8", "#22C55E", "#EAB308", "#F97316", "#EF4444"};
    static const char *four[] = {"#94A3B8", "#22C55E", "#F97316", "#EF4444"};
    if (count == 4)
        return QString::fromLatin1(four[std::clamp(index, 0, 3)]);
    // Six or more take the row as it is; fewer its last `count` colours.
    const int offset = count >= 6 ? 0 : 6 - std::max(count, 1);
    return QString::fromLatin1(six[std::clamp(offset + index, 0, 5)]);
}

QVariantMap trainingSection(const TrainingSummary &s, const QDateTime &now, const QTimeZone &zone, const QLocale &locale,
                            HourCycle clockHours)
{
    const bool hasSessions = std::any_of(s.weeks.begin(), s.weeks.end(), [](const TrainingWeek &w) { return w.sessions > 0; });
    QString detail = QStringLiteral("From WHOOP, Fitbit or Apple Health");
    if (hasSessions) {
        QStringList sources;
        for (const Workout &w : s.recent)
            if (!sources.contains(w.source))
                sources << w.source;
        std::sort(sources.begin(), sources.end());
        detail = QStringLiteral("Last 8 weeks");
        for (const QString &source : sources)
            detail += QStringLiteral(" \u00B7 ") + source;
    }
    const auto meanStrain = meanOf(s.thisWeek, &Workout::strain);
    const double strain = meanStrain.value_or(0);
    QVariantList sessions;
    for (const Workout &w : s.recent)
        sessions << sessionRow(w, zone, locale, clockHours);
    return {{QStringLiteral("detail"), detail},
            {QStringLiteral("hasSessions"), hasSessions},
            {QStringLiteral("tiles"), tiles(s, now, locale)},
            {QStringLiteral("dots"), weekDots(s, now, zone, locale)},
            {QStringLiteral("strain"), QVariantMap{{QStringLiteral("value"), strain},
                                                   {QStringLiteral("fraction"), std::clamp(strain / 21, 0.0, 1.0)},
                                                   {QStringLiteral("label"), QStringLiteral("Strain ") + numberText(strain) + QStringLiteral(" of 21")}}},
            {QStringLiteral("mix"), kindMix(s.thisWeek)},
            {QStringLiteral("load"), load(s, zone, locale)},
            {QStringLiteral("insights"), insights(s)},
            {QStringLiteral("sessions"), sessions}};
}

QVariantMap readTrainingSection(const HealthStore &store, const QDateTime &now, const QLocale &locale,
                                HourCycle clockHours)
{
    const std::shared_ptr<const Chosen> chosen = store.chosen(now);
    training::TrainingInputs in;
    in.workouts = chosen->workouts;
    in.metrics = chosen->metrics;
    in.markers = store.data().markers;
    in.now = now;
    in.zone = store.zone();
    in.firstDay = locale.firstDayOfWeek();
    return trainingSection(training::buildSummary(in), now, store.zone(), locale, clockHours);
}

} // namespace mivel::health
