#include "healthcoach/readiness.h"

#include "healthstore/healthstore.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

constexpr std::array<const char *, 4> kTierRaw{"push", "steady", "easy", "unknown"};
constexpr std::array<const char *, 4> kTierTitles{"Ready to push", "A steady day", "Take it easy today",
                                                  "No sleep data yet"};

// Half away from zero, as every rounding here.
qint64 rounded(double x)
{
    return qint64(std::round(x));
}

QString whole(double x)
{
    return QString::number(rounded(x));
}

} // namespace

QString hoursText(double hours)
{
    if (!std::isfinite(hours))
        return QStringLiteral("\u2014");
    // Ten million years of minutes still fit; beyond that nothing reads sensibly anyway.
    const double minutes = std::clamp(std::round(hours * 60), -5.0e12, 5.0e12);
    const qint64 m = qint64(minutes);
    if (m % 60 == 0)
        return QString::number(m / 60) + QStringLiteral(" h");
    if (m <= 59)
        return QString::number(m) + QStringLiteral(" min");
    return QStringLiteral("%1 h %2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

Readiness::LatestAndUsual Readiness::latestAndUsual(MetricKind kind, const HealthStore &store, const QDateTime &now,
                                                    const QDateTime &yesterday)
{
    QList<DailyMetric> series = store.series(kind, 31, now);
    series.removeIf([&](const DailyMetric &m) { return !std::isfinite(m.value) || m.day > now; });
    LatestAndUsual result;
    if (series.isEmpty() || series.last().day < yesterday)
        return result;
    result.latest = series.last().value;
    result.source = series.last().source;
    const qsizetype earlier = series.size() - 1;
    if (earlier >= 3) {
        double sum = 0;
        for (qsizetype i = 0; i < earlier; ++i)
            sum += series[i].value;
        result.usual = sum / double(earlier);
    }
    return result;
}

std::optional<double> Readiness::ofToday(MetricKind kind, const HealthStore &store, const QDateTime &now)
{
    const QDate today = now.toTimeZone(store.zone()).date();
    std::optional<double> value;
    for (const DailyMetric &m : store.series(kind, 1, now))
        if (std::isfinite(m.value) && m.day.toTimeZone(store.zone()).date() == today)
            value = m.value;
    return value;
}

Readiness Readiness::assess(const HealthStore &store, const QDateTime &now)
{
    const QDate today = now.toTimeZone(store.zone()).date();
    const QDateTime yesterday = today.addDays(-1).startOfDay(store.zone());

    Readiness r;
    double s = 70;
    bool seen = false;

    if (const LatestAndUsual sleep = latestAndUsual(MetricKind::Sleep, store, now, yesterday); sleep.latest) {
        r.sleep = sleep.latest;
        r.usualSleep = sleep.usual;
        const double d = *sleep.latest - sleep.usual.value_or(7.5);
        s = 70 + std::clamp(12 * d, -30.0, 15.0);
        seen = true;
        QString note = QStringLiteral("You slept ") + hoursText(*sleep.latest);
        if (std::abs(d) < 0.34)
            note += QStringLiteral(", about as usual.");
        else
            note += QStringLiteral(", ") + hoursText(std::abs(d))
                    + (d < 0 ? QStringLiteral(" less than usual.") : QStringLiteral(" more than usual."));
        r.notes << note;
    }

    if (const LatestAndUsual hrv = latestAndUsual(MetricKind::Hrv, store, now, yesterday); hrv.latest) {
        r.hrv = hrv.latest;
        r.usualHRV = hrv.usual;
        seen = true;
        if (hrv.usual && *hrv.usual > 0) {
            const double p = (*hrv.latest - *hrv.usual) / *hrv.usual * 100;
            s += std::clamp(0.8 * p, -25.0, 15.0);
            if (std::abs(p) >= 8)
                r.notes << QStringLiteral("HRV is ") + whole(std::abs(p)) + QStringLiteral("% ")
                                   + (p < 0 ? QStringLiteral("below") : QStringLiteral("above"))
                                   + QStringLiteral(" your usual.");
        }
    }

    if (const LatestAndUsual rhr = latestAndUsual(MetricKind::RestingHR, store, now, yesterday); rhr.latest) {
        r.restingHR = rhr.latest;
        r.usualRestingHR = rhr.usual;
        seen = true;
        if (rhr.usual) {
            const double difference = *rhr.latest - *rhr.usual;
            s += std::clamp(3 * -difference, -20.0, 10.0);
            if (std::abs(difference) >= 3)
                r.notes << QStringLiteral("Resting heart rate is ") + whole(std::abs(difference))
                                   + QStringLiteral(" bpm ")
                                   + (difference > 0 ? QStringLiteral("higher") : QStringLiteral("lower"))
                                   + QStringLiteral(" than usual.");
        }
    }

    const LatestAndUsual recovery = latestAndUsual(MetricKind::Recovery, store, now, yesterday);
    if (!recovery.latest && !seen)
        return Readiness{};
    if (recovery.latest) {
        r.recovery = recovery.latest;
        r.recoverySource = recovery.source;
        // Rounded as the score and every view round it: "Recovery is 60%." under a 61% would
        // contradict the number beside it.
        r.notes.prepend(QStringLiteral("Recovery is ") + QString::number(rounded(*recovery.latest)) + QStringLiteral("%."));
        s = *recovery.latest;
    }

    const int score = s >= 100 ? 100 : int(rounded(std::max(s, 0.0)));
    r.score = score;
    r.tier = score >= 67 ? Tier::Push : score >= 34 ? Tier::Steady : Tier::Easy;
    return r;
}

bool Readiness::chosenActivity(const UserProfile &profile, UserProfile::Movement movement)
{
    return profile.areas.contains(UserProfile::LifeArea::Health) && profile.activities.contains(movement);
}

QString Readiness::advice(UserProfile::Movement movement, const Readiness &readiness, bool targetMet, bool chosen)
{
    using M = UserProfile::Movement;
    const bool hard = movement == M::Gym || movement == M::Run || movement == M::Swim;
    switch (readiness.tier) {
    case Tier::Push:
        if (hard)
            return QStringLiteral("Your body has recovered well \u2014 a good day for a harder session.");
        return targetMet ? QStringLiteral("You've hit your training goal this week, so something lighter keeps you moving.")
                         : QStringLiteral("You're well recovered; keep the momentum.");
    case Tier::Steady:
        return hard ? QStringLiteral("Recovery is moderate: train, but keep it a notch lighter than usual.")
                    : QStringLiteral("A moderate day: steady movement helps without digging into recovery.");
    case Tier::Easy:
        return movement == M::Breathing
                   ? QStringLiteral("Your body is under strain \u2014 a few minutes of slow breathing helps it recover.")
                   : QStringLiteral("Your body needs recovery today: gentle movement beats a hard workout.");
    case Tier::Unknown:
        break;
    }
    if (!chosen)
        return QStringLiteral("Connect a wearable and Mivel will tune this to how you slept.");
    return QStringLiteral("Based on your routine. Connect a wearable and Mivel will tune this to how you slept.");
}

QString Readiness::title(Tier tier)
{
    return QLatin1String(kTierTitles[std::size_t(tier)]);
}

QString Readiness::rawValue(Tier tier)
{
    return QLatin1String(kTierRaw[std::size_t(tier)]);
}

std::optional<Readiness::Tier> Readiness::tierFromRaw(const QString &raw)
{
    for (std::size_t i = 0; i < kTierRaw.size(); ++i)
        if (raw == QLatin1String(kTierRaw[i]))
            return Tier(i);
    return std::nullopt;
}

namespace {

struct NumberField {
    const char *key;
    std::optional<double> Readiness::*member;
};
constexpr std::array kNumberFields{
    NumberField{"sleep", &Readiness::sleep},         NumberField{"usualSleep", &Readiness::usualSleep},
    NumberField{"recovery", &Readiness::recovery},   NumberField{"hrv", &Readiness::hrv},
    NumberField{"usualHRV", &Readiness::usualHRV},   NumberField{"restingHR", &Readiness::restingHR},
    NumberField{"usualRestingHR", &Readiness::usualRestingHR},
};

} // namespace

QJsonObject Readiness::toJson() const
{
    QJsonObject o{{QStringLiteral("tier"), rawValue(tier)}, {QStringLiteral("notes"), QJsonArray::fromStringList(notes)}};
    if (score)
        o.insert(QStringLiteral("score"), *score);
    for (const NumberField &f : kNumberFields)
        if (const std::optional<double> &v = this->*f.member; v && std::isfinite(*v))
            o.insert(QLatin1String(f.key), *v);
    if (recoverySource)
        o.insert(QStringLiteral("recoverySource"), *recoverySource);
    return o;
}

std::optional<Readiness> Readiness::fromJson(const QJsonObject &o)
{
    Readiness r;
    const QJsonValue tier = o.value(QStringLiteral("tier"));
    const QJsonValue notes = o.value(QStringLiteral("notes"));
    if (!tier.isString() || !notes.isArray())
        return std::nullopt;
    const std::optional<Tier> t = tierFromRaw(tier.toString());
    if (!t)
        return std::nullopt;
    r.tier = *t;
    for (const QJsonValue &n : notes.toArray()) {
        if (!n.isString())
            return std::nullopt;
        r.notes << n.toString();
    }
    const auto absent = [](const QJsonValue &v) { return v.isUndefined() || v.isNull(); };
    if (const QJsonValue score = o.value(QStringLiteral("score")); !absent(score)) {
        const double d = score.toDouble(-1);
        if (!score.isDouble() || d != std::floor(d) || d < 0 || d > 100)
            return std::nullopt;
        r.score = int(d);
    }
    for (const NumberField &f : kNumberFields) {
        const QJsonValue v = o.value(QLatin1String(f.key));
        if (absent(v))
            continue;
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return std::nullopt;
        r.*f.member = v.toDouble();
    }
    if (const QJsonValue source = o.value(QStringLiteral("recoverySource")); !absent(source)) {
        if (!source.isString())
            return std::nullopt;
        r.recoverySource = source.toString();
    }
    return r;
}

} // namespace mivel::health
