#include "healthcoach/sleepcoach.h"

#include "app/statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel::health {
namespace {

std::optional<double> valueOf(const LifeDay &day, DayFeature feature)
{
    const auto found = day.values.find(feature);
    if (found == day.values.end() || !std::isfinite(found->second))
        return std::nullopt;
    return found->second;
}

struct Sign {
    DayFeature feature;
    bool (*fires)(double value, double median, double deviation);
    QString (*text)(double value, double median);
};

const Sign kSigns[] = {
    {DayFeature::RestingHR,
     [](double v, double m, double s) { return v >= m + std::max(2 * s, 4.0); },
     [](double v, double m) {
         return QStringLiteral("resting heart rate +%1 bpm").arg(qint64(std::llround(v - m)));
     }},
    {DayFeature::Hrv, [](double v, double m, double) { return m > 0 && v <= 0.8 * m; },
     [](double v, double m) {
         return QStringLiteral("HRV \u2212%1%").arg(qint64(std::llround((m - v) / m * 100)));
     }},
    {DayFeature::WristTemp, [](double v, double m, double) { return v >= m + 0.4; },
     [](double v, double m) { return QString::asprintf("wrist +%.1f \u00B0C", v - m); }},
    {DayFeature::RespiratoryRate, [](double v, double m, double) { return v >= m + 1.5; },
     [](double v, double m) { return QString::asprintf("breathing +%.1f /min", v - m); }},
};

constexpr int kWarningLeastDays = 20;
constexpr int kBaselineDays = 30;
constexpr int kBaselineLeastValues = 14;

} // namespace

namespace SleepCoach {

Need need(const QList<LifeDay> &days)
{
    const qsizetype from = std::max<qsizetype>(0, days.size() - 60);
    std::vector<double> good;
    std::vector<double> all;
    for (qsizetype i = from; i < days.size(); ++i) {
        const std::optional<double> sleep = valueOf(days[i], DayFeature::Sleep);
        if (!sleep)
            continue;
        all.push_back(*sleep);
        if (const auto recovery = valueOf(days[i], DayFeature::Recovery); recovery && *recovery >= kGoodRecovery)
            good.push_back(*sleep);
    }
    const std::vector<double> *nights = good.size() >= 10 ? &good : all.size() >= 14 ? &all : nullptr;
    if (!nights)
        return {};
    return {std::clamp(median(*nights), kLeastNeed, kMostNeed), true};
}

std::optional<SleepResult> assess(const QList<LifeDay> &days)
{
    const Need needed = need(days);
    std::vector<double> nights;
    for (qsizetype i = std::max<qsizetype>(0, days.size() - 7); i < days.size(); ++i)
        if (const auto sleep = valueOf(days[i], DayFeature::Sleep))
            nights.push_back(*sleep);
    if (nights.size() < 4)
        return std::nullopt;
    double shortfall = 0;
    for (double night : nights)
        shortfall += std::max(0.0, needed.hours - night);
    const double weekly = shortfall * 7 / double(nights.size());
    SleepResult result;
    result.need = needed.hours;
    result.personal = needed.personal;
    result.debt = std::min(std::round(weekly * 4) * 0.25, kMostDebt);
    result.nights = int(nights.size());
    return result;
}

} // namespace SleepCoach

namespace EarlyWarning {

std::optional<EarlyWarningResult> check(const QList<LifeDay> &days)
{
    if (days.size() < kWarningLeastDays)
        return std::nullopt;
    const LifeDay &today = days.last();
    const LifeDay &yesterday = days[days.size() - 2];
    const qsizetype end = days.size() - 2;
    const qsizetype from = std::max<qsizetype>(0, end - kBaselineDays);

    EarlyWarningResult result;
    int persisting = 0;
    for (const Sign &sign : kSigns) {
        std::vector<double> baseline;
        for (qsizetype i = from; i < end; ++i)
            if (const auto value = valueOf(days[i], sign.feature))
                baseline.push_back(*value);
        if (baseline.size() < kBaselineLeastValues)
            continue;
        const double m = median(baseline);
        const double s = standardDeviation(baseline);
        if (!std::isfinite(m) || !std::isfinite(s))
            continue;
        if (const auto v = valueOf(today, sign.feature); v && sign.fires(*v, m, s))
            result.signs << sign.text(*v, m);
        if (const auto v = valueOf(yesterday, sign.feature); v && sign.fires(*v, m, s))
            ++persisting;
    }
    const auto n = result.signs.size();
    if (n < 2 || (n == 2 && persisting == 0))
        return std::nullopt;
    result.score = std::min(1.0, 0.5 + 0.15 * double(n) + (persisting > 0 ? 0.15 : 0.0));
    result.title = QString::fromLatin1(kTitle);
    result.detail = result.signs.join(QStringLiteral(", "))
                    + QString::fromUtf8(" \u2014 compared with your last month. Rest, fluids and an easy day help; if you "
                                        "feel unwell, look after yourself and ask a doctor if it goes on.");
    return result;
}

} // namespace EarlyWarning

} // namespace mivel::health
