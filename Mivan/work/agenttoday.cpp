#include "work/agenttoday.h"

#include "healthcoach/readiness.h"
#include "monitor/devserverrows.h"
#include "work/workcommand.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

constexpr double kBusyDay = 8 * 3600.0;
constexpr double kWaitedDay = 2 * 3600.0;

QVariantMap figure(const QString &label, const QString &value, const QString &tone)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

double usedShare(const std::optional<ClaudeLimits::Limit> &limit)
{
    return limit ? ringShare(limit->used / 100.0) : 0.0;
}

QString folderName(const QString &folder)
{
    return plainName(folder.isEmpty() ? QStringLiteral("an unknown folder") : folder);
}

} // namespace

double ringShare(double fraction)
{
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

LaneTime laneTime(const QList<AgentLane> &lanes)
{
    LaneTime time;
    for (const AgentLane &lane : lanes)
        for (const LaneSegment &segment : lane.segments) {
            const double seconds = segment.to - segment.from;
            if (!std::isfinite(seconds) || seconds <= 0)
                continue;
            (segment.waiting ? time.waited : time.busy) += seconds;
        }
    return time;
}

QVariantMap agentToday(const std::optional<ClaudeLimits::Snapshot> &snapshot, const std::optional<TokenUsage::Summary> &tokens,
                       const QList<AgentLane> &lanes, int running, const QDateTime &now, const TimeText &time)
{
    const LaneTime spent = laneTime(lanes);
    const QVariantMap waited = figure(QStringLiteral("Waited on you"),
                                      spent.waited < 60 ? QStringLiteral("not at all") : health::hoursText(spent.waited / 3600.0),
                                      QStringLiteral("waited"));
    QVariantList figures;
    double window = 0;
    double busy = 0;
    if (snapshot) {
        window = usedShare(snapshot->session);
        busy = usedShare(snapshot->week);
        figures << figure(QStringLiteral("5-hour limit"),
                          snapshot->session ? limitText(*snapshot->session, now, time) : QStringLiteral("not started"),
                          QStringLiteral("window"))
                << figure(QStringLiteral("Weekly limit"), snapshot->week ? limitText(*snapshot->week, now, time) : QStringLiteral("—"),
                          QStringLiteral("week"));
    } else {
        const std::optional<TokenUsage::Window> open = estimatedWindow(tokens);
        window = ringShare(windowFraction(open, now));
        busy = ringShare(spent.busy / kBusyDay);
        figures << figure(QStringLiteral("5-hour window · estimate"), open ? windowLeftText(*open, now, time) : QStringLiteral("none open"),
                          QStringLiteral("window"))
                << figure(QStringLiteral("Busy"), health::hoursText(spent.busy / 3600.0) + QStringLiteral(" at work"), QStringLiteral("busy"));
    }
    figures << waited;
    return {{QStringLiteral("window"), window},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("waited"), ringShare(spent.waited / kWaitedDay)},
            {QStringLiteral("running"), std::max(0, running)},
            {QStringLiteral("figures"), figures}};
}

QVariantList livePills(const QList<AgentProcess> &agents, const QList<AgentRun> &runs, const QDateTime &now, const TimeText &time)
{
    const double at = double(now.toMSecsSinceEpoch()) / 1000.0;
    QVariantList pills;
    const auto pill = [](const QVariant &id, const QString &kind, const QString &folder, const QString &state, const QString &detail) {
        return QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("kind"), plainName(kind)},
                           {QStringLiteral("folder"), folderName(folder)},
                           {QStringLiteral("state"), state},
                           {QStringLiteral("detail"), detail}};
    };
    for (const bool waiting : {true, false})
        for (const AgentProcess &agent : agents) {
            if (agent.isWorking() == waiting)
                continue;
            if (waiting)
                pills << pill(agent.pid, agent.kind, agent.folder, QStringLiteral("waiting"),
                              QStringLiteral("Waiting for you · ") + durationText(std::max(0.0, at - agent.status.since)));
            else
                pills << pill(agent.pid, agent.kind, agent.folder, QStringLiteral("working"),
                              QStringLiteral("Working · ") + durationText(std::max(0.0, at - agent.started)));
        }
    for (const AgentRun &run : runs) {
        if (pills.size() >= 3)
            break;
        const QDateTime ended = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(run.ended * 1000.0)), Qt::UTC);
        pills << pill(run.id(), run.kind, run.folder, QStringLiteral("done"),
                      QStringLiteral("Done at ") + (time ? time(ended) : localeTimeText(ended)));
    }
    return pills;
}

} // namespace mivel::work
