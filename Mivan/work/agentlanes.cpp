#include "work/agentlanes.h"

#include "app/settingsstore.h"
#include "monitor/devserverrows.h"
#include "work/workglyphs.h"
#include "work/worklimits.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::work {
namespace {

constexpr double kEpoch2001 = 978307200.0;
constexpr double kSaneSeconds = 1e11;

double secondsOf(const QDateTime &t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

// `now`'s calendar day in the user's zone as [start, end) in seconds since 1970.
std::pair<double, double> dayBounds(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return {secondsOf(local.date().startOfDay(local.timeZone())), secondsOf(local.date().addDays(1).startOfDay(local.timeZone()))};
}

bool endsOn(const AgentLane &lane, const std::pair<double, double> &day)
{
    return std::any_of(lane.segments.cbegin(), lane.segments.cend(),
                       [&](const LaneSegment &s) { return s.to >= day.first && s.to < day.second; });
}

std::optional<double> timeOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double v = value.toDouble();
    if (!std::isfinite(v) || std::abs(v) > kSaneSeconds)
        return std::nullopt;
    return v + kEpoch2001;
}

// The same process: its pid and its start (a stored start comes back through seconds since 2001,
// so it may differ in the last bits).
bool sameAgent(const AgentLane &lane, const AgentProcess &agent)
{
    return lane.pid == agent.pid && std::abs(lane.started - agent.started) < 1e-3;
}

void trim(AgentLane &lane)
{
    if (lane.segments.size() > kMostSegments)
        lane.segments.remove(0, lane.segments.size() - kMostSegments);
}

} // namespace

QString AgentLane::id() const
{
    return QString::number(pid) + u'-' + QString::number(qint64(std::trunc(started)));
}

std::optional<QList<AgentLane>> decodeLanes(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<AgentLane> lanes;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const QJsonValue pid = o.value(QLatin1String("pid")), kind = o.value(QLatin1String("kind")),
                         folder = o.value(QLatin1String("folder")), segments = o.value(QLatin1String("segments")),
                         ended = o.value(QLatin1String("ended"));
        const std::optional<double> started = timeOf(o.value(QLatin1String("started")));
        if (!pid.isDouble() || !kind.isString() || !folder.isString() || !segments.isArray() || !started)
            return std::nullopt;
        const double p = pid.toDouble();
        if (p != std::trunc(p) || p < INT32_MIN || p > INT32_MAX)
            return std::nullopt;
        AgentLane lane{std::int32_t(p), *started, kind.toString(), folder.toString(), {}, std::nullopt};
        if (!ended.isNull() && !ended.isUndefined()) {
            lane.ended = timeOf(ended);
            if (!lane.ended)
                return std::nullopt;
        }
        // Every span is checked; only the newest 500 are kept (a lane stored by another build may
        // hold thousands).
        const QJsonArray spans = segments.toArray();
        const qsizetype keepFrom = std::max<qsizetype>(0, spans.size() - kMostSegments);
        lane.segments.reserve(spans.size() - keepFrom);
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const QJsonValue span = spans.at(i);
            if (!span.isObject())
                return std::nullopt;
            const QJsonObject s = span.toObject();
            const std::optional<double> from = timeOf(s.value(QLatin1String("from"))), to = timeOf(s.value(QLatin1String("to")));
            const QJsonValue waiting = s.value(QLatin1String("waiting"));
            if (!from || !to || !waiting.isBool())
                return std::nullopt;
            if (i >= keepFrom)
                lane.segments << LaneSegment{*from, std::max(*from, *to), waiting.toBool()};
        }
        lanes << std::move(lane);
    }
    return lanes;
}

