#include "memory/tools/memorysearchtool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/memorycardtext.h"
#include "memory/memorystore.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

ToolTraits searchTraits()
{
    return {QStringLiteral("memory_search"),
            QStringLiteral("Search everything the user has seen or done on this computer: screen text they read, windows and "
                           "documents, web pages, clipboard, files added. Use for \"where did I see…\", \"find that "
                           "number/address/price…\", \"what was that page about…\". It matches words, so also pass "
                           "also_try: other words the thing was likely written with (synonyms, brand names, the other "
                           "language) — e.g. for \"cheap flight to Egypt\": [\"EgyptAir\", \"Cairo tickets\", "
                           "\"airfare\"]. Results are shown to the user as a card with Open buttons."),
            Risk::Safe, true};
}

const QString kWhen = QStringLiteral("ISO date/time (local), or today, yesterday, monday, \"3 hours ago\".");

QJsonObject described(const char *type, const QString &description)
{
    return {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("description"), description}};
}

} // namespace

MemorySearchTool::MemorySearchTool(MemoryToolEnvPtr env)
    : MivanTool(searchTraits())
    , m_env(std::move(env))
{
}

QJsonObject MemorySearchTool::schema() const
{
    QJsonObject alsoTry = described("array", QStringLiteral("2-4 other phrasings to search too."));
    alsoTry.insert(QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}});
    return objectSchema(
        {
            {QStringLiteral("query"), described("string", QStringLiteral("Key words to look for (not a question)."))},
            {QStringLiteral("also_try"), alsoTry},
            {QStringLiteral("from"), described("string", kWhen)},
            {QStringLiteral("to"), described("string", kWhen)},
            {QStringLiteral("app"), described("string", QStringLiteral("Only this app, by name (e.g. Firefox)."))},
            {QStringLiteral("limit"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
        },
        {QStringLiteral("query")});
}

QCoro::Task<MemoryResult<QList<MemoryHit>>> mergeHits(QStringList phrasings, int limit, HitSearch search)
{
    QHash<QString, double> score;
    QHash<QString, MemoryHit> best;
    const MemoryResult<QList<QList<MemoryHit>>> found = co_await search(phrasings);
    if (!found)
        co_return std::unexpected(found.error());
    for (qsizetype i = 0; i < phrasings.size() && i < found->size(); ++i) {
        const QList<MemoryHit> &hits = found->at(i);
        const double weight = i == 0 ? 1.0 : 0.8;
        for (qsizetype rank = 0; rank < hits.size(); ++rank) {
            const QString key = hits.at(rank).id();
            score[key] += weight / double(10 + rank);
            if (!best.contains(key))
                best.insert(key, hits.at(rank));
        }
    }
    QList<std::pair<QString, double>> ranked;
    for (auto it = score.cbegin(); it != score.cend(); ++it)
        ranked.append({it.key(), it.value()});
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<MemoryHit> merged;
    for (qsizetype i = 0; i < ranked.size() && i < limit; ++i)
        merged << best.value(ranked.at(i).first);
    co_return merged;
}

QJsonObject hitEntry(const MemoryHit &hit, const LocalClock &clock)
{
    QString text = hit.context;
    if (text.isEmpty())
        text = QString(hit.snippet).remove(QChar(0x00AB)).remove(QChar(0x00BB));
    return {
        {QStringLiteral("when"), abbreviatedDateTimeText(hit.at, clock)},
        {QStringLiteral("app"), hit.app},
        {QStringLiteral("window"), hit.title},
        {QStringLiteral("kind"), memoryKindName(hit.kind)},
        {QStringLiteral("text"), text},
        {QStringLiteral("session_id"), hit.sessionID.value_or(0)},
        {QStringLiteral("document"), hit.document.value_or(QString())},
        {QStringLiteral("url"), hit.url.value_or(QString())},
    };
}

QCoro::Task<std::expected<ToolReply, ToolError>> MemorySearchTool::run(ToolArguments arguments, ToolContext &context) const
{
    const std::optional<QString> query = stringArg(QStringLiteral("query"), arguments);
    if (!query)
        co_return std::unexpected(ToolError{QStringLiteral("Nothing to search for.")});
    MemoryStore *store = m_env->store;

    const QDateTime now = m_env->clock.current();
    const std::optional<QDateTime> from = parseWhen(stringArg(QStringLiteral("from"), arguments), now, m_env->clock.zone);
    const std::optional<QDateTime> to = parseWhen(stringArg(QStringLiteral("to"), arguments), now, m_env->clock.zone);
    int limit = kDefaultLimit;
    // numberArg gives finite numbers only; the clamp comes before the conversion.
    if (const std::optional<double> asked = numberArg(QStringLiteral("limit"), arguments))
        limit = int(std::clamp(std::trunc(*asked), 1.0, 20.0));
    const std::optional<QString> app = stringArg(QStringLiteral("app"), arguments);
    QStringList phrasings{*query};
    phrasings << stringListArg(QStringLiteral("also_try"), arguments).mid(0, kMostPhrasings - 1);

    const HitSearch search = [store, from, to, app, limit](const QStringList &all) {
        return store->searchAll(all, from, to, app, limit);
    };
    const MemoryResult<QList<MemoryHit>> merged = co_await mergeHits(phrasings, limit, search);
    if (!merged)
        co_return std::unexpected(memoryReadError(merged.error()));
    const QList<MemoryHit> &hits = *merged;

    MemoryHitsCard hitsCard{*query, {}};
    for (const MemoryHit &hit : hits)
        hitsCard.hits << memorycards::cardHit(hit);
    // A named card: g++ 12 destroys a temporary made inside a co_await expression twice.
    Card card = memorycards::card(hitsCard);
    co_await context.show(std::move(card));

    QJsonArray matches;
    for (const MemoryHit &hit : hits)
        matches.append(hitEntry(hit, m_env->clock));
    const QString note = hits.isEmpty()
        ? QStringLiteral("Nothing in memory matched; try other words or a wider time range.")
        : QStringLiteral("The user sees these as a card. Answer the question in one or two sentences from the text; "
                         "don't list them.");
    co_return jsonReply({{QStringLiteral("matches"), matches}, {QStringLiteral("note"), note}});
}

} // namespace mivel
