#include "memory/memorysearch.h"

#include "app/sqlite.h"
#include "memory/searchsnippets.h"
#include "memory/textfold.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

// "%" + the app with LIKE's own characters taken literally + "%".
QString likePattern(const QString &app)
{
    QString escaped = app;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString stripMarks(QString text)
{
    text.remove(QStringLiteral("«"));
    text.remove(QStringLiteral("»"));
    return text;
}

} // namespace

MemorySearch::MemorySearch(SqliteDatabase &db)
    : m_db(db)
{
}

double MemorySearch::kindWeight(MemoryKind kind)
{
    switch (kind) {
    case MemoryKind::Clip:
        return 1.2;
    case MemoryKind::Session:
        return 1.1;
    case MemoryKind::Screen:
        return 1.0;
    case MemoryKind::File:
        return 0.8;
    }
    return 1.0;
}

QList<MemoryHit> MemorySearch::run(const SearchQuery &query, const MemoryFilter &filter, int limit,
                                   const QDateTime &now)
{
    if (query.isEmpty() || limit < 1)
        return {};

    QList<Candidate> found;
    const qint64 count = countQuery(query, true, kMatchCap);
    if (count > 0) {
        const bool capped = count >= kMatchCap;
        found = candidates(query, true, filter, capped, capped ? kNewestRowsWhenCapped : kNewestRows, 0);
    }

    std::optional<SearchQuery> corrected;
    if (found.size() < limit) {
        corrected = correctedQuery(query);
        if (corrected) {
            const qint64 correctedCount = countQuery(*corrected, true, kMatchCap);
            if (correctedCount > 0) {
                QSet<qint64> seen;
                for (const Candidate &c : found)
                    seen.insert(c.rowid);
                const bool capped = correctedCount >= kMatchCap;
                const QList<Candidate> more =
                    candidates(*corrected, true, filter, capped, capped ? kNewestRowsWhenCapped : kNewestRows, 1);
                for (const Candidate &c : more)
                    if (!seen.contains(c.rowid))
                        found.append(c);
            }
        }
    }

    if (found.isEmpty() && query.groups.size() >= 2)
        found = orPass(corrected ? *corrected : query, filter, 2);

    return rank(std::move(found), limit, now);
}

qint64 MemorySearch::countMatches(const QString &expression, qint64 cap)
{
    const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM fts WHERE fts MATCH ? LIMIT %1)").arg(cap);
    auto count = m_db.scalar(sql, {expression});
    if (!count) {
        qCWarning(lcMemory) << "search count failed:" << count.error().code;
        return 0;
    }
    return *count;
}

qint64 MemorySearch::countQuery(const SearchQuery &query, bool all, qint64 cap)
{
    // Each word alone (no stem, no prefix) matches a subset of what its group matches. When the
    // subset already reaches the cap, so does the whole query, and the prefix terms, whose
    // expansion costs a walk over every matching posting, need not be expanded at all.
    SearchQuery literal = query;
    for (SearchQuery::Group &group : literal.groups)
        group.exact = true;
    if (literal != query && countMatches(literal.expression(all), cap) >= cap)
        return cap;
    return countMatches(query.expression(all), cap);
}