QByteArray encodeLanes(const QList<AgentLane> &lanes)
{
    QJsonArray array;
    for (const AgentLane &lane : lanes) {
        QJsonArray spans;
        for (const LaneSegment &s : lane.segments)
            spans.append(QJsonObject{{QStringLiteral("from"), s.from - kEpoch2001},
                                     {QStringLiteral("to"), s.to - kEpoch2001},
                                     {QStringLiteral("waiting"), s.waiting}});
        QJsonObject o{{QStringLiteral("pid"), lane.pid},
                      {QStringLiteral("started"), lane.started - kEpoch2001},
                      {QStringLiteral("kind"), lane.kind},
                      {QStringLiteral("folder"), lane.folder},
                      {QStringLiteral("segments"), spans}};
        if (lane.ended)
            o.insert(QStringLiteral("ended"), *lane.ended - kEpoch2001);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<AgentLane> lanesOn(QList<AgentLane> lanes, const QDateTime &now)
{
    const auto day = dayBounds(now);
    lanes.removeIf([&](const AgentLane &lane) { return !endsOn(lane, day); });
    for (AgentLane &lane : lanes)
        trim(lane);
    return lanes;
}

QList<AgentLane> loadLanes(const SettingsStore &settings, const QDateTime &now)
{
    if (!settings.contains(QLatin1String(kAgentDayKey)))
        return {};
    std::optional<QList<AgentLane>> stored = decodeLanes(settings.stringValue(QLatin1String(kAgentDayKey)).toUtf8());
    return stored ? lanesOn(std::move(*stored), now) : QList<AgentLane>();
}

QList<AgentLane> foldScan(QList<AgentLane> today, const QList<AgentProcess> &agents, const QDateTime &now)
{
    const double at = secondsOf(now);
    const QDateTime local = now.toLocalTime();
    const double midnight = secondsOf(local.date().startOfDay(local.timeZone()));
    QList<const AgentProcess *> seen;
    for (const AgentProcess &agent : agents) {
        if (agent.kind == QLatin1String("Mivel"))
            continue;
        seen << &agent;
        const bool waiting = !agent.isWorking();
        const auto lane = std::find_if(today.begin(), today.end(), [&](const AgentLane &l) { return sameAgent(l, agent); });
        if (lane == today.end()) {
            const double from = std::min(at, std::max(agent.started, midnight));
            today << AgentLane{agent.pid, agent.started, agent.kind, agent.folder, {LaneSegment{from, at, waiting}}, std::nullopt};
            continue;
        }
        if (!lane->segments.isEmpty()) {
            LaneSegment &last = lane->segments.last();
            if (last.waiting == waiting && at - last.to < kLaneGap) {
                last.to = std::max(last.from, at);
                continue;
            }
        }
        lane->segments << LaneSegment{at, at, waiting};
        trim(*lane);
    }
    for (AgentLane &lane : today) {
        if (lane.ended)
            continue;
        const bool running = std::any_of(seen.cbegin(), seen.cend(), [&](const AgentProcess *a) { return sameAgent(lane, *a); });
        if (!running)
            lane.ended = lane.segments.isEmpty() ? at : lane.segments.last().to;
    }
    if (today.size() > kMostLanes)
        today.remove(0, today.size() - kMostLanes);
    return today;
}

void updateLanes(SettingsStore &settings, const QList<AgentProcess> &agents, const QDateTime &now)
{
    const QString key = QLatin1String(kAgentDayKey);
    const QByteArray stored = settings.contains(key) ? settings.stringValue(key).toUtf8() : QByteArray();
    std::optional<QList<AgentLane>> read = decodeLanes(stored);
    const QList<AgentLane> today = read ? lanesOn(std::move(*read), now) : QList<AgentLane>();
    const QByteArray folded = encodeLanes(foldScan(today, agents, now));
    if (folded != stored && !(stored.isEmpty() && folded == "[]"))
        settings.setValue(key, QString::fromUtf8(folded));
}

AgentDay::AgentDay(SettingsStore &settings)
    : m_settings(settings)
{
}

QList<AgentLane> AgentDay::lanes(const QDateTime &now)
{
    if (!m_read) {
        m_lanes = loadLanes(m_settings, now);
        m_read = true;
    }
    const auto day = dayBounds(now);
    const bool stale = std::any_of(m_lanes.cbegin(), m_lanes.cend(), [&](const AgentLane &lane) { return !endsOn(lane, day); });
    if (stale)
        m_lanes = lanesOn(std::move(m_lanes), now);
    return m_lanes;
}

void AgentDay::update(const QList<AgentProcess> &agents, const QDateTime &now)
{
    const QList<AgentLane> before = lanes(now);
    m_lanes = foldScan(before, agents, now);
    if (m_lanes == before)
        return;
    // Only spans carried on to this scan: stored once a minute.
    bool grown = m_lanes.size() != before.size();
    for (qsizetype i = 0; !grown && i < m_lanes.size(); ++i)
        grown = m_lanes[i].pid != before[i].pid || m_lanes[i].segments.size() != before[i].segments.size() ||
                m_lanes[i].ended != before[i].ended;
    m_dirty = true;
    if (grown || !m_writtenAt.isValid() || m_writtenAt.secsTo(now) >= 60 || now < m_writtenAt) {
        flush();
        m_writtenAt = now;
    }
}

void AgentDay::flush()
{
    if (!m_dirty)
        return;
    m_settings.setValue(QLatin1String(kAgentDayKey), QString::fromUtf8(encodeLanes(m_lanes)));
    m_dirty = false;
}

QVariantMap swimlanes(const QList<AgentLane> &lanes, const QDateTime &now, const std::function<QString(const QDateTime &)> &time)
{
    // Times of day by the minute, each written once (a long day has thousands of spans).
    QHash<qint64, QString> written;
    const auto timeText = [&](double seconds) {
        const qint64 minute = qint64(std::floor(seconds / 60.0));
        const auto found = written.constFind(minute);
        if (found != written.constEnd())
            return *found;
        const QDateTime t = QDateTime::fromSecsSinceEpoch(minute * 60, Qt::UTC);
        return *written.insert(minute, time ? time(t) : localeTimeText(t));
    };
    const QDateTime local = now.toLocalTime();
    const QDateTime dayStart = local.date().startOfDay(local.timeZone());
    // The clock hour of each span's start, looked up once per quarter hour (every zone's offset
    // is a whole number of quarter hours, so a quarter lies within one clock hour).
    QHash<qint64, int> hourOfQuarter;
    const auto clockHour = [&](double seconds) {
        const qint64 quarter = qint64(std::floor(seconds / 900.0));
        const auto found = hourOfQuarter.constFind(quarter);
        if (found != hourOfQuarter.constEnd())
            return *found;
        return *hourOfQuarter.insert(quarter, QDateTime::fromSecsSinceEpoch(quarter * 900, Qt::UTC).toLocalTime().time().hour());
    };
    int first = 8;
    for (const AgentLane &lane : lanes)
        for (const LaneSegment &s : lane.segments)
            if (std::isfinite(s.from))
                first = std::min(first, clockHour(s.from));
    const int last = std::clamp(local.time().hour() + 1, 18, 23);
    const double axisStart = secondsOf(dayStart) + first * 3600.0;
    const double axisEnd = std::max(secondsOf(dayStart) + last * 3600.0, secondsOf(now));
    const double span = axisEnd - axisStart;
    const auto x = [&](double t) {
        const double f = (t - axisStart) / span;
        return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    };
    QVariantList rows;
    for (const AgentLane &lane : lanes) {
        QVariantList segments;
        segments.reserve(lane.segments.size());
        for (const LaneSegment &s : lane.segments)
            // The times' texts are shared, not copied: the view joins them into the tooltip.
            segments << QVariant(QVariantList{x(s.from), x(s.to), s.waiting, timeText(s.from), timeText(s.to)});
        rows << QVariantMap{{QStringLiteral("id"), lane.id()},
                            {QStringLiteral("kind"), plainName(lane.kind)},
                            {QStringLiteral("folder"), plainName(lane.folder)},
                            {QStringLiteral("brand"), agentBrand(lane.kind)},
                            {QStringLiteral("ended"), lane.ended ? x(*lane.ended) : -1.0},
                            {QStringLiteral("segments"), segments}};
    }
    QVariantList hours;
    const int lastHour = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(axisEnd * 1000.0)), Qt::UTC).toLocalTime().time().hour();
    for (int h = first; h <= std::max(lastHour, first); h += 2)
        hours << QVariantMap{{QStringLiteral("text"), QString::number(h)},
                             {QStringLiteral("at"), (secondsOf(dayStart) + h * 3600.0 - axisStart) / span}};
    return {{QStringLiteral("lanes"), rows}, {QStringLiteral("now"), x(secondsOf(now))}, {QStringLiteral("hours"), hours}};
}

} // namespace mivel::work
