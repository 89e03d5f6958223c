#include "training/strengthlog.h"

#include "healthstore/healthstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace mivel::health::strength {
namespace {

constexpr double kMostReps = 1e6;

bool usable(const StrengthSet &set)
{
    return set.reps >= 1 && std::isfinite(set.kg);
}

} // namespace

QString exerciseName(const QString &given)
{
    QString name = given.trimmed();
    if (!name.isEmpty())
        name.replace(0, 1, name.at(0).toUpper());
    return name;
}

std::optional<HealthLog> logOf(const QString &exercise, const QList<StrengthSet> &sets, const QDateTime &when)
{
    QJsonArray list;
    double top = 0;
    bool any = false;
    for (const StrengthSet &set : sets) {
        if (!usable(set))
            return std::nullopt;
        list << QJsonArray{set.reps, set.kg};
        top = any ? std::max(top, set.kg) : set.kg;
        any = true;
    }
    HealthLog log;
    log.kind = QString::fromLatin1(kStrengthLog);
    log.value = top;
    log.note = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("exercise"), exerciseName(exercise)}, {QStringLiteral("sets"), list}})
            .toJson(QJsonDocument::Compact));
    log.date = when;
    return log;
}

std::expected<HealthLog, QString> add(HealthStore &store, const QString &exercise, const QList<StrengthSet> &sets,
                                      const QDateTime &when)
{
    const std::optional<HealthLog> log = logOf(exercise, sets, when);
    if (!log)
        return std::unexpected(QStringLiteral("a set has a number that can't be kept"));
    return store.addLog(*log);
}

std::optional<StrengthSession> session(const HealthLog &log)
{
    if (log.kind != QLatin1String(kStrengthLog) || !log.note)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(log.note->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue exercise = o.value(QLatin1String("exercise"));
    const QJsonValue sets = o.value(QLatin1String("sets"));
    if (!exercise.isString() || !sets.isArray())
        return std::nullopt;
    StrengthSession s{log.id, log.date, exercise.toString(), {}};
    for (const QJsonValue &v : sets.toArray()) {
        const QJsonArray pair = v.toArray();
        if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
            continue;
        const double reps = pair.at(0).toDouble();
        const double kg = pair.at(1).toDouble();
        // Whole repetitions, fractions cut off, never from a number that isn't finite.
        if (!std::isfinite(reps) || !std::isfinite(kg) || reps < 1 || reps > kMostReps)
            continue;
        s.sets << StrengthSet{int(std::trunc(reps)), kg};
    }
    return s;
}

QList<StrengthSession> sessions(const QList<HealthLog> &logs)
{
    QList<StrengthSession> found;
    for (const HealthLog &log : logs)
        if (auto s = session(log))
            found << std::move(*s);
    std::ranges::stable_sort(found, {}, &StrengthSession::date);
    return found;
}

NextWeight nextTime(const StrengthSession &session)
{
    double top = 0;
    bool any = false;
    for (const StrengthSet &set : session.sets) {
        top = any ? std::max(top, set.kg) : set.kg;
        any = true;
    }
    const QString lower = session.exercise.toLower();
    const double step = lower.contains(QLatin1String("squat")) || lower.contains(QLatin1String("deadlift")) ? 5 : 2.5;
    if (std::ranges::all_of(session.sets, [](const StrengthSet &s) { return s.reps >= 8; }))
        return {top + step, QStringLiteral("every set reached 8")};
    if (std::ranges::any_of(session.sets, [](const StrengthSet &s) { return s.reps <= 5; }))
        return {top, QStringLiteral("a set fell short \u2014 stay until all reach 8")};
    return {top, QStringLiteral("nearly there")};
}

} // namespace mivel::health::strength
