#include "work/agentlog.h"

#include "app/settingsstore.h"
#include "work/workcommand.h"
#include "work/worklimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

constexpr double kEpoch2001 = 978307200.0;

QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

bool sameDay(double seconds, const QDateTime &now)
{
    return fromSeconds(seconds).toLocalTime().date() == now.toLocalTime().date();
}

} // namespace

QString AgentRun::id() const
{
    return QString::number(pid) + u'-' + QString::number(qint64(std::trunc(started)));
}

QList<AgentProcess> goneAgents(const QList<AgentProcess> &before, const QList<AgentProcess> &after)
{
    QList<AgentProcess> gone;
    for (const AgentProcess &agent : before) {
        const bool still = std::any_of(after.cbegin(), after.cend(), [&](const AgentProcess &a) {
            return a.pid == agent.pid && a.started == agent.started;
        });
        if (!still)
            gone << agent;
    }
    return gone;
}

std::optional<QList<AgentRun>> decodeRuns(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<AgentRun> runs;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const QJsonValue pid = o.value(QLatin1String("pid")), kind = o.value(QLatin1String("kind")),
                         folder = o.value(QLatin1String("folder")), path = o.value(QLatin1String("folderPath")),
                         started = o.value(QLatin1String("started")), ended = o.value(QLatin1String("ended"));
        if (!pid.isDouble() || !kind.isString() || !folder.isString() || !path.isString() || !started.isDouble() || !ended.isDouble())
            return std::nullopt;
        const double p = pid.toDouble(), s = started.toDouble(), e = ended.toDouble();
        if (p != std::trunc(p) || p < INT32_MIN || p > INT32_MAX || !std::isfinite(s) || !std::isfinite(e) || std::abs(s) > 1e11 ||
            std::abs(e) > 1e11)
            return std::nullopt;
        runs << AgentRun{std::int32_t(p), kind.toString(), folder.toString(), path.toString(), s + kEpoch2001, e + kEpoch2001};
    }
    return runs;
}

QByteArray encodeRuns(const QList<AgentRun> &runs)
{
    QJsonArray array;
    for (const AgentRun &run : runs)
        array.append(QJsonObject{{QStringLiteral("pid"), run.pid},
                                 {QStringLiteral("kind"), run.kind},
                                 {QStringLiteral("folder"), run.folder},
                                 {QStringLiteral("folderPath"), run.folderPath},
                                 {QStringLiteral("started"), run.started - kEpoch2001},
                                 {QStringLiteral("ended"), run.ended - kEpoch2001}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<AgentRun> loadRuns(const SettingsStore &settings, const QDateTime &now)
{
    if (!settings.contains(QLatin1String(kAgentRunsKey)))
        return {};
    const std::optional<QList<AgentRun>> stored = decodeRuns(settings.stringValue(QLatin1String(kAgentRunsKey)).toUtf8());
    if (!stored)
        return {};
    QList<AgentRun> today;
    for (const AgentRun &run : *stored)
        if (sameDay(run.ended, now))
            today << run;
    std::stable_sort(today.begin(), today.end(), [](const AgentRun &a, const AgentRun &b) { return a.ended > b.ended; });
    return today;
}

void recordRuns(SettingsStore &settings, const QList<AgentProcess> &gone, const QDateTime &now)
{
    if (gone.isEmpty())
        return;
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    QList<AgentRun> runs;
    for (const AgentProcess &agent : gone)
        runs << AgentRun{agent.pid, agent.kind, agent.folder, agent.folderPath, agent.started, std::max(at, agent.started)};
    runs += loadRuns(settings, now);
    if (runs.size() > kMostRuns)
        runs.resize(kMostRuns);
    settings.setValue(QLatin1String(kAgentRunsKey), QString::fromUtf8(encodeRuns(runs)));
}

QString runText(const AgentRun &run, const std::function<QString(const QDateTime &)> &time)
{
    const QDateTime ended = fromSeconds(run.ended);
    return QStringLiteral("Ran ") + durationText(std::max(0.0, run.ended - run.started)) + QStringLiteral(" · ended ") +
           (time ? time(ended) : localeTimeText(ended));
}

} // namespace mivel::work