QList<MemorySearch::Candidate> MemorySearch::candidates(const SearchQuery &query, bool all, const MemoryFilter &filter,
                                                        bool capped, int newest, int pass)
{
    QList<SqliteValue> values{query.expression(all)};
    QString clauses;
    if (filter.from) {
        clauses += QStringLiteral(" AND at >= ?");
        values.append(memorySeconds(*filter.from));
    }
    if (filter.to) {
        clauses += QStringLiteral(" AND at <= ?");
        values.append(memorySeconds(*filter.to));
    }
    if (filter.app) {
        clauses += QStringLiteral(" AND app LIKE ? ESCAPE '\\'");
        values.append(likePattern(*filter.app));
    }
    if (filter.kinds) {
        QStringList names;
        for (MemoryKind kind : *filter.kinds)
            names.append(QLatin1Char('\'') + memoryKindName(kind) + QLatin1Char('\''));
        clauses += QStringLiteral(" AND kind IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    QStringList orderings{QStringLiteral("rowid DESC LIMIT %1").arg(newest)};
    if (!capped)
        orderings.append(QStringLiteral("score LIMIT %1").arg(kBestRows));

    QList<Candidate> list;
    QSet<qint64> seen;
    for (const QString &ordering : orderings) {
        const QString sql =
            QStringLiteral(
                "SELECT f.rowid, f.kind, f.ref, f.at, f.app, f.title, f.score,\n"
                "       COALESCE(sc.session, CASE WHEN f.kind = 'session' THEN f.ref END),\n"
                "       COALESCE(se.bundle, sc.bundle, cl.bundle, ''), COALESCE(fi.path, se.document), se.url, "
                "se.end - se.start\n"
                "FROM (SELECT rowid, kind, ref, at, app, title, bm25(fts, 1.0, 1.0, 0.3) AS score FROM fts\n"
                "      WHERE fts MATCH ?")
            + clauses + QStringLiteral(" ORDER BY ") + ordering
            + QStringLiteral(
                ") f\n"
                "LEFT JOIN screen sc ON f.kind = 'screen' AND sc.id = f.ref\n"
                "LEFT JOIN clips cl ON f.kind = 'clip' AND cl.id = f.ref\n"
                "LEFT JOIN files fi ON f.kind = 'file' AND fi.id = f.ref\n"
                "LEFT JOIN sessions se ON se.id = COALESCE(sc.session, CASE WHEN f.kind = 'session' THEN f.ref END)");
        auto statement = m_db.prepare(sql);
        if (!statement) {
            qCWarning(lcMemory) << "search candidates failed:" << statement.error().code;
            continue;
        }
        if (!statement->bind(std::span<const SqliteValue>(values.constData(), values.size())))
            continue;
        for (;;) {
            auto row = statement->step();
            if (!row) {
                qCWarning(lcMemory) << "search candidates failed:" << row.error().code;
                break;
            }
            if (!*row)
                break;
            const qint64 rowid = statement->int64(0);
            if (seen.contains(rowid))
                continue;
            seen.insert(rowid);
            Candidate c;
            c.rowid = rowid;
            c.hit.kind = memoryKindFromName(statement->text(1)).value_or(MemoryKind::Screen);
            c.hit.ref = statement->int64(2);
            c.hit.at = memoryTime(statement->real(3));
            c.hit.app = statement->text(4);
            c.hit.title = statement->text(5);
            c.relevance = -statement->real(6);
            c.hit.sessionID = statement->optionalInt64(7);
            c.hit.bundleID = statement->text(8);
            c.hit.document = statement->optionalText(9);
            c.hit.url = statement->optionalText(10);
            c.seconds = statement->isNull(11) ? 0.0 : statement->real(11);
            c.pass = pass;
            c.query = query;
            list.append(std::move(c));
        }
    }
    return list;
}

QList<MemorySearch::Candidate> MemorySearch::orPass(const SearchQuery &query, const MemoryFilter &filter, int pass)
{
    QList<SearchQuery::Group> matching;
    QList<SearchQuery::Group> underCap;
    for (const SearchQuery::Group &group : query.groups) {
        const qint64 count = countQuery(SearchQuery{{group}}, true, kMatchCap);
        if (count <= 0)
            continue;
        matching.append(group);
        if (count < kMatchCap)
            underCap.append(group);
    }
    if (matching.isEmpty())
        return {};
    const bool someUnder = !underCap.isEmpty();
    SearchQuery chosen{someUnder ? underCap : matching};
    return candidates(chosen, false, filter, !someUnder, someUnder ? kNewestRows : kNewestRowsWhenCapped, pass);
}

QList<MemoryHit> MemorySearch::rank(QList<Candidate> list, int limit, const QDateTime &now)
{
    if (limit < 1 || list.isEmpty())
        return {};
    const double nowSeconds = memorySeconds(now);
    QList<std::pair<double, qsizetype>> order;
    order.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Candidate &c = list.at(i);
        const double days = std::max(0.0, (nowSeconds - memorySeconds(c.hit.at)) / 86400.0);
        const double recency = 0.35 + 0.65 / (days / 10.0 + 1.0);
        const double boost = 0.05 * std::log2(std::max(0.0, c.seconds) / 60.0 + 1.0);
        order.append({c.relevance * recency * kindWeight(c.hit.kind) * (boost + 1.0), i});
    }
    std::stable_sort(order.begin(), order.end(), [&list](const auto &a, const auto &b) {
        const int passA = list.at(a.second).pass;
        const int passB = list.at(b.second).pass;
        if (passA != passB)
            return passA < passB;
        return a.first > b.first;
    });

    // One hit per session, and one per kind, app and title within an hour.
    QList<Candidate> kept;
    QSet<QString> keys;
    const qsizetype keepAtMost = 3 * qsizetype(limit);
    for (const auto &[score, index] : order) {
        const Candidate &c = list.at(index);
        QString key;
        if (c.hit.sessionID) {
            key = QLatin1Char('s') + QString::number(*c.hit.sessionID);
        } else {
            const qint64 hours = qint64(memorySeconds(c.hit.at) / 3600.0);
            key = memoryKindName(c.hit.kind) + QLatin1Char('|') + c.hit.app + QLatin1Char('|') + c.hit.title
                + QLatin1Char('|') + QString::number(hours);
        }
        if (keys.contains(key))
            continue;
        keys.insert(key);
        kept.append(c);
        if (kept.size() >= keepAtMost)
            break;
    }

    attachSnippets(kept);

    QList<MemoryHit> hits;
    QSet<QString> snippetKeys;
    for (const Candidate &c : kept) {
        const QString key = c.hit.app + QLatin1Char('|') + c.hit.title + QLatin1Char('|')
            + textfold::leftGraphemes(stripMarks(c.hit.snippet), 60).toLower();
        if (snippetKeys.contains(key))
            continue;
        snippetKeys.insert(key);
        hits.append(c.hit);
        if (hits.size() >= limit)
            break;
    }
    return hits;
}

std::optional<SearchQuery> MemorySearch::correctedQuery(const SearchQuery &query)
{
    SearchQuery corrected = query;
    bool replaced = false;
    for (SearchQuery::Group &group : corrected.groups) {
        if (group.tokens.size() != 1)
            continue;
        const QString token = group.tokens.first();
        if (textfold::graphemeCount(token) < 4 || !textfold::hasLetter(token))
            continue;
        if (countQuery(SearchQuery{{group}}, true, 1) != 0)
            continue;
        if (const auto term = nearestTerm(token)) {
            group = SearchQuery::Group{{*term}, group.last, false};
            replaced = true;
        }
    }
    if (!replaced)
        return std::nullopt;
    return corrected;
}

std::optional<QString> MemorySearch::nearestTerm(const QString &token)
{
    const QStringList characters = textfold::graphemes(token);
    if (characters.isEmpty())
        return std::nullopt;
    const qsizetype length = characters.size();
    const int bound = length >= 7 ? 2 : 1;
    const QString first = characters.first();
    auto statement = m_db.prepare(QStringLiteral("SELECT term, doc FROM vocab WHERE term >= ? AND term < ?"));
    if (!statement) {
        qCWarning(lcMemory) << "spelling lookup failed:" << statement.error().code;
        return std::nullopt;
    }
    if (!statement->bind({first, first + QString::fromUcs4(U"\U0010FFFF", 1)}))
        return std::nullopt;
    std::optional<QString> best;
    int bestDistance = bound + 1;
    qint64 bestCount = -1;
    for (;;) {
        auto row = statement->step();
        if (!row || !*row)
            break;
        if (statement->isNull(0))
            continue;
        const QString term = statement->text(0);
        if (std::abs(textfold::graphemeCount(term) - length) > bound)
            continue;
        const int distance = editDistance(token, term, bound);
        if (distance > bound)
            continue;
        const qint64 count = statement->int64(1);
        if (distance < bestDistance || (distance == bestDistance && count > bestCount)) {
            best = term;
            bestDistance = distance;
            bestCount = count;
        }
    }
    return best;
}

void MemorySearch::attachSnippets(QList<Candidate> &list)
{
    auto statement = m_db.prepare(QStringLiteral("SELECT body FROM fts WHERE rowid = ?"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        Candidate &c = list[i];
        QString text;
        if (statement) {
            if (i > 0)
                statement->reset();
            if (statement->bind({c.rowid})) {
                auto row = statement->step();
                if (row && *row)
                    text = statement->text(0);
            }
        }
        const WordMatches matches = matchWords(text, c.query);
        c.hit.snippet = snippetWindow(kSnippetWords, SnippetMarks::Guillemets, text, matches);
        c.hit.context = snippetWindow(kContextWords, SnippetMarks::None, text, matches);
    }
}

QList<ScreenText> MemorySearch::recentScreens(const QDateTime &since, int limit,
                                              const std::function<bool(const MemoryHit &)> &test)
{
    QList<ScreenText> pairs;
    if (limit < 1)
        return pairs;
    auto statement = m_db.prepare(
        QStringLiteral("SELECT sc.id, sc.at, sc.app, sc.bundle, sc.title, sc.body, se.url FROM screen sc\n"
                       "LEFT JOIN sessions se ON se.id = sc.session WHERE sc.at >= ? ORDER BY sc.at DESC LIMIT 2000"));
    if (!statement || !statement->bind({memorySeconds(since)})) {
        qCWarning(lcMemory) << "recent screen text failed";
        return pairs;
    }
    QSet<QString> keys;
    while (pairs.size() < limit) {
        auto row = statement->step();
        if (!row || !*row)
            break;
        MemoryHit hit;
        hit.kind = MemoryKind::Screen;
        hit.ref = statement->int64(0);
        hit.at = memoryTime(statement->real(1));
        hit.app = statement->text(2);
        hit.bundleID = statement->text(3);
        hit.title = statement->text(4);
        hit.url = statement->optionalText(6);
        if (test && !test(hit))
            continue;
        const QString key = hit.bundleID + QLatin1Char('|') + hit.title;
        if (keys.contains(key))
            continue;
        keys.insert(key);
        const QString text = statement->text(5);
        if (!text.isEmpty())
            pairs.append({hit, text});
    }
    return pairs;
}

} // namespace mivel
