#pragma once

#include "memory/memorytypes.h"
#include "memory/searchquery.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {

class SqliteDatabase;

// The full-text search over the memory database: up to three passes that loosen the query
// (all words, the spelling-corrected words, any word), ranking by relevance, age, kind and
// session length, de-duplication and snippets. Runs on the memory store's queue, on its
// connection; keeps no state between calls. A statement that fails only drops what it would
// have contributed.
class MemorySearch {
public:
    static constexpr qint64 kMatchCap = 6001;
    static constexpr int kNewestRows = 150;
    static constexpr int kNewestRowsWhenCapped = 400;
    static constexpr int kBestRows = 250;
    static constexpr int kSnippetWords = 14;
    static constexpr int kContextWords = 48;

    struct Candidate {
        qint64 rowid = 0; // the full-text row
        MemoryHit hit;
        double relevance = 0; // BM25 negated: larger is better
        double seconds = 0; // length of the entry's session
        int pass = 0;
        SearchQuery query; // the query of the pass that found it, to mark the snippet
    };

    explicit MemorySearch(SqliteDatabase &db);

    // The hits for `query`, best first, at most `limit`.
    [[nodiscard]] QList<MemoryHit> run(const SearchQuery &query, const MemoryFilter &filter, int limit,
                                       const QDateTime &now);

    // The newest screen texts since `since`, one per app and window title, that pass `test`.
    [[nodiscard]] QList<ScreenText> recentScreens(const QDateTime &since, int limit,
                                                  const std::function<bool(const MemoryHit &)> &test);

    // Rows matching a MATCH expression, counted up to `cap`; 0 when the statement fails.
    [[nodiscard]] qint64 countMatches(const QString &expression, qint64 cap);
    // The same count for a query's expression (all groups or any), up to `cap`.
    [[nodiscard]] qint64 countQuery(const SearchQuery &query, bool all, qint64 cap);
    [[nodiscard]] QList<Candidate> candidates(const SearchQuery &query, bool all, const MemoryFilter &filter,
                                              bool capped, int newest, int pass);
    [[nodiscard]] QList<Candidate> orPass(const SearchQuery &query, const MemoryFilter &filter, int pass);
    [[nodiscard]] QList<MemoryHit> rank(QList<Candidate> candidates, int limit, const QDateTime &now);

    // Spelling: single words of 4 or more characters that match nothing are replaced by the
    // nearest term of the index; none when nothing was replaced.
    [[nodiscard]] std::optional<SearchQuery> correctedQuery(const SearchQuery &query);
    [[nodiscard]] std::optional<QString> nearestTerm(const QString &token);
    void attachSnippets(QList<Candidate> &candidates);

    // The ranking weight of a kind.
    [[nodiscard]] static double kindWeight(MemoryKind kind);

private:
    SqliteDatabase &m_db;
};

} // namespace mivel
