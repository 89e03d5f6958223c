#include "work/daystrip.h"

#include "monitor/devserverrows.h"

#include <QHash>
#include <QTimeZone>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mivel::work {

double stripFraction(const QDateTime &t, const QDateTime &from, const QDateTime &to)
{
    if (!t.isValid() || !from.isValid() || !to.isValid())
        return 0;
    const double ratio = double(from.msecsTo(t)) / double(from.msecsTo(to));
    if (std::isnan(ratio))
        return 0;
    return std::clamp(ratio, 0.0, 1.0);
}

namespace {

// Meetings that overlap in time share the block's height, each in a lane of its run of meetings
// that overlap one another: the first lane that is free by its start, top first. A meeting that
// starts as another ends doesn't overlap it.
void shareLanes(QList<StripBlock> &meetings)
{
    QList<qsizetype> order(meetings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return meetings[a].from < meetings[b].from; });
    QList<qsizetype> run;
    QList<double> laneEnds;
    double runEnd = -1;
    const auto close = [&] {
        for (const qsizetype i : std::as_const(run))
            meetings[i].lanes = int(laneEnds.size());
        run.clear();
        laneEnds.clear();
    };
    for (const qsizetype i : std::as_const(order)) {
        StripBlock &m = meetings[i];
        if (!run.isEmpty() && m.from >= runEnd)
            close();
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(), [&](double end) { return end <= m.from; });
        m.lane = int(free - laneEnds.begin());
        if (free == laneEnds.end())
            laneEnds << m.to;
        else
            *free = m.to;
        run << i;
        runEnd = run.size() == 1 ? m.to : std::max(runEnd, m.to);
    }
    close();
}

} // namespace

DayStrip dayStrip(const StripInputs &inputs, const TimeText &time)
{
    const auto timeText = [&](const QDateTime &t) { return time ? time(t) : localeTimeText(t); };
    const QDateTime local = inputs.now.toLocalTime();
    const QDateTime dayStart = local.date().startOfDay(local.timeZone());
    DayStrip strip;
    strip.from = dayStart.addSecs(8 * 3600);
    strip.to = dayStart.addSecs(20 * 3600);
    // The window's ends as instants, worked out once: a zone's offset is looked up per conversion.
    const double fromMs = double(strip.from.toMSecsSinceEpoch());
    const double spanMs = double(strip.to.toMSecsSinceEpoch()) - fromMs;
    const auto x = [&](const QDateTime &t) {
        if (!t.isValid())
            return 0.0;
        const double ratio = (double(t.toMSecsSinceEpoch()) - fromMs) / spanMs;
        return std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    };
    // Times of day by the minute, each written once (meetings share their starts and ends).
    QHash<qint64, QString> written;
    const auto clock = [&](const QDateTime &t) {
        const qint64 minute = t.toSecsSinceEpoch() / 60;
        const auto found = written.constFind(minute);
        return found != written.constEnd() ? *found : *written.insert(minute, timeText(t));
    };

    for (qsizetype i = 0; i < inputs.free.size(); ++i) {
        const FreeSpan &span = inputs.free[i];
        strip.free << StripBlock{QString::number(i), x(span.start), x(span.end), QStringLiteral("#4ADE80"), false, {}, {}};
    }
    for (const brief::Event &event : inputs.events) {
        if (event.allDay || !event.busy || event.end <= strip.from || event.start >= strip.to)
            continue;
        const QString title = plainName(event.title);
        const QString tint = event.tint.isEmpty() ? QString::fromLatin1(brief::kDefaultTint) : event.tint;
        strip.meetings << StripBlock{event.id, x(event.start), x(std::max(event.start, event.end)), tint, false, title,
                                     title + QStringLiteral(" · ") + clock(event.start) + QChar(0x2013) + clock(event.end)};
    }
    shareLanes(strip.meetings);
    for (const Slot &slot : inputs.planned) {
        if (slot.use == Slot::Use::Free || slot.end <= strip.from || slot.start >= strip.to)
            continue;
        strip.planned << StripBlock{slot.id(), x(slot.start), x(std::max(slot.start, slot.end)), slot.tint(inputs.projects),
                                  inputs.kept.contains(slot.id()), plainName(slot.title), plainName(slot.title)};
    }
    if (strip.from < inputs.now && inputs.now < strip.to) {
        strip.now = x(inputs.now);
        strip.nowText = timeText(inputs.now);
    }
    for (int hour = 8; hour <= 20; hour += 2)
        strip.hours << DayStrip::Hour{hour, x(dayStart.addSecs(hour * 3600))};
    return strip;
}

StripRect blockRect(const StripBlock &block, double width, double minWidth)
{
    const double left = width * block.from;
    const double right = width * block.to;
    return {left + 1, std::max(right - left - 2, minWidth)};
}

namespace {

QVariantList blockRows(const QList<StripBlock> &blocks)
{
    QVariantList rows;
    rows.reserve(blocks.size());
    for (const StripBlock &b : blocks)
        rows << QVariantMap{{QStringLiteral("id"), b.id},       {QStringLiteral("from"), b.from},
                            {QStringLiteral("to"), b.to},       {QStringLiteral("tint"), b.tint},
                            {QStringLiteral("kept"), b.kept},   {QStringLiteral("title"), b.title},
                            {QStringLiteral("tip"), b.tip},     {QStringLiteral("lane"), b.lane},
                            {QStringLiteral("lanes"), b.lanes}};
    return rows;
}

} // namespace

QVariantMap stripMap(const DayStrip &strip)
{
    QVariantList hours;
    for (const DayStrip::Hour &h : strip.hours)
        hours << QVariantMap{{QStringLiteral("text"), QStringLiteral("%1").arg(h.hour, 2, 10, QLatin1Char('0'))},
                             {QStringLiteral("at"), h.at}};
    return {{QStringLiteral("free"), blockRows(strip.free)},
            {QStringLiteral("meetings"), blockRows(strip.meetings)},
            {QStringLiteral("slots"), blockRows(strip.planned)},
            {QStringLiteral("now"), strip.now ? *strip.now : -1.0},
            {QStringLiteral("nowText"), strip.nowText},
            {QStringLiteral("hours"), hours},
            {QStringLiteral("colours"), QVariantMap{{QStringLiteral("track"), QStringLiteral("#1F1F23")},
                                                    {QStringLiteral("marker"), QStringLiteral("#F4F4F5")},
                                                    {QStringLiteral("label"), QStringLiteral("#8E8E96")}}}};
}

} // namespace mivel::work
