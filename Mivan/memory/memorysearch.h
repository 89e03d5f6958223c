#pragma once

#include "app/sqlite.h"
#include "memory/memorytypes.h"
#include "memory/searchquery.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mivel {

class MemoryVocabulary;
class SqliteDatabase;

// When the search writes a prefix out as its terms: when it stands for at most `maxTerms` terms,
// and these are in `fromRows` rows or more together (FTS5 merges a prefix's posting lists before
// it reads a row: cheap for a rare prefix, and then cheaper than stepping through many terms side
// by side).
struct PrefixExpansion {
    int maxTerms = 256;
    qint64 fromRows = 100000;
};

// Whether a search restricted to a period reads the database's hour runs ("index_runs", which
// must hold every full-text row) to narrow the index to the rows that period can hold.
enum class TimeSpans { Unused, Used };

// The full-text search over the memory database: up to three passes that loosen the query
// (all words, the spelling-corrected words, any word), ranking by relevance, age, kind and
// session length, de-duplication and snippets. Runs on the memory store's queue, on its
// connection; keeps no state between calls. A statement that fails only drops what it would
// have contributed.
//
// Given the index's vocabulary (loaded and exact), prefixes are expanded into the terms they
// stand for, so that FTS5 need not merge every posting list of a prefix into one before it can
// give the newest rows, and the BM25 statistics come from the vocabulary instead of a walk over
// each phrase's rows. The rows, scores and order stay those of the plain prefix query (see
// registerFunctions); without the vocabulary the plain query runs.
//
// Given the hour runs, a period is turned into the ranges of full-text rowids its rows can
// have, and the statements read only those ranges, one after the other in rowid order (FTS5
// seeks to each in every posting list, and over a small part of the index prefixes are written
// out as their terms to let it); the time test stays, so the hits are those of the plain
// statements whatever order the rows were written in.
class MemorySearch {
public:
    static constexpr qint64 kMatchCap = 6001;
    static constexpr int kNewestRows = 150;
    static constexpr int kNewestRowsWhenCapped = 400;
    static constexpr int kBestRows = 250;
    static constexpr int kSnippetWords = 14;
    static constexpr int kContextWords = 48;
    // Seeking a row in a posting list costs about as much as reading this many postings.
    static constexpr qint64 kSeekCost = 12;
    // Merging a posting of a prefix's terms costs about as much as stepping this many of its
    // terms on to the next row of an intersection (measured over a year of memory).
    static constexpr qint64 kMergeCost = 20;

    struct Candidate {
        qint64 rowid = 0; // the full-text row
        MemoryHit hit;
        double relevance = 0; // BM25 negated: larger is better
        double seconds = 0; // length of the entry's session
        int pass = 0;
        SearchQuery query; // the query of the pass that found it, to mark the snippet
    };

    // `vocabulary` is used when it is loaded; it must live on the same queue as `db`.
    explicit MemorySearch(SqliteDatabase &db, const MemoryVocabulary *vocabulary = nullptr,
                          PrefixExpansion expansion = {}, TimeSpans spans = TimeSpans::Unused);

    // Other connections to the same database that a walk over the whole index may share out
    // parts of it to, each on a thread of its own while the walk lasts (none in use elsewhere
    // meanwhile). The matches and their order are those of one walk; a part a helper can't
    // read is read again here.
    void setHelpers(std::vector<SqliteDatabase *> helpers) { m_helpers = std::move(helpers); }
    // A query of all words one of which has fewer rows than this is walked by one connection.
    static constexpr qint64 kSharedWalkRows = 3000;

    // The full-text rowids that rows at times in [from, to] can have (either end open), by the
    // hour runs: ranges in rowid order, apart from each other, at most kMaxRanges of them (none
    // when no row can be there); none when the runs can't tell (not in use, unreadable, or rows
    // written past them by a program that doesn't keep them).
    struct RowRange {
        qint64 first = 0;
        qint64 last = 0; // included
        bool operator==(const RowRange &) const = default;
    };
    static constexpr int kMaxRanges = 16;
    // Runs closer than this many rowids are read as one range.
    static constexpr qint64 kRangeGap = 512;
    [[nodiscard]] std::optional<QList<RowRange>> rowRanges(const MemoryFilter &filter);

