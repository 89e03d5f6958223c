// fuzz-sources: work/agentlanes.cpp work/workglyphs.cpp work/workcommand.cpp work/worklimits.cpp monitor/devserverrows.cpp monitor/monitortexts.cpp app/bytesizes.cpp promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp app/jsoncodec.cpp memory/textfold.cpp app/graphemes.cpp app/clocktext.cpp app/desktopclock.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=16384
//
// libFuzzer target: the stored "work.agentDay" value (today's agent lanes), which a damaged
// settings file or another build may have written. Nothing may crash; lanes that read have spans
// that never end before they start, are written back and read again as the same lanes, and a
// scan folded over them keeps at most 20 lanes of at most 500 spans, every span in order, and
// the drawing's positions inside the bar.
#include "work/agentlanes.h"

#include <QByteArray>
#include <QVariantList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::work;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<AgentLane>> lanes = decodeLanes(bytes);
    if (!lanes)
        return 0;
    for (const AgentLane &lane : *lanes)
        for (const LaneSegment &s : lane.segments)
            if (!std::isfinite(s.from) || !std::isfinite(s.to) || s.to < s.from)
                std::abort();
    const std::optional<QList<AgentLane>> again = decodeLanes(encodeLanes(*lanes));
    if (!again || again->size() != lanes->size())
        std::abort();
    for (qsizetype i = 0; i < lanes->size(); ++i) {
        const AgentLane &a = (*lanes)[i], &b = (*again)[i];
        if (a.pid != b.pid || a.kind != b.kind || a.folder != b.folder || a.segments.size() != b.segments.size() ||
            a.ended.has_value() != b.ended.has_value())
            std::abort();
    }
    // A scan at a fixed moment: the first lane's agent still running, another new one.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1773136800, Qt::UTC); // 2026-03-10 10:00 UTC
    QList<AgentProcess> scan;
    if (!lanes->isEmpty()) {
        AgentProcess a;
        a.pid = lanes->first().pid;
        a.started = lanes->first().started;
        a.kind = lanes->first().kind;
        scan << a;
    }
    AgentProcess fresh;
    fresh.pid = 4242;
    fresh.started = 1773100000;
    fresh.kind = QStringLiteral("Claude Code");
    fresh.status.working = true;
    scan << fresh;
    const QList<AgentLane> folded = foldScan(lanesOn(*lanes, now), scan, now);
    if (folded.size() > kMostLanes)
        std::abort();
    for (const AgentLane &lane : folded) {
        if (lane.segments.size() > kMostSegments)
            std::abort();
        for (const LaneSegment &s : lane.segments)
            if (s.to < s.from)
                std::abort();
    }
    const QVariantMap drawn = swimlanes(folded, now, [](const QDateTime &t) { return t.toString(QStringLiteral("HH:mm")); });
    for (const QVariant &row : drawn.value(QStringLiteral("lanes")).toList())
        for (const QVariant &segment : row.toMap().value(QStringLiteral("segments")).toList()) {
            const double from = segment.toList().value(0).toDouble();
            const double to = segment.toList().value(1).toDouble();
            if (!(from >= 0 && from <= 1 && to >= 0 && to <= 1))
                std::abort();
        }
    return 0;
}
