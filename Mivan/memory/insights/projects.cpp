#include "memory/insights/projects.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

ToolTraits projectsTraits()
{
    return {QStringLiteral("projects"),
            QStringLiteral("The user's projects, found automatically from what they worked on (git repos and project "
                           "folders, sites, editor windows), with time spent, main files and apps. Use for \"what are "
                           "my projects\", \"how long on Mivel this week\", and to reopen a project's files (then call "
                           "reopen with its session_ids, or open its documents). Shown as a card."),
            Risk::Safe, true};
}

const QString kSeparator = QStringLiteral(" · ");

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QList<std::pair<QString, double>> mostSecondsFirst(const QHash<QString, double> &seconds)
{
    QList<std::pair<QString, double>> list;
    list.reserve(seconds.size());
    for (auto it = seconds.constBegin(); it != seconds.constEnd(); ++it)
        list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return list;
}

Projects::Projects(MemoryStore &store, LocalClock clock, const ProjectKey &keys)
    : MivanTool(projectsTraits())
    , m_store(store)
    , m_clock(std::move(clock))
    , m_keys(keys)
{
}

QJsonObject Projects::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("days"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                     {QStringLiteral("description"), QStringLiteral("How far back (default 7).")}}},
        {QStringLiteral("name"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                     {QStringLiteral("description"), QStringLiteral("One project: its details.")}}},
    });
}

int Projects::days(const ToolArguments &arguments)
{
    const std::optional<double> value = numberArg(QStringLiteral("days"), arguments);
    if (!value)
        return kDefaultDays;
    // numberArg gives finite numbers only; the clamp comes before the conversion.
    return int(std::clamp(std::trunc(*value), 1.0, double(kMostDays)));
}

Card::ListCard::Row Projects::row(const ProjectKey::Summary &summary)
{
    const auto documents = mostSecondsFirst(summary.documents);
    const auto apps = mostSecondsFirst(summary.apps);
    QStringList parts;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, documents.size()); ++i)
        parts << fileName(documents[i].first);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, apps.size()); ++i)
        parts << apps[i].first;
    Card::ListCard::Row row;
    row.title = summary.name;
    row.subtitle = parts.join(kSeparator);
    row.trailing = shortDuration(summary.active);
    const bool site = summary.name.startsWith(QStringLiteral("🌐"));
    row.icon = {Card::ListCard::Icon::Symbol{site ? QStringLiteral("globe") : QStringLiteral("folder.fill"),
                                             QStringLiteral("#0EA5E9")}};
    if (!documents.isEmpty())
        row.open = folderOf(documents.first().first);
    return row;
}

QJsonObject Projects::entry(const ProjectKey::Summary &summary, const LocalClock &clock)
{
    QJsonArray files;
    const auto documents = mostSecondsFirst(summary.documents);
    for (qsizetype i = 0; i < std::min<qsizetype>(8, documents.size()); ++i)
        files.append(documents[i].first);
    QStringList siteList = summary.sites.values();
    siteList.sort(); // any 8 may be given; sorted, the same 8 every time
    QJsonArray sites;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, siteList.size()); ++i)
        sites.append(siteList[i]);
    QJsonArray apps;
    for (const auto &[app, seconds] : mostSecondsFirst(summary.apps))
        apps.append(app + QLatin1Char(' ') + shortDuration(seconds));
    QJsonArray ids;
    for (qsizetype i = std::max<qsizetype>(0, summary.sessionIDs.size() - 30); i < summary.sessionIDs.size(); ++i)
        ids.append(summary.sessionIDs[i]);
    return QJsonObject{
        {QStringLiteral("name"), summary.name},
        {QStringLiteral("time"), shortDuration(summary.active)},
        {QStringLiteral("last_seen"), dateTimeText(summary.lastSeen, clock)},
        {QStringLiteral("top_files"), files},
        {QStringLiteral("sites"), sites},
        {QStringLiteral("apps"), apps},
        {QStringLiteral("session_ids"), ids},
    };
}

QCoro::Task<std::expected<ToolReply, ToolError>> Projects::run(ToolArguments arguments, ToolContext &context) const
{
    const int span = days(arguments);
    const QDateTime now = m_clock.current();
    const double from = memorySeconds(now.addSecs(-qint64(span) * 86400));
    const double to = memorySeconds(now);
    // Summed where the database is: the sessions never travel as a list.
    const ProjectKey *keys = &m_keys;
    QFuture<MemoryResult<QList<ProjectKey::Summary>>> summed =
        m_store.run([from, to, keys](MemoryDatabase &db) -> MemoryResult<QList<ProjectKey::Summary>> {
            ProjectKey::Summer summer(*keys);
            const MemoryResult<void> scanned =
                scanSessions(db, from, to, ProjectKey::kShortestSession, SessionTexts::Projects,
                             [&summer](const SessionRow &row) { summer.add(row); });
            if (!scanned)
                return std::unexpected(scanned.error());
            return summer.summaries();
        });
    const MemoryResult<QList<ProjectKey::Summary>> read = co_await summed;
    if (!read)
        co_return std::unexpected(ToolError{read.error().message});
    QList<ProjectKey::Summary> summaries = *read;
    if (const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments))
        summaries.removeIf([&](const ProjectKey::Summary &s) { return !containsIgnoringCase(s.name, *name); });

    Card::ListCard card;
    card.title = summaries.isEmpty() ? QStringLiteral("No projects found yet") : QStringLiteral("Projects");
    card.subtitle = QStringLiteral("last %1 day%2").arg(span).arg(span == 1 ? QString() : QStringLiteral("s"));
    card.symbol = QStringLiteral("folder.fill");
    for (qsizetype i = 0; i < std::min<qsizetype>(kCardRows, summaries.size()); ++i)
        card.rows << row(summaries[i]);
    Card shown{std::move(card)};
    co_await context.show(std::move(shown));

    QJsonArray projects;
    for (qsizetype i = 0; i < std::min<qsizetype>(kAnswered, summaries.size()); ++i)
        projects.append(entry(summaries[i], m_clock));
    co_return jsonReply(QJsonObject{{QStringLiteral("projects"), projects}});
}

} // namespace mivel
