// The training insights: this week's pace against the usual one, the mornings and nights after
// hard days, resting heart rate and HRV beside eight weeks of volume, and the last blood test
// beside the training. Each is made only when its data clear the thresholds, so the list is
// often short or empty.
#include "training/trainingsummary.h"

#include "app/skeletondate.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthnumbers.h"
#include "training/trainingplan.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mivel::health::training {

namespace {

constexpr qint64 kDay = 86400;
const QString kMinus = QStringLiteral("\u2212");

// Rounded to a whole number, halves away from zero, written as a plain integer.
QString rounded(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("\u2014");
    return QString::number(qint64(std::round(std::clamp(x, -9.0e15, 9.0e15))));
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

// The values of `kind` from `since` on, by calendar day in `zone`, the first of a day winning.
QHash<QDate, double> dailyValues(MetricKind kind, const QList<DailyMetric> &metrics, const QDateTime &since,
                                 const QTimeZone &zone)
{
    QHash<QDate, double> out;
    for (const DailyMetric &m : metrics) {
        if (m.kind != kind || !m.day.isValid() || m.day < since || !std::isfinite(m.value))
            continue;
        const QDate day = m.day.toTimeZone(zone).date();
        if (!out.contains(day))
            out.insert(day, m.value);
    }
    return out;
}

struct WindowMean {
    double mean = 0;
    int count = 0;
};

// The mean of every value of `kind` in [from, to), from ten values on (not merged per day).
std::optional<WindowMean> windowMean(MetricKind kind, const QDateTime &from, const QDateTime &to,
                                     const QList<DailyMetric> &metrics)
{
    double sum = 0;
    int count = 0;
    for (const DailyMetric &m : metrics)
        if (m.kind == kind && m.day.isValid() && m.day >= from && m.day < to && std::isfinite(m.value)) {
            sum += m.value;
            ++count;
        }
    if (count < 10)
        return std::nullopt;
    return WindowMean{sum / count, count};
}

} // namespace

QList<TrainingInsight> paceInsights(const QList<TrainingWeek> &weeks, const QDateTime &now)
{
    if (weeks.isEmpty())
        return {};
    const TrainingWeek &current = weeks.last();
    QList<double> past;
    for (qsizetype k = std::max<qsizetype>(0, weeks.size() - 5); k < weeks.size() - 1; ++k)
        if (weeks.at(k).sessions > 0)
            past << weeks.at(k).minutes;
    if (past.size() < 3)
        return {};
    const double usual = mean(past);
    const double days = double(current.start.secsTo(now)) / double(kDay);
    const double elapsed = days < 7 ? std::max(days, 1.0) : 7.0;
    if (usual < 30)
        return {};
    const double expected = usual * elapsed / 7;
    if (expected < 20)
        return {};
    const double ratio = (current.minutes - expected) / expected;
    TrainingInsight insight;
    insight.basis = QStringLiteral("This week so far against your last %1 training weeks (usually %2 a week)")
                        .arg(past.size())
                        .arg(hoursText(usual / 60));
    insight.caption = QStringLiteral("vs usual");
    if (ratio >= 0.4) {
        const QString p = rounded(ratio * 100);
        insight.symbol = QStringLiteral("arrow.up.right");
        insight.tint = QStringLiteral("#F97316");
        insight.title = QStringLiteral("More training than usual this week");
        insight.detail = p + QStringLiteral("% above your usual pace \u2014 watch recovery and sleep.");
        insight.highlight = QStringLiteral("+") + p + QStringLiteral("%");
        return {insight};
    }
    if (ratio <= -0.5 && elapsed >= 4) {
        const QString p = rounded(-ratio * 100);
        insight.symbol = QStringLiteral("arrow.down.right");
        insight.tint = QStringLiteral("#64748B");
        insight.title = QStringLiteral("A lighter week");
        insight.detail = p + QStringLiteral("% below your usual pace so far.");
        insight.highlight = kMinus + p + QStringLiteral("%");
        return {insight};
    }
    return {};
}

QList<TrainingInsight> hardDayInsights(const QList<Workout> &workouts, const QList<DailyMetric> &metrics,
                                       const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime since = now.addSecs(-60 * kDay);
    // The days with a workout, and whether one of them was hard.
    QHash<QDate, bool> groups;
    for (const Workout &w : workouts) {
        if (!w.start.isValid() || w.start < since)
            continue;
        const QDate day = w.start.toTimeZone(zone).date();
        groups[day] = groups.value(day, false) || isHard(w);
    }
    const QDate first = since.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();

    QList<TrainingInsight> out;
    struct Morning {
        MetricKind kind;
        const char *name;
        const char *unit;
        double threshold;
    };
    static const Morning mornings[] = {{MetricKind::Recovery, "recovery", " points", 6}, {MetricKind::Hrv, "HRV", " ms", 5}};
    for (const Morning &m : mornings) {
        const QHash<QDate, double> values = dailyValues(m.kind, metrics, since, zone);
        if (values.isEmpty())
            continue;
        QList<double> afterHard, afterRest;
        for (QDate d = first; d < today; d = d.addDays(1)) {
            const auto next = values.constFind(d.addDays(1));
            if (next == values.constEnd())
                continue;
            const auto group = groups.constFind(d);
            if (group == groups.constEnd())
                afterRest << *next;
            else if (*group)
                afterHard << *next;
        }
        if (afterHard.size() < 4 || afterRest.size() < 4)
            continue;
        const double hard = mean(afterHard), rest = mean(afterRest), diff = rest - hard;
        if (std::fabs(diff) < m.threshold)
            continue;
        const QString name = QString::fromLatin1(m.name);
        TrainingInsight insight;
        if (rest > hard) {
            insight.title = QStringLiteral("Hard days cost you ") + rounded(diff) + QString::fromLatin1(m.unit)
                + QStringLiteral(" of ") + name;
            insight.detail = QStringLiteral("The morning after a hard session your %1 averages %2, against %3 after a rest day.")
                                 .arg(name, rounded(hard), rounded(rest));
            insight.highlight = kMinus + rounded(diff);
            insight.good = false;
        } else {
            insight.title = QStringLiteral("You bounce back well from hard days");
            insight.detail = QStringLiteral("Your %1 the morning after a hard session (%2) is as good as after rest (%3).")
                                 .arg(name, rounded(hard), rounded(rest));
            insight.highlight = rounded(hard);
            insight.good = true;
        }
        insight.symbol = QStringLiteral("bolt.heart.fill");
        insight.tint = QStringLiteral("#22C55E");
        insight.basis = QStringLiteral("%1 hard days and %2 rest days, last 60 days").arg(afterHard.size()).arg(afterRest.size());
        insight.caption = name;
        out << insight;
    }

    const QHash<QDate, double> nights = dailyValues(MetricKind::Sleep, metrics, since, zone);
    QList<double> afterHard, afterRest;
    QList<QDate> hardDays;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        if (it.value())
            hardDays << it.key();
    std::sort(hardDays.begin(), hardDays.end());
    for (const QDate &d : hardDays)
        if (const auto next = nights.constFind(d.addDays(1)); next != nights.constEnd())
            afterHard << *next;
    QList<QDate> nightDays = nights.keys();
    std::sort(nightDays.begin(), nightDays.end());
    for (const QDate &n : nightDays)
        if (!groups.contains(n.addDays(-1)))
            afterRest << nights.value(n);
    if (afterHard.size() >= 4 && afterRest.size() >= 4) {
        const double hard = mean(afterHard), rest = mean(afterRest);
        if (std::fabs(hard - rest) >= 0.4) {
            TrainingInsight insight;
            insight.symbol = QStringLiteral("bed.double.fill");
            insight.tint = QStringLiteral("#6366F1");
            insight.title = hard > rest ? QStringLiteral("You sleep longer after hard days") : QStringLiteral("Hard days cost you sleep");
            insight.detail = hoursText(hard) + QStringLiteral(" after a hard session, ") + hoursText(rest)
                + QStringLiteral(" after a rest day.");
            insight.basis = QStringLiteral("%1 nights after hard days, %2 after rest, last 60 days").arg(afterHard.size()).arg(afterRest.size());
            insight.highlight = (hard > rest ? QStringLiteral("+") : kMinus) + QString::asprintf("%.1f h", std::fabs(hard - rest));
            insight.caption = QStringLiteral("sleep");
            out << insight;
        }
    }
    return out;
}

QList<TrainingInsight> heartInsights(const QList<TrainingWeek> &weeks, const QList<DailyMetric> &metrics, const QDateTime &now)
{
    double recent4 = 0, prior4 = 0;
    const qsizetype n = weeks.size();
    for (qsizetype k = std::max<qsizetype>(0, n - 4); k < n; ++k)
        recent4 += weeks.at(k).minutes;
    for (qsizetype k = std::max<qsizetype>(0, n - 8); k < std::max<qsizetype>(0, n - 4); ++k)
        prior4 += weeks.at(k).minutes;
    if (recent4 < 120)
        return {};
    const QDateTime w1 = now.addSecs(-28 * kDay), w2 = now.addSecs(-56 * kDay);
    QList<TrainingInsight> out;
    const auto rhrNow = windowMean(MetricKind::RestingHR, w1, now, metrics);
    const auto rhrBefore = windowMean(MetricKind::RestingHR, w2, w1, metrics);
    if (rhrNow && rhrBefore && rhrBefore->mean - rhrNow->mean >= 2) {
        TrainingInsight insight;
        insight.symbol = QStringLiteral("heart.fill");
        insight.tint = QStringLiteral("#EF4444");
        insight.title = QStringLiteral("Resting heart rate is coming down");
        insight.detail = rounded(rhrNow->mean) + QStringLiteral(" bpm over the last four weeks, from ") + rounded(rhrBefore->mean)
            + QStringLiteral(" \u2014 a sign of fitness building.");
        insight.basis = QStringLiteral("%1 mornings over eight weeks").arg(rhrNow->count + rhrBefore->count);
        insight.highlight = kMinus + rounded(rhrBefore->mean - rhrNow->mean);
        insight.caption = QStringLiteral("bpm");
        insight.good = true;
        out << insight;
    }
    const auto hrvNow = windowMean(MetricKind::Hrv, w1, now, metrics);
    const auto hrvBefore = windowMean(MetricKind::Hrv, w2, w1, metrics);
    if (hrvNow && hrvBefore && hrvBefore->mean > 0 && prior4 > 0) {
        const double drop = (hrvBefore->mean - hrvNow->mean) / hrvBefore->mean;
        if (drop >= 0.1 && recent4 / prior4 >= 1.25) {
            TrainingInsight insight;
            insight.symbol = QStringLiteral("waveform.path.ecg");
            insight.tint = QStringLiteral("#8B5CF6");
            insight.title = QStringLiteral("More training, lower HRV");
            insight.detail = QStringLiteral("Training is up %1% and HRV is down %2% \u2014 a lighter week would help it come back.")
                                 .arg(rounded((recent4 / prior4 - 1) * 100), rounded(drop * 100));
            insight.basis = QStringLiteral("%1 mornings over eight weeks").arg(hrvNow->count + hrvBefore->count);
            insight.highlight = kMinus + rounded(drop * 100) + QStringLiteral("%");
            insight.caption = QStringLiteral("HRV");
            insight.good = false;
            out << insight;
        }
    }
    return out;
}

namespace {

bool below(const LabMarker &m)
{
    return m.low && *m.low > m.value;
}
bool above(const LabMarker &m)
{
    return m.high && m.value > *m.high;
}
bool ranged(const LabMarker &m)
{
    return m.low || m.high;
}
QString labCaption(const LabMarker &m)
{
    return unitText(m.unit) + QStringLiteral(" ") + (m.key == QLatin1String("hemoglobin") ? QStringLiteral("Hb") : m.name);
}
QString valueWithUnit(const LabMarker &m)
{
    return m.name + QStringLiteral(" ") + numberText(m.value) + QStringLiteral(" ") + m.unit;
}

} // namespace

QList<TrainingInsight> bloodTestInsights(const QList<LabMarker> &markers, const QList<Workout> &workouts, const QDateTime &now,
                                         const QTimeZone &zone, const QLocale &locale)
{
    QList<LabMarker> byDate = markers;
    byDate.removeIf([](const LabMarker &m) { return !m.date.isValid() || !std::isfinite(m.value); });
    std::stable_sort(byDate.begin(), byDate.end(), [](const LabMarker &a, const LabMarker &b) { return a.date < b.date; });
    QHash<QString, LabMarker> latest;
    for (const LabMarker &m : byDate)
        latest.insert(m.key, m);
    if (latest.isEmpty())
        return {};
    QDateTime lastTest;
    for (const LabMarker &m : latest)
        if (!lastTest.isValid() || m.date > lastTest)
            lastTest = m.date;
    const double years = double(lastTest.secsTo(now)) / 31536000.0;
    int active = 0;
    const QDateTime sixtyDays = now.addSecs(-60 * kDay);
    for (const Workout &w : workouts)
        if (w.start.isValid() && w.start > sixtyDays)
            ++active;
    const QDate testDay = lastTest.toTimeZone(zone).date();
    const QString testDate = mediumDayText(testDay, locale);
    const QString testMonth = skeletonText(testDay, QTime(12, 0), "yMMM", locale).value_or(locale.toString(testDay, QStringLiteral("MMM yyyy")));

    QList<TrainingInsight> out;
    QList<LabMarker> carriers;
    for (const char *key : {"hemoglobin", "hematocrit", "rbc"})
        if (const auto it = latest.constFind(QString::fromLatin1(key)); it != latest.constEnd() && ranged(*it))
            carriers << *it;
    if (!carriers.isEmpty()) {
        QStringList outNames, details;
        for (const LabMarker &m : carriers) {
            if (below(m) || above(m))
                outNames << m.name;
            details << valueWithUnit(m);
        }
        TrainingInsight insight;
        insight.title = outNames.isEmpty() ? QStringLiteral("Oxygen carriers in range")
                                           : outNames.join(QStringLiteral(", ")) + QStringLiteral(" outside the range");
        insight.detail = details.join(QStringLiteral(" \u00B7 "))
            + (outNames.isEmpty() ? QStringLiteral(" \u2014 what carries oxygen to working muscles.")
                                  : QStringLiteral(" \u2014 worth showing a doctor, especially while training for endurance."));
        insight.basis = QStringLiteral("Blood test of ") + testDate;
        insight.highlight = numberText(carriers.first().value);
        insight.caption = labCaption(carriers.first());
        insight.symbol = QStringLiteral("drop.fill");
        insight.tint = QStringLiteral("#EF4444");
        insight.good = outNames.isEmpty();
        out << insight;
    }

    if (const auto h = latest.constFind(QStringLiteral("hdl")); h != latest.constEnd() && ranged(*h) && !(above(*h) && !below(*h))) {
        TrainingInsight insight;
        insight.title = below(*h) ? QStringLiteral("HDL below the range") : QStringLiteral("HDL in range");
        insight.detail = valueWithUnit(*h) + QStringLiteral(" \u2014 regular cardio is one of the things that keeps HDL up.");
        insight.basis = QStringLiteral("Blood test of ") + testDate;
        insight.highlight = numberText(h->value);
        insight.caption = h->unit + QStringLiteral(" HDL");
        insight.symbol = QStringLiteral("heart.circle.fill");
        insight.tint = QStringLiteral("#EC4899");
        insight.good = !below(*h);
        out << insight;
    }

    QList<LabMarker> raised;
    for (const char *key : {"ast", "alt"})
        if (const auto it = latest.constFind(QString::fromLatin1(key)); it != latest.constEnd() && above(*it) && !below(*it))
            raised << *it;
    if (!raised.isEmpty()) {
        const LabMarker &m = raised.first();
        const QDateTime from = m.date.addSecs(-2 * kDay);
        const bool hardBefore = std::any_of(workouts.begin(), workouts.end(), [&](const Workout &w) {
            return w.start.isValid() && w.start > from && w.start < m.date && isHard(w);
        });
        if (hardBefore) {
            QStringList names;
            for (const LabMarker &r : raised)
                names << r.name;
            TrainingInsight insight;
            insight.title = names.join(QStringLiteral(" and ")) + QStringLiteral(" high after a hard session");
            insight.detail = QStringLiteral("The test came within two days of a hard workout, which can raise them for a while. "
                                            "A repeat after 48 hours of rest shows the real level.");
            insight.basis = QStringLiteral("Workout and blood test dates");
            insight.highlight = numberText(m.value);
            insight.caption = unitText(m.unit) + QStringLiteral(" ") + m.name;
            insight.symbol = QStringLiteral("cross.vial.fill");
            insight.tint = QStringLiteral("#10B981");
            insight.good = false;
            out << insight;
        }
    }

    if (years >= 1) {
        QStringList missing;
        const std::pair<const char *, const char *> asked[] = {{"ferritin", "ferritin"}, {"vitamin_d", "vitamin D"}, {"ck", "CK"}};
        for (const auto &[key, name] : asked)
            if (!latest.contains(QString::fromLatin1(key)))
                missing << QString::fromLatin1(name);
        TrainingInsight insight;
        insight.title = QStringLiteral("Last blood test ") + testMonth;
        insight.detail = active >= 6 ? QStringLiteral("With regular training, a new panel would show how it's treating you")
                                     : QStringLiteral("A new panel would show where you are now");
        insight.detail += missing.isEmpty() ? QStringLiteral(".")
                                            : QStringLiteral(" \u2014 ask for ") + missing.join(QStringLiteral(", "))
                                                  + QStringLiteral(" too, which the last one didn't include.");
        insight.detail += QStringLiteral(" Skip hard training for 48 hours before it: it can raise liver enzymes and CK.");
        insight.basis = QString::asprintf("%.1f years ago", years);
        insight.highlight = years >= 2 ? QString::number(qint64(std::min(years, 1e9))) + QStringLiteral(" yrs")
                                       : QString::asprintf("%.0f mo", years * 12);
        insight.caption = QStringLiteral("since the last test");
        insight.symbol = QStringLiteral("calendar.badge.clock");
        insight.tint = QStringLiteral("#EAB308");
        out << insight;
    }
    return out;
}

} // namespace mivel::health::training
