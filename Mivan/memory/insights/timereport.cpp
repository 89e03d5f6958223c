#include "memory/insights/timereport.h"

#include "app/daytime.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "app/wallclock.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

ToolTraits timeReportTraits()
{
    return {QStringLiteral("time_report"),
            QStringLiteral("How the user's time went (today, yesterday, this week, last week, this month), by app or "
                           "by project. Shown as a card with totals."),
            Risk::Safe, true};
}

QJsonObject enumProperty(std::initializer_list<const char *> values)
{
    QJsonArray list;
    for (const char *value : values)
        list.append(QString::fromLatin1(value));
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), list}};
}

using day::dayStart;

} // namespace

TimeReport::TimeReport(MemoryStore &store, LocalClock clock, const ProjectKey &keys)
    : MivanTool(timeReportTraits())
    , m_store(store)
    , m_clock(std::move(clock))
    , m_keys(keys)
{
}

QJsonObject TimeReport::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("period"), enumProperty({"today", "yesterday", "this_week", "last_week", "this_month"})},
        {QStringLiteral("by"), enumProperty({"app", "project"})},
    });
}

TimeReport::Period TimeReport::period(const std::optional<QString> &name, const LocalClock &clock)
{
    const QDateTime now = clock.current();
    const QDate today = now.toTimeZone(clock.zone).date();
    const QDateTime startOfToday = dayStart(today, clock.zone);
    // The week starts on the region's first weekday.
    const int back = (today.dayOfWeek() - int(clock.locale.firstDayOfWeek()) + 7) % 7;
    const QDate weekStart = today.addDays(-back);
    const QString which = name.value_or(QString());
    if (which == QLatin1String("yesterday"))
        return {dayStart(today.addDays(-1), clock.zone), startOfToday, QStringLiteral("Yesterday")};
    if (which == QLatin1String("this_week"))
        return {dayStart(weekStart, clock.zone), now, QStringLiteral("This week")};
    if (which == QLatin1String("last_week"))
        return {dayStart(weekStart.addDays(-7), clock.zone), dayStart(weekStart, clock.zone),
                QStringLiteral("Last week")};
    if (which == QLatin1String("this_month"))
        return {dayStart(QDate(today.year(), today.month(), 1), clock.zone), now, QStringLiteral("This month")};
    return {startOfToday, now, QStringLiteral("Today")};
}

TimeReport::Tally::Tally(const Period &period, Grouping grouping, const ProjectKey &keys)
    : m_start(memorySeconds(period.start))
    , m_end(memorySeconds(period.end))
    , m_grouping(grouping)
    , m_lookup(keys)
{
}

void TimeReport::Tally::add(const SessionRow &session)
{
    if (session.seconds() < kShortestSession)
        return;
    const double counted = std::min(session.end, m_end) - std::max(session.start, m_start);
    if (counted <= 0)
        return;
    const QString name = m_grouping == Grouping::ByProject
                             ? m_lookup.forSession(session).value_or(QStringLiteral("Other"))
                             : session.app;
    auto found = m_index.constFind(name);
    if (found == m_index.constEnd()) {
        found = m_index.insert(name, m_lines.size());
        m_lines.append(Line{name, 0, session.desktopId});
    }
    m_lines[*found].seconds += counted;
}

QList<TimeReport::Line> TimeReport::Tally::lines() const
{
    QList<Line> list = m_lines;
    std::sort(list.begin(), list.end(), [](const Line &a, const Line &b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.name < b.name;
    });
    return list;
}

QList<TimeReport::Line> TimeReport::lines(const QList<MemorySession> &sessions, const Period &period,
                                          Grouping grouping, const ProjectKey &keys)
{
    Tally tally(period, grouping, keys);
    for (const MemorySession &session : sessions)
        tally.add(SessionRow::of(session));
    return tally.lines();
}

QString TimeReport::share(double seconds, double total)
{
    if (total <= 0)
        return {};
    return QString::number(qint64(std::trunc(seconds / total * 100.0))) + QLatin1Char('%');
}

QCoro::Task<std::expected<ToolReply, ToolError>> TimeReport::run(ToolArguments arguments, ToolContext &context) const
{
    const Period span = period(stringArg(QStringLiteral("period"), arguments), m_clock);
    const Grouping grouping = stringArg(QStringLiteral("by"), arguments) == QStringLiteral("project")
                                  ? Grouping::ByProject
                                  : Grouping::ByApp;
    // Summed where the database is: the sessions never travel as a list.
    const ProjectKey *keys = &m_keys;
    QFuture<MemoryResult<QList<Line>>> summed =
        m_store.run([span, grouping, keys](MemoryDatabase &db) -> MemoryResult<QList<Line>> {
            Tally tally(span, grouping, *keys);
            const MemoryResult<void> scanned =
                scanSessions(db, memorySeconds(span.start), memorySeconds(span.end), kShortestSession,
                             grouping == Grouping::ByProject ? SessionTexts::Keys : SessionTexts::Apps,
                             [&tally](const SessionRow &row) { tally.add(row); });
            if (!scanned)
                return std::unexpected(scanned.error());
            return tally.lines();
        });
    const MemoryResult<QList<Line>> read = co_await summed;
    if (!read)
        co_return std::unexpected(ToolError{read.error().message});
    const QList<Line> &found = *read;
    double total = 0;
    for (const Line &line : found)
        total += line.seconds;

    Card::ListCard card;
    card.title = span.label + QStringLiteral(": ") + shortDuration(total);
    card.subtitle = grouping == Grouping::ByProject ? QStringLiteral("by project") : QStringLiteral("by app");
    card.symbol = QStringLiteral("chart.bar.fill");
    for (qsizetype i = 0; i < std::min<qsizetype>(kCardRows, found.size()); ++i) {
        Card::ListCard::Row row;
        row.title = found[i].name;
        row.subtitle = share(found[i].seconds, total);
        row.trailing = shortDuration(found[i].seconds);
        if (grouping == Grouping::ByProject)
            row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("folder.fill"), QStringLiteral("#0EA5E9")}};
        else
            row.icon = {Card::ListCard::Icon::App{found[i].desktopId}};
        card.rows << row;
    }
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));

    QJsonArray breakdown;
    for (qsizetype i = 0; i < std::min<qsizetype>(kAnswered, found.size()); ++i)
        breakdown.append(found[i].name + QStringLiteral(": ") + shortDuration(found[i].seconds));
    co_return jsonReply(QJsonObject{{QStringLiteral("period"), span.label},
                                    {QStringLiteral("total"), shortDuration(total)},
                                    {QStringLiteral("breakdown"), breakdown}});
}

} // namespace mivel