    // Adds the rank function the expanded queries use ("mivel_bm25", FTS5's bm25 over the
    // phrases of the unexpanded query) and "mivel_rows" to the connection.
    static bool registerFunctions(SqliteDatabase &db);

    // The hits for `query`, best first, at most `limit`.
    [[nodiscard]] QList<MemoryHit> run(const SearchQuery &query, const MemoryFilter &filter, int limit,
                                       const QDateTime &now);

    // The first statement of this search that failed, if one did: what it found is then
    // incomplete and must not be shown as the answer.
    [[nodiscard]] const std::optional<SqliteError> &failure() const { return m_failure; }

    // The newest screen texts since `since`, one per app and window title, that pass `test`.
    [[nodiscard]] QList<ScreenText> recentScreens(const QDateTime &since, int limit,
                                                  const std::function<bool(const MemoryHit &)> &test);

    // Rows matching a MATCH expression, counted up to `cap`; 0 when the statement fails.
    [[nodiscard]] qint64 countMatches(const QString &expression, qint64 cap);
    // The MATCH expression of a query (all groups or any), prefixes expanded where they can be.
    [[nodiscard]] QString expression(const SearchQuery &query, bool all);
    // The same count for a query's expression (all groups or any), up to `cap`.
    [[nodiscard]] qint64 countQuery(const SearchQuery &query, bool all, qint64 cap);
    // What the search reads of the count (none, under the cap, at the cap): countQuery's, or a
    // bound from the vocabulary copy that tells the same (see countFromVocabulary).
    [[nodiscard]] qint64 searchCount(const SearchQuery &query, bool all, qint64 cap);
    // The count of countQuery told by the vocabulary copy alone, when it can: 0 (no row),
    // `cap` (at least that many) or a number under `cap` that is at least the rows matched
    // (not 0 when there may be none); none when only a walk of the index can tell.
    [[nodiscard]] std::optional<qint64> countFromVocabulary(const SearchQuery &query, bool all, qint64 cap);
    // The rows to rank: the `newest` by rowid and, unless `capped`, the kBestRows best by score.
    // With `stopAt` (uncapped, vocabulary loaded), none when that many rows match, and
    // `stopped` says so.
    [[nodiscard]] QList<Candidate> candidates(const SearchQuery &query, bool all, const MemoryFilter &filter,
                                              bool capped, int newest, int pass, qint64 stopAt = 0,
                                              bool *stopped = nullptr);
    [[nodiscard]] QList<Candidate> orPass(const SearchQuery &query, const MemoryFilter &filter, int pass);
    [[nodiscard]] QList<MemoryHit> rank(QList<Candidate> candidates, int limit, const QDateTime &now);

    // Spelling: single words of 4 or more characters that match nothing are replaced by the
    // nearest term of the index; none when nothing was replaced.
    [[nodiscard]] std::optional<SearchQuery> correctedQuery(const SearchQuery &query);
    [[nodiscard]] std::optional<QString> nearestTerm(const QString &token);
    void attachSnippets(QList<Candidate> &candidates);

    // Counts, ahead of the searches that need them, the rows of the prefixes whose terms have
    // kMeasuredFrom postings or more (see MemoryVocabulary::nextUnmeasuredPrefix), for about
    // `budgetMs`; true while more remain. The vocabulary copy keeps them counted.
    bool measurePrefixes(int budgetMs);
    static constexpr qint64 kMeasuredFrom = 20000;

    // The ranking weight of a kind.
    [[nodiscard]] static double kindWeight(MemoryKind kind);

