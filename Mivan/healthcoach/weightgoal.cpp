#include "healthcoach/weightgoal.h"

#include "app/settingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 k2001 = 978307200; // 2001-01-01T00:00:00Z in seconds since 1970
constexpr double kSecondsPerWeek = 604800;

std::optional<double> finiteNumber(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QDateTime> dateOf(const QJsonValue &value)
{
    const std::optional<double> seconds = finiteNumber(value);
    // Years 1 to 9999 only: anything past them is no date.
    if (!seconds || std::abs(*seconds) > 2.5e11)
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround((*seconds + k2001) * 1000)), QTimeZone::utc());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

double since2001(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(k2001);
}

} // namespace

std::optional<WeightGoal> WeightGoal::load(const SettingsStore &settings)
{
    const QJsonDocument document = QJsonDocument::fromJson(settings.stringValue(QLatin1String(kWeightGoalKey)).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const auto target = finiteNumber(o.value(QLatin1String("target")));
    const auto from = finiteNumber(o.value(QLatin1String("from")));
    const auto by = dateOf(o.value(QLatin1String("by")));
    const auto started = dateOf(o.value(QLatin1String("started")));
    if (!target || !from || !by || !started)
        return std::nullopt;
    return WeightGoal{*target, *by, *from, *started};
}

std::expected<void, QString> WeightGoal::save(SettingsStore &settings, const std::optional<WeightGoal> &goal)
{
    if (goal) {
        if (!std::isfinite(goal->target) || !std::isfinite(goal->from) || !goal->by.isValid() || !goal->started.isValid())
            return std::unexpected(QStringLiteral("the goal has a number or a date that can't be kept"));
        const QJsonObject o{{QStringLiteral("target"), goal->target},
                            {QStringLiteral("by"), since2001(goal->by)},
                            {QStringLiteral("from"), goal->from},
                            {QStringLiteral("started"), since2001(goal->started)}};
        settings.setValue(QLatin1String(kWeightGoalKey),
                          QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } else {
        settings.remove(QLatin1String(kWeightGoalKey));
    }
    settings.sync();
    if (const QString failure = settings.writeError(); !failure.isEmpty())
        return std::unexpected(failure);
    return {};
}

double weeklyPace(double target, double latest, const QDateTime &by, const QDateTime &now)
{
    const double weeks = std::max(1.0, double(now.secsTo(by)) / kSecondsPerWeek);
    return (target - latest) / weeks;
}

bool isSteadyPace(double kgPerWeek)
{
    // 0.6 itself is steady, however the division that gave it rounded.
    return std::abs(kgPerWeek) <= 0.6 + 1e-9;
}

} // namespace mivel::health
