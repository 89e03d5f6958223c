#include "memory/tools/timelinetools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "app/clocktext.h"
#include "memory/insights/relativedaytime.h"
#include "memory/memorystore.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

const QString kWhen = QStringLiteral("ISO date/time (local), or today, yesterday, monday, \"3 hours ago\".");

QJsonObject described(const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("description"), description}};
}

QJsonArray textArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

} // namespace

MemoryTimelineTool::MemoryTimelineTool(MemoryToolEnvPtr env)
    : MivanTool({QStringLiteral("memory_timeline"),
                 QStringLiteral("What the user worked on over a period (apps, windows, documents, sites, with times). "
                                "Use for \"what did I do yesterday\", \"what was I working on Tuesday afternoon\", "
                                "recaps and time spent. Shown as a timeline card."),
                 Risk::Safe, true})
    , m_env(std::move(env))
{
}

QJsonObject MemoryTimelineTool::schema() const
{
    return objectSchema({
        {QStringLiteral("day"),
         described(QStringLiteral("A whole day: ISO date/time (local), or today, yesterday, monday, \"3 hours ago\"."))},
        {QStringLiteral("from"), described(kWhen)},
        {QStringLiteral("to"), described(kWhen)},
    });
}

MemoryTimelineTool::Period MemoryTimelineTool::period(const ToolArguments &arguments, const LocalClock &clock)
{
    const QDateTime now = clock.current();
    const QDate today = now.toTimeZone(clock.zone).date();
    if (const std::optional<QDateTime> day = parseWhen(stringArg(QStringLiteral("day"), arguments), now, clock.zone)) {
        const QDate date = day->toTimeZone(clock.zone).date();
        Period p{date.startOfDay(clock.zone), date.addDays(1).startOfDay(clock.zone), {}};
        if (date == today)
            p.title = QStringLiteral("Today");
        else if (date == today.addDays(-1))
            p.title = QStringLiteral("Yesterday");
        else
            p.title = clock.locale.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ")
                + monthDayText(date, clock.locale);
        return p;
    }
    Period p;
    p.start = parseWhen(stringArg(QStringLiteral("from"), arguments), now, clock.zone).value_or(today.startOfDay(clock.zone));
    p.end = parseWhen(stringArg(QStringLiteral("to"), arguments), now, clock.zone).value_or(now);
    p.title = abbreviatedDateTimeText(p.start, clock) + QStringLiteral(" \u2013 ") + clockText(p.end, clock.userClock());
    return p;
}

QCoro::Task<std::expected<ToolReply, ToolError>> MemoryTimelineTool::run(ToolArguments arguments,
                                                                         ToolContext &context) const
{
    MemoryStore *store = m_env->store;
    const Period p = period(arguments, m_env->clock);
    const MemoryResult<QList<MemorySession>> read = co_await store->sessions(p.start, p.end, 0);
    if (!read)
        co_return std::unexpected(memoryReadError(read.error()));
    const QList<MemorySession> &sessions = *read;
    const QList<TimelineBlock> blocks = timelineBlocks(sessions, 90, 10, 20, m_env->label);

    double total = 0;
    QHash<QString, double> perApp;
    for (const TimelineBlock &block : blocks) {
        total += block.active;
        perApp[block.app] += block.active;
    }
    const QString subtitle = blocks.isEmpty() ? QStringLiteral("Nothing recorded") : shortDuration(total) + QStringLiteral(" active");
    Card card = memorycards::card(TimelineCard{p.title, subtitle, blocks});
    co_await context.show(std::move(card));

    QList<std::pair<QString, double>> apps(perApp.keyValueBegin(), perApp.keyValueEnd());
    // Most time first; equal times by name, so that the answer doesn't depend on hashing.
    std::sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList timePerApp;
    for (qsizetype i = 0; i < apps.size() && i < kMostApps; ++i)
        timePerApp << apps.at(i).first + QStringLiteral(": ") + shortDuration(apps.at(i).second);
    const QList<TimelineBlock> shown = blocks.mid(std::max<qsizetype>(0, blocks.size() - kMostBlockLines));

    co_return jsonReply({
        {QStringLiteral("period"), p.title},
        {QStringLiteral("active"), shortDuration(total)},
        {QStringLiteral("time_per_app"), textArray(timePerApp)},
        {QStringLiteral("blocks"), textArray(timelineLines(shown, m_env->clock.locale, m_env->clock.zone, m_env->home, m_env->clock.hourCycle()))},
        {QStringLiteral("note"),
         QStringLiteral("The user sees this as a timeline card. Summarize in two or three sentences; don't list every block.")},
    });
}

RecentActivityTool::RecentActivityTool(MemoryToolEnvPtr env)
    : MivanTool({QStringLiteral("recent_activity"),
                 QStringLiteral("What the user has been doing in the last minutes (apps, windows, documents, sites) and "
                                "the text that was on screen. No card."),
                 Risk::Safe, true})
    , m_env(std::move(env))
{
}

QJsonObject RecentActivityTool::schema() const
{
    return objectSchema({{QStringLiteral("minutes"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                                 {QStringLiteral("description"), QStringLiteral("Default 30.")}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> RecentActivityTool::run(ToolArguments arguments, ToolContext &) const
{
    MemoryStore *store = m_env->store;
    int minutes = kDefaultMinutes;
    // numberArg gives finite numbers only; the clamp comes before the conversion.
    if (const std::optional<double> asked = numberArg(QStringLiteral("minutes"), arguments))
        minutes = int(std::clamp(std::trunc(*asked), 1.0, double(kMostMinutes)));
    const QDateTime now = m_env->clock.current();
    const MemoryResult<QList<MemorySession>> read = co_await store->sessions(now.addSecs(-60 * qint64(minutes)), now, 0);
    if (!read)
        co_return std::unexpected(memoryReadError(read.error()));
    const QList<TimelineBlock> blocks = timelineBlocks(*read, 90, 5, 20, m_env->label);
    co_return jsonReply({
        {QStringLiteral("minutes"), minutes},
        {QStringLiteral("activity"), textArray(timelineLines(blocks, m_env->clock.locale, m_env->clock.zone, m_env->home, m_env->clock.hourCycle()))},
    });
}

} // namespace mivel