    // The tokens of a row by its record in the full-text index's size table (one SQLite varint
    // per column of the table): their sum, what FTS5's xColumnSize(-1) gives; none when the
    // record isn't `columns` varints.
    [[nodiscard]] static std::optional<int> sizeRecordTokens(std::span<const unsigned char> record, int columns);
    // A period range spanning at most this many rowids is read by the words its rows hold: the
    // rows are tokenized, and the statement asks only for the query's terms they have.
    static constexpr qint64 kFewRows = 64;

private:
    // One phrase of the unexpanded query, as FTS5 numbers them (left to right).
    struct Phrase {
        QString text;
        bool prefix = false;
    };
    // A query rendered for MATCH: its text and, per phrase of that text, the phrase of the
    // unexpanded query it stands for.
    struct Rendered {
        QString match;
        QList<Phrase> phrases;
        QList<int> origin;
        // The MATCH text by group and alternative, each with its phrase of the unexpanded query
        // and, for a single term or a prefix, its bytes as the index keeps them.
        struct Part {
            QString match;
            int origin = 0;
            std::optional<std::string> term;
            std::optional<std::string> prefix;
        };
        QList<QList<Part>> groups;
        bool all = true;
    };
    // `rendered` narrowed to the rows whose words are `tokens` (sorted): the same rows match and
    // score the same; none when no row there can match.
    [[nodiscard]] std::optional<Rendered> narrowed(const Rendered &rendered, const std::vector<std::string> &tokens);
    // The words of the rows in `range`, sorted; none when they can't be read.
    [[nodiscard]] std::optional<std::vector<std::string>> rangeTokens(const RowRange &range);
    // When a prefix is written out as its terms: when FTS5's merge of its terms would cost much
    // over the whole index (WhenMergingCosts), always, or when stepping through its terms side by
    // side for each of `steps` rows costs less than the merge (WhenSteppingCostsLess: a query of
    // all words walked over the whole index, with `steps` the rows of its rarest word).
    enum class Expansion { WhenMergingCosts, Always, WhenSteppingCostsLess };
    [[nodiscard]] Rendered render(const SearchQuery &query, bool all, Expansion use = Expansion::WhenMergingCosts,
                                  qint64 steps = 0);
    // The rows a single word's group matches, from the vocabulary copy: at least those of its
    // commonest term, at most the sum over its terms (and none only when that sum is 0); exactly
    // a counted prefix's rows when its other words all begin with that prefix.
    struct GroupRows {
        qint64 most = 0;
        qint64 atMost = 0;
    };
    [[nodiscard]] std::optional<GroupRows> groupRows(const SearchQuery::Group &group);
    // Terms a prefix stands for, when it can be written out as plain terms (and, unless
    // Expansion::Always, when that is cheaper than FTS5's own prefix query over the whole index).
    [[nodiscard]] std::optional<QStringList> expansion(const QString &prefix, Expansion use, qint64 steps = 0);
    // Rows of the whole index that hold the phrase (what bm25 counts for its IDF).
    [[nodiscard]] qint64 phraseRows(const Phrase &phrase);
    [[nodiscard]] qint64 indexRows();
    [[nodiscard]] QString scoreExpression(const Rendered &rendered);
    [[nodiscard]] std::optional<QString> nearestTermInVocabulary(const QString &token);

    SqliteDatabase &m_db;
    std::vector<SqliteDatabase *> m_helpers;
    const MemoryVocabulary *m_vocabulary = nullptr; // null unless loaded
    PrefixExpansion m_expansion;
    TimeSpans m_spans;
    QHash<QString, qint64> m_phraseRows; // per search: rows per phrase ("*" prefixes a prefix)
    std::optional<qint64> m_indexRows;
    struct PeriodRanges {
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        std::optional<QList<RowRange>> ranges;
    };
    std::optional<PeriodRanges> m_ranges; // per search: the last period's ranges
    std::optional<SqliteError> m_failure;
    void fail(const SqliteError &error)
    {
        if (!m_failure)
            m_failure = error;
    }
};

} // namespace mivel
