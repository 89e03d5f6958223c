#include "memory/memorysearch.h"

#include <thread>
#include "app/graphemes.h"

#include "app/sqlite.h"
#include "memory/memoryvocabulary.h"
#include "memory/searchsnippets.h"
#include "memory/textfold.h"

#include <QElapsedTimer>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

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

// The columns weighed by the rank (body, title, app), as in "bm25(fts, 1.0, 1.0, 0.3)".
constexpr int kRankWeights = 3;

struct RankData {
    std::vector<int> origin; // per phrase of the MATCH text: the phrase of the unexpanded query
    std::vector<double> idf; // per phrase of the unexpanded query
    std::vector<double> frequency;
    double averageLength = 0;
    // The row sizes FTS5 keeps ("fts_docsize"), read directly: FTS5's own xColumnSize runs a
    // statement per row, which costs most of a row's score.
    sqlite3_blob *sizes = nullptr;
    bool sizesUnreadable = false;
    ~RankData()
    {
        if (sizes)
            sqlite3_blob_close(sizes);
    }
};

} // namespace

std::optional<int> MemorySearch::sizeRecordTokens(std::span<const unsigned char> record, int columns)
{
    // One SQLite varint per column of the table, nothing after them.
    qint64 total = 0;
    size_t at = 0;
    for (int column = 0; column < columns; ++column) {
        quint32 value = 0;
        for (int byte = 0;; ++byte) {
            if (at >= record.size() || byte == 5)
                return std::nullopt;
            const unsigned char c = record[at++];
            value = (value << 7) | (c & 0x7f);
            if (!(c & 0x80))
                break;
        }
        total += value;
    }
    if (at != record.size() || total > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(total);
}

namespace {

// The tokens of the current row, as FTS5's xColumnSize(-1) gives them, from the row's size
// record; none when it can't be read that way (the caller then asks FTS5).
std::optional<int> rowTokens(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, RankData &data)
{
    if (data.sizesUnreadable)
        return std::nullopt;
    const sqlite3_int64 rowid = api->xRowid(fts);
    const int rc = data.sizes ? sqlite3_blob_reopen(data.sizes, rowid)
                              : sqlite3_blob_open(sqlite3_context_db_handle(context), "main", "fts_docsize", "sz",
                                                  rowid, 0, &data.sizes);
    if (rc != SQLITE_OK) {
        // An aborted handle reads nothing more; FTS5 answers from here on.
        if (data.sizes)
            sqlite3_blob_close(data.sizes);
        data.sizes = nullptr;
        data.sizesUnreadable = true;
        return std::nullopt;
    }
    unsigned char record[64];
    const int bytes = sqlite3_blob_bytes(data.sizes);
    if (bytes <= 0 || bytes > int(sizeof record) || sqlite3_blob_read(data.sizes, record, bytes, 0) != SQLITE_OK)
        return std::nullopt;
    return MemorySearch::sizeRecordTokens(std::span<const unsigned char>(record, size_t(bytes)), api->xColumnCount(fts));
}

// mivel_bm25(fts, w0, w1, w2, 'origin,origin,...', rows0, rows1, ...): FTS5's own bm25 (same
// constants, same arithmetic in the same order) computed as if the MATCH text were the
// unexpanded query. The instances of a prefix's terms are summed into that prefix's phrase,
// and the rows holding each phrase of the unexpanded query, which bm25 would count by walking
// it, are given as arguments.
void rankFunction(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, int count,
                  sqlite3_value **values)
{
    const double k1 = 1.2;
    const double b = 0.75;
    auto *data = static_cast<RankData *>(api->xGetAuxdata(fts, 0));
    if (!data) {
        const int originals = count - kRankWeights - 1;
        if (originals < 1) {
            sqlite3_result_error(context, "mivel_bm25: too few arguments", -1);
            return;
        }
        auto made = std::make_unique<RankData>();
        const QByteArray map(reinterpret_cast<const char *>(sqlite3_value_text(values[kRankWeights])));
        for (const QByteArray &part : map.split(',')) {
            bool ok = false;
            const int origin = part.toInt(&ok);
            if (!ok || origin < 0 || origin >= originals) {
                sqlite3_result_error(context, "mivel_bm25: bad phrase map", -1);
                return;
            }
            made->origin.push_back(origin);
        }
        if (int(made->origin.size()) != api->xPhraseCount(fts)) {
            sqlite3_result_error(context, "mivel_bm25: phrase map does not fit the query", -1);
            return;
        }
        sqlite3_int64 rows = 0;
        sqlite3_int64 tokens = 0;
        int rc = api->xRowCount(fts, &rows);
        if (rc == SQLITE_OK)
            rc = api->xColumnTotalSize(fts, -1, &tokens);
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
        made->averageLength = double(tokens) / double(rows);
        for (int i = 0; i < originals; ++i) {
            const sqlite3_int64 hits = sqlite3_value_int64(values[kRankWeights + 1 + i]);
            double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
            if (idf <= 0.0)
                idf = 1e-6;
            made->idf.push_back(idf);
        }
        made->frequency.assign(size_t(originals), 0.0);
        RankData *raw = made.release();
        // On failure FTS5 deletes the data itself.
        rc = api->xSetAuxdata(fts, raw, [](void *p) { delete static_cast<RankData *>(p); });
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
        data = raw;
    }

    std::fill(data->frequency.begin(), data->frequency.end(), 0.0);
    int instances = 0;
    int rc = api->xInstCount(fts, &instances);
    for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
        int phrase = 0;
        int column = 0;
        int offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        if (rc == SQLITE_OK) {
            const double w = (kRankWeights > column) ? sqlite3_value_double(values[column]) : 1.0;
            data->frequency[size_t(data->origin[size_t(phrase)])] += w;
        }
    }
    double length = 0.0;
    if (rc == SQLITE_OK) {
        int tokens = 0;
        if (const std::optional<int> read = rowTokens(api, fts, context, *data))
            tokens = *read;
        else
            rc = api->xColumnSize(fts, -1, &tokens);
        length = double(tokens);
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    double score = 0.0;
    for (size_t i = 0; i < data->idf.size(); ++i) {
        const double f = data->frequency[i];
        score += data->idf[i] * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * length / data->averageLength)));
    }
    sqlite3_result_double(context, -1.0 * score);
}

// mivel_rows(fts): the number of rows in the index, as bm25 reads it.
void rowsFunction(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_int64 rows = 0;
    if (const int rc = api->xRowCount(fts, &rows); rc != SQLITE_OK)
        sqlite3_result_error_code(context, rc);
    else
        sqlite3_result_int64(context, rows);
}

} // namespace

MemorySearch::MemorySearch(SqliteDatabase &db, const MemoryVocabulary *vocabulary, PrefixExpansion expansion,
                           TimeSpans spans)
    : m_db(db)
    , m_vocabulary(vocabulary && vocabulary->isComplete() ? vocabulary : nullptr)
    , m_expansion(expansion)
    , m_spans(spans)
{
}

std::optional<QList<MemorySearch::RowRange>> MemorySearch::rowRanges(const MemoryFilter &filter)
{
    if (m_spans != TimeSpans::Used || (!filter.from && !filter.to))
        return std::nullopt;
    // The runs hold every row only if no row was written past them (a writer that doesn't keep
    // them, such as an older version of the app, appends rows with higher rowids).
    auto newest = m_db.scalar(QStringLiteral("SELECT coalesce((SELECT max(rowid) FROM fts), 0) - "
                                             "coalesce((SELECT max(last) FROM index_runs), 0)"));
    if (!newest || *newest > 0)
        return std::nullopt;
    // The hours are numbered as they were written: CAST(seconds / 3600 AS INTEGER), which never
    // decreases as the time grows, so a row at a time in [from, to] is in an hour of the range.
    QString hours;
    QList<SqliteValue> values;
    if (filter.from) {
        hours += QStringLiteral(" AND hour >= CAST(? / 3600 AS INTEGER)");
        values.append(memorySeconds(*filter.from));
    }
    if (filter.to) {
        hours += QStringLiteral(" AND hour <= CAST(? / 3600 AS INTEGER)");
        values.append(memorySeconds(*filter.to));
    }
    auto statement = m_db.prepare(QStringLiteral("SELECT first, last FROM index_runs WHERE 1") + hours
                                  + QStringLiteral(" ORDER BY first"));
    if (!statement) {
        qCWarning(lcMemory) << "reading the hour runs failed:" << statement.error().code;
        return std::nullopt;
    }
    if (!statement->bind(std::span<const SqliteValue>(values.constData(), values.size())))
        return std::nullopt;
    // Runs that overlap or lie close together are read as one range: the rows between cost less
    // than another seek.
    QList<RowRange> ranges;
    for (;;) {
        auto row = statement->step();
        if (!row) {
            qCWarning(lcMemory) << "reading the hour runs failed:" << row.error().code;
            return std::nullopt;
        }
        if (!*row)
            break;
        const RowRange run{statement->int64(0), statement->int64(1)};
        if (!ranges.isEmpty() && run.first <= ranges.last().last + kRangeGap)
            ranges.last().last = std::max(ranges.last().last, run.last);
        else
            ranges.append(run);
    }
    if (ranges.size() > kMaxRanges) {
        // Too many to seek one by one: only the widest gaps are kept, the others read through.
        std::vector<qsizetype> gaps(size_t(ranges.size() - 1));
        std::iota(gaps.begin(), gaps.end(), qsizetype(1)); // gap i lies before range i
        const auto width = [&](qsizetype i) { return ranges[i].first - ranges[i - 1].last; };
        std::partial_sort(gaps.begin(), gaps.begin() + (kMaxRanges - 1), gaps.end(),
                          [&](qsizetype a, qsizetype b) { return width(a) > width(b); });
        std::vector<bool> kept(size_t(ranges.size()), false);
        for (auto it = gaps.begin(); it != gaps.begin() + (kMaxRanges - 1); ++it)
            kept[size_t(*it)] = true;
        QList<RowRange> fewer{ranges.first()};
        for (qsizetype i = 1; i < ranges.size(); ++i) {
            if (kept[size_t(i)])
                fewer.append(ranges[i]);
            else
                fewer.last().last = ranges[i].last;
        }
        ranges = fewer;
    }
    return ranges;
}

bool MemorySearch::registerFunctions(SqliteDatabase &db)
{
    fts5_api *api = fts5Of(db);
    if (!api)
        return false;
    return api->xCreateFunction(api, "mivel_bm25", nullptr, rankFunction, nullptr) == SQLITE_OK
        && api->xCreateFunction(api, "mivel_rows", nullptr, rowsFunction, nullptr) == SQLITE_OK;
}

// ---- MATCH expressions and the statistics of their phrases ----------------------------------

std::optional<QStringList> MemorySearch::expansion(const QString &prefix, Expansion use, qint64 steps)
{
    const std::optional<std::string> term = m_vocabulary->singleTerm(prefix);
    if (!term)
        return std::nullopt;
    const size_t most = size_t(std::max(0, m_expansion.maxTerms));
    const std::vector<MemoryVocabulary::Term> members = m_vocabulary->withPrefix(*term, most);
    if (members.size() > most)
        return std::nullopt;
    qint64 postings = 0;
    for (const MemoryVocabulary::Term &member : members)
        postings += member.documents;
    if (use == Expansion::WhenMergingCosts && postings < m_expansion.fromRows)
        return std::nullopt;
    // Each step of the walk moves every term of the prefix on; FTS5's own prefix query merges
    // their postings once.
    if (use == Expansion::WhenSteppingCostsLess && qint64(members.size()) * steps > kMergeCost * postings)
        return std::nullopt;
    QStringList texts;
    for (const MemoryVocabulary::Term &member : members) {
        // Written out as a quoted word, each term must come back from the tokenizer as itself.
        const QString text = QString::fromUtf8(member.bytes.data(), qsizetype(member.bytes.size()));
        const std::optional<std::string> again = m_vocabulary->singleTerm(text);
        if (!again || *again != member.bytes)
            return std::nullopt;
        texts.append(text);
    }
    return texts;
}

MemorySearch::Rendered MemorySearch::render(const SearchQuery &query, bool all, Expansion use, qint64 steps)
{
    Rendered rendered;
    rendered.all = all;
    QStringList groups;
    // A single word's bytes in the index, when it comes back from the tokenizer as itself.
    const auto keptAs = [this](const QString &text) -> std::optional<std::string> {
        if (!m_vocabulary)
            return std::nullopt;
        return m_vocabulary->singleTerm(text);
    };
    for (const SearchQuery::Group &group : query.groups) {
        if (group.tokens.size() != 1) {
            rendered.phrases.append({group.tokens.join(QLatin1Char(' ')), false});
            rendered.origin.append(int(rendered.phrases.size()) - 1);
            groups.append(group.expression());
            rendered.groups.append({Rendered::Part{group.expression(), rendered.origin.last(), {}, {}}});
            continue;
        }
        QStringList parts;
        QList<Rendered::Part> structured;
        for (const SearchQuery::Variant &variant : group.variants()) {
            rendered.phrases.append({variant.text, variant.prefix});
            const int index = int(rendered.phrases.size()) - 1;
            const std::optional<QStringList> members =
                variant.prefix && m_vocabulary ? expansion(variant.text, use, steps) : std::nullopt;
            if (!members) {
                parts.append(SearchQuery::quoted(variant.text) + (variant.prefix ? QStringLiteral("*") : QString()));
                rendered.origin.append(index);
                Rendered::Part part{parts.last(), index, {}, {}};
                (variant.prefix ? part.prefix : part.term) = keptAs(variant.text);
                structured.append(part);
                continue;
            }
            // A prefix that stands for no term matches nothing and adds nothing to the rank.
            for (const QString &member : *members) {
                parts.append(SearchQuery::quoted(member));
                rendered.origin.append(index);
                structured.append(Rendered::Part{parts.last(), index, keptAs(member), {}});
            }
        }
        if (parts.isEmpty()) {
            parts.append(group.expression()); // not reached: a word's first variant is itself
            structured.append(Rendered::Part{group.expression(), int(rendered.phrases.size()) - 1, {}, {}});
        }
        groups.append(parts.size() == 1 ? parts.first()
                                        : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        rendered.groups.append(structured);
    }
    rendered.match = groups.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return rendered;
}

std::optional<std::vector<std::string>> MemorySearch::rangeTokens(const RowRange &range)
{
    if (!m_vocabulary)
        return std::nullopt;
    auto statement = m_db.prepare(QStringLiteral("SELECT body, title, app FROM fts WHERE rowid >= ? AND rowid <= ?"));
    if (!statement || !statement->bind({range.first, range.last}))
        return std::nullopt;
    std::vector<std::string> tokens;
    for (;;) {
        auto row = statement->step();
        if (!row)
            return std::nullopt;
        if (!*row)
            break;
        // Each column is tokenized apart, as the index does.
        for (int column = 0; column < 3; ++column)
            for (std::string &token : m_vocabulary->tokenize(statement->text(column)))
                tokens.push_back(std::move(token));
    }
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    return tokens;
}

std::optional<MemorySearch::Rendered> MemorySearch::narrowed(const Rendered &rendered,
                                                             const std::vector<std::string> &tokens)
{
    // A term no row has matches none of them; a prefix matches the words there that begin with
    // it, each written out as a term of the same phrase (FTS5 counts the same instances, in the
    // same order, so the rank is the same to the bit). A phrase of several words stays as it is.
    Rendered narrow;
    narrow.phrases = rendered.phrases;
    narrow.all = rendered.all;
    QStringList groups;
    for (const QList<Rendered::Part> &group : rendered.groups) {
        QList<Rendered::Part> kept;
        for (const Rendered::Part &part : group) {
            if (part.term) {
                if (std::binary_search(tokens.begin(), tokens.end(), *part.term))
                    kept.append(part);
            } else if (part.prefix) {
                for (auto it = std::lower_bound(tokens.begin(), tokens.end(), *part.prefix);
                     it != tokens.end() && it->starts_with(*part.prefix); ++it) {
                    const QString text = QString::fromUtf8(it->data(), qsizetype(it->size()));
                    const std::optional<std::string> again = m_vocabulary->singleTerm(text);
                    if (!again || *again != *it)
                        return rendered; // a word the query can't name: the statement as it was
                    kept.append(Rendered::Part{SearchQuery::quoted(text), part.origin, *it, {}});
                }
            } else {
                kept.append(part);
            }
        }
        if (kept.isEmpty()) {
            if (rendered.all)
                return std::nullopt;
            continue;
        }
        QStringList parts;
        for (const Rendered::Part &part : kept) {
            parts.append(part.match);
            narrow.origin.append(part.origin);
        }
        groups.append(parts.size() == 1 ? parts.first()
                                        : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        narrow.groups.append(kept);
    }
    if (groups.isEmpty())
        return std::nullopt;
    narrow.match = groups.join(rendered.all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return narrow;
}

QString MemorySearch::expression(const SearchQuery &query, bool all)
{
    return render(query, all).match;
}

qint64 MemorySearch::indexRows()
{
    if (!m_indexRows) {
        auto rows = m_db.scalar(QStringLiteral("SELECT mivel_rows(fts) FROM fts LIMIT 1"));
        m_indexRows = rows.value_or(0);
    }
    return *m_indexRows;
}

qint64 MemorySearch::phraseRows(const Phrase &phrase)
{
    const QString key = (phrase.prefix ? QLatin1Char('*') : QLatin1Char(' ')) + phrase.text;
    if (const auto known = m_phraseRows.constFind(key); known != m_phraseRows.constEnd())
        return known.value();
    auto walk = [this](const QString &expression) {
        auto rows = m_db.scalar(QStringLiteral("SELECT count(*) FROM fts WHERE fts MATCH ?"), {expression});
        if (!rows) {
            qCWarning(lcMemory) << "search statistics failed:" << rows.error().code;
            fail(rows.error());
        }
        return rows.value_or(0);
    };
    const QString plain = SearchQuery::quoted(phrase.text) + (phrase.prefix ? QStringLiteral("*") : QString());
    qint64 rows = 0;
    const std::optional<std::string> term = m_vocabulary->singleTerm(phrase.text);
    if (!term) {
        rows = walk(plain); // a phrase of several words
    } else if (!phrase.prefix) {
        rows = m_vocabulary->documents(*term);
    } else if (const std::optional<qint64> known = m_vocabulary->prefixRows(*term)) {
        rows = *known;
    } else {
        const std::vector<MemoryVocabulary::Term> members = m_vocabulary->withPrefix(*term, size_t(1) << 24);
        const auto pivot = std::max_element(members.begin(), members.end(),
                                            [](const auto &a, const auto &b) { return a.documents < b.documents; });
        qint64 postings = 0;
        for (const MemoryVocabulary::Term &member : members)
            postings += member.documents;
        std::optional<QStringList> texts;
        bool walked = false;
        if (members.empty()) {
            rows = 0;
        } else if (members.size() == 1 || 2 * pivot->documents >= indexRows()) {
            // One term; or one term alone is in half the rows, which gives the prefix bm25's
            // smallest IDF whatever the exact count.
            rows = pivot->documents;
        } else if (kSeekCost * (postings - pivot->documents) < postings
                   && (texts = expansion(phrase.text, Expansion::Always))) {
            // The rows of the commonest term plus those of the others without it.
            const QString pivotText = QString::fromUtf8(pivot->bytes.data(), qsizetype(pivot->bytes.size()));
            QStringList others;
            for (const QString &text : *texts)
                if (text != pivotText)
                    others.append(SearchQuery::quoted(text));
            rows = pivot->documents
                + walk(QLatin1Char('(') + others.join(QStringLiteral(" OR ")) + QStringLiteral(") NOT ")
                       + SearchQuery::quoted(pivotText));
            walked = true;
        } else {
            rows = walk(plain);
            walked = true;
        }
        // What a walk found is kept with the vocabulary copy, which keeps it counted.
        if (walked && !m_failure)
            m_vocabulary->notePrefixRows(*term, rows);
    }
    m_phraseRows.insert(key, rows);
    return rows;
}

QString MemorySearch::scoreExpression(const Rendered &rendered)
{
    if (!m_vocabulary)
        return QStringLiteral("bm25(fts, 1.0, 1.0, 0.3)");
    QStringList origins;
    for (int origin : rendered.origin)
        origins.append(QString::number(origin));
    QString sql = QStringLiteral("mivel_bm25(fts, 1.0, 1.0, 0.3, '") + origins.join(QLatin1Char(',')) + QLatin1Char('\'');
    // A query of one phrase of several words: its rows only give every row's score the same
    // factor (its IDF, positive whatever the count), which changes no order, and counting them
    // would walk every row holding its words. One row stands in for them.
    const bool onePhrase = rendered.phrases.size() == 1 && !rendered.phrases.first().prefix
        && !m_vocabulary->singleTerm(rendered.phrases.first().text);
    for (const Phrase &phrase : rendered.phrases)
        sql += QStringLiteral(", ") + QString::number(onePhrase ? 1 : phraseRows(phrase));
    return sql + QLatin1Char(')');
}

bool MemorySearch::measurePrefixes(int budgetMs)
{
    if (!m_vocabulary)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (const std::optional<std::string> prefix = m_vocabulary->nextUnmeasuredPrefix(indexRows(), kMeasuredFrom)) {
        const QString text = QString::fromUtf8(prefix->data(), qsizetype(prefix->size()));
        // Only a prefix that a query word can stand for: one the tokenizer gives back as itself.
        if (m_vocabulary->singleTerm(text) == *prefix)
            (void)phraseRows(Phrase{text, true});
        if (m_failure)
            return false;
        if (clock.elapsed() >= budgetMs)
            return true;
    }
    return false;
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
    const bool unfiltered = !filter.from && !filter.to && !filter.app && !filter.kinds;
    if (m_vocabulary && unfiltered && !countFromVocabulary(query, true, kMatchCap)) {
        // Without a filter the matches are those counted: one walk, stopped at the cap, both
        // counts them and (under the cap) gives the candidates.
        bool atCap = false;
        found = candidates(query, true, filter, false, kNewestRows, 0, kMatchCap, &atCap);
        if (atCap)
            found = candidates(query, true, filter, true, kNewestRowsWhenCapped, 0);
    } else if (m_vocabulary && !unfiltered && !countFromVocabulary(query, true, kMatchCap)) {
        // Whether the query is over the cap takes a walk of the whole index, but it decides only
        // how many of the filter's rows are read: when the filter leaves no more rows than the
        // newest a search reads anyway, every one of them is read either way, in the same order.
        bool over = false;
        found = candidates(query, true, filter, false, kNewestRows, 0, kNewestRows + 1, &over);
        if (over) {
            const bool capped = searchCount(query, true, kMatchCap) >= kMatchCap;
            found = candidates(query, true, filter, capped, capped ? kNewestRowsWhenCapped : kNewestRows, 0);
        }
    } else if (const qint64 count = searchCount(query, true, kMatchCap); count > 0) {
        const bool capped = count >= kMatchCap;
        found = candidates(query, true, filter, capped, capped ? kNewestRowsWhenCapped : kNewestRows, 0);
    }

    std::optional<SearchQuery> corrected;
    if (found.size() < limit) {
        corrected = correctedQuery(query);
        if (corrected) {
            const qint64 correctedCount = searchCount(*corrected, true, kMatchCap);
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
        fail(count.error());
        return 0;
    }
    return *count;
}

std::optional<MemorySearch::GroupRows> MemorySearch::groupRows(const SearchQuery::Group &group)
{
    if (!m_vocabulary || group.tokens.size() != 1)
        return std::nullopt;
    GroupRows rows;
    std::vector<std::string> words; // the terms of the variants that aren't prefixes
    std::optional<std::string> prefix; // the last prefix variant's term
    std::optional<qint64> prefixRows; // and its rows, when measured
    qint64 prefixPostings = 0; // or the sum over its terms
    int prefixes = 0;
    for (const SearchQuery::Variant &variant : group.variants()) {
        const std::optional<std::string> term = m_vocabulary->singleTerm(variant.text);
        if (!term)
            return std::nullopt; // a phrase, or nothing the index keeps
        qint64 variantRows = 0;
        if (!variant.prefix) {
            variantRows = m_vocabulary->documents(*term);
            rows.most = std::max(rows.most, variantRows);
            words.push_back(*term);
        } else if (const std::optional<qint64> measured = m_vocabulary->prefixRows(*term)) {
            ++prefixes;
            prefix = *term;
            prefixRows = measured;
            variantRows = *measured;
            rows.most = std::max(rows.most, variantRows);
        } else {
            ++prefixes;
            prefix = *term;
            prefixRows.reset();
            // Each term's rows are a subset of the prefix's; their sum is at least as many.
            for (const MemoryVocabulary::Term &member : m_vocabulary->withPrefix(*term, size_t(1) << 24)) {
                variantRows += member.documents;
                rows.most = std::max(rows.most, member.documents);
            }
            prefixPostings = variantRows;
        }
        rows.atMost += variantRows;
    }
    // One prefix, and words that all begin with it (a word and the word as a prefix, a word and
    // its stem): the group matches exactly the prefix's rows, when they were counted, and at
    // most the sum over its terms otherwise.
    if (prefixes == 1
        && std::all_of(words.begin(), words.end(), [&](const std::string &word) { return word.starts_with(*prefix); })) {
        if (prefixRows)
            rows.most = rows.atMost = *prefixRows;
        else
            rows.atMost = prefixPostings;
    }
    return rows;
}

std::optional<qint64> MemorySearch::countFromVocabulary(const SearchQuery &query, bool all, qint64 cap)
{
    // The rows of a group lie between those of its commonest term and the sum over its terms;
    // a query of all groups has at most the rows of its rarest group, none when a group has
    // none. Only a count past the cap (or of none) matters to the callers, so a bound under the
    // cap answers for the count: every caller reads it as "under the cap", and where the rows
    // may still be none it goes on to the statement that finds them anyway (no row found).
    if (!m_vocabulary || !all || query.groups.isEmpty())
        return std::nullopt;
    std::optional<qint64> fewest;
    bool single = query.groups.size() == 1;
    for (const SearchQuery::Group &group : query.groups) {
        const std::optional<GroupRows> rows = groupRows(group);
        if (!rows) {
            single = false;
            continue; // a phrase: it only narrows the others
        }
        if (rows->atMost == 0)
            return 0;
        if (single && rows->most >= cap)
            return cap;
        fewest = fewest ? std::min(*fewest, rows->atMost) : rows->atMost;
    }
    if (fewest && *fewest < cap)
        return *fewest;
    return std::nullopt;
}

qint64 MemorySearch::searchCount(const SearchQuery &query, bool all, qint64 cap)
{
    if (const std::optional<qint64> counted = countFromVocabulary(query, all, cap))
        return std::min(*counted, cap);
    return countQuery(query, all, cap);
}

qint64 MemorySearch::countQuery(const SearchQuery &query, bool all, qint64 cap)
{
    if (const std::optional<qint64> counted = countFromVocabulary(query, all, cap); counted && (*counted == 0 || *counted >= cap))
        return *counted;
    // Each word alone (no stem, no prefix) matches a subset of what its group matches. When the
    // subset already reaches the cap, so does the whole query, and the prefix terms, whose
    // expansion costs a walk over every matching posting, need not be expanded at all.
    SearchQuery literal = query;
    for (SearchQuery::Group &group : literal.groups)
        group.exact = true;
    if (literal != query && countMatches(expression(literal, all), cap) >= cap)
        return cap;
    return countMatches(expression(query, all), cap);
}

QList<MemorySearch::Candidate> MemorySearch::candidates(const SearchQuery &query, bool all, const MemoryFilter &filter,
                                                        bool capped, int newest, int pass, qint64 stopAt,
                                                        bool *stopped)
{
    QList<Candidate> list;
    // A period is read range by range of the rowids its rows can have; each statement then
    // takes the range's ends as its last two values.
    // The passes of one search share their period: its ranges are read once.
    if (!m_ranges || m_ranges->from != filter.from || m_ranges->to != filter.to)
        m_ranges = PeriodRanges{filter.from, filter.to, rowRanges(filter)};
    const std::optional<QList<RowRange>> &ranges = m_ranges->ranges;
    if (ranges && ranges->isEmpty())
        return list; // no row in any hour of the period
    // Over a small part of the index, a prefix written out as its terms seeks to the range in
    // each of them, where FTS5's own prefix query would first merge them over the whole index.
    Expansion use = Expansion::WhenMergingCosts;
    qint64 steps = 0;
    if (m_vocabulary && all && query.groups.size() >= 2) {
        // Words that must all be there: FTS5 steps through the rarest word's rows and seeks the
        // others' terms to them, where a prefix of its own would first merge all its terms'
        // rows over the whole index.
        use = Expansion::Always;
        // Walked over the whole index to the end (under the cap), a prefix of many terms among
        // words of many rows each costs more stepped than merged once.
        if (!capped && !ranges) {
            std::optional<qint64> fewest;
            for (const SearchQuery::Group &group : query.groups)
                if (const std::optional<GroupRows> rows = groupRows(group))
                    fewest = std::min(fewest.value_or(rows->atMost), rows->atMost);
            if (fewest) {
                use = Expansion::WhenSteppingCostsLess;
                steps = *fewest;
            }
        }
    } else if (ranges && m_vocabulary) {
        qint64 covered = 0;
        for (const RowRange &range : *ranges)
            covered += range.last - range.first + 1;
        if (4 * covered <= m_db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM fts")).value_or(0))
            use = Expansion::Always;
    }
    const Rendered rendered = render(query, all, use, steps);
    QList<SqliteValue> values{rendered.match};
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
    if (ranges)
        clauses += QStringLiteral(" AND rowid >= ? AND rowid <= ?");
    // Binds the values, and the ends of `range` when the period is read by ranges.
    const auto bindFor = [&](SqliteStatement &statement, const RowRange &range) {
        QList<SqliteValue> all = values;
        if (ranges)
            all << range.first << range.last;
        auto bound = statement.bind(std::span<const SqliteValue>(all.constData(), all.size()));
        if (!bound)
            fail(bound.error());
        return bound.has_value();
    };
    // The ranges in rowid order (one range standing for the whole index without a period).
    const QList<RowRange> parts = ranges ? *ranges : QList<RowRange>{RowRange{}};

    const QString details = QStringLiteral(
        "SELECT f.rowid, f.kind, f.ref, f.at, f.app, f.title, f.score,\n"
        "       COALESCE(sc.session, CASE WHEN f.kind = 'session' THEN f.ref END),\n"
        "       COALESCE(se.bundle, sc.bundle, cl.bundle, ''), COALESCE(fi.path, se.document), se.url, "
        "se.end - se.start\n"
        "FROM (%1) f\n"
        "LEFT JOIN screen sc ON f.kind = 'screen' AND sc.id = f.ref\n"
        "LEFT JOIN clips cl ON f.kind = 'clip' AND cl.id = f.ref\n"
        "LEFT JOIN files fi ON f.kind = 'file' AND fi.id = f.ref\n"
        "LEFT JOIN sessions se ON se.id = COALESCE(sc.session, CASE WHEN f.kind = 'session' THEN f.ref END)");
    const QString score = scoreExpression(rendered);
    // A range of a few rows (a session indexed again long after its hour, say) would cost as much
    // as the whole period to set up the query's terms in: its statement asks only for the terms
    // its rows hold, or it is passed over when they can't match.
    enum class Few { AsIs, Skip, Narrowed };
    const auto fewRows = [&](const RowRange &range, Rendered &narrow) {
        if (!ranges || range.last - range.first >= kFewRows)
            return Few::AsIs;
        const std::optional<std::vector<std::string>> tokens = rangeTokens(range);
        if (!tokens)
            return Few::AsIs;
        std::optional<Rendered> narrower = narrowed(rendered, *tokens);
        if (!narrower)
            return Few::Skip;
        if (narrower->match == rendered.match)
            return Few::AsIs;
        narrow = std::move(*narrower);
        return Few::Narrowed;
    };
    // `sql` made for `narrow` (its MATCH and its rank), bound for `range`.
    const auto prepareNarrowed = [&](const QString &sql, const Rendered &narrow,
                                     const RowRange &range) -> std::optional<SqliteStatement> {
        auto statement = m_db.prepare(QString(sql).replace(score, scoreExpression(narrow)));
        if (!statement) {
            qCWarning(lcMemory) << "search candidates failed:" << statement.error().code;
            fail(statement.error());
            return std::nullopt;
        }
        QList<SqliteValue> all = values;
        all[0] = narrow.match;
        all << range.first << range.last;
        if (auto bound = statement->bind(std::span<const SqliteValue>(all.constData(), all.size())); !bound) {
            fail(bound.error());
            return std::nullopt;
        }
        return std::move(*statement);
    };

    QSet<qint64> seen;
    // Reads the rows of a statement of `details` into the list, each row once, at most `most`.
    const auto read = [&](SqliteStatement &statement, qsizetype most) {
        for (qsizetype taken = 0; taken < most;) {
            auto row = statement.step();
            if (!row) {
                qCWarning(lcMemory) << "search candidates failed:" << row.error().code;
                fail(row.error());
                return;
            }
            if (!*row)
                return;
            const qint64 rowid = statement.int64(0);
            if (seen.contains(rowid))
                continue;
            seen.insert(rowid);
            ++taken;
            Candidate c;
            c.rowid = rowid;
            c.hit.kind = memoryKindFromName(statement.text(1)).value_or(MemoryKind::Screen);
            c.hit.ref = statement.int64(2);
            c.hit.at = memoryTime(statement.real(3));
            c.hit.app = statement.text(4);
            c.hit.title = statement.text(5);
            c.relevance = -statement.real(6);
            c.hit.sessionID = statement.optionalInt64(7);
            c.hit.desktopId = statement.text(8);
            c.hit.document = statement.optionalText(9);
            c.hit.url = statement.optionalText(10);
            c.seconds = statement.isNull(11) ? 0.0 : statement.real(11);
            c.pass = pass;
            c.query = query;
            list.append(std::move(c));
        }
    };
    constexpr qsizetype kAll = std::numeric_limits<qsizetype>::max();

    if (!capped && m_vocabulary) {
        // Under the cap every match is scored anyway, so one walk of the matches (in rowid
        // order, FTS5's cheapest) gives both the newest and the best; only those rows are then
        // read in full. The same rows in the same order as the two statements below: the
        // newest by rowid, then the best by score, ties in the order the rows came.
        const QString sql = QStringLiteral("SELECT rowid, ") + score + QStringLiteral(" FROM fts WHERE fts MATCH ?")
            + clauses + QStringLiteral(" ORDER BY rowid")
            + (stopAt > 0 ? QStringLiteral(" LIMIT %1").arg(stopAt) : QString());
        auto statement = m_db.prepare(sql);
        if (!statement) {
            qCWarning(lcMemory) << "search candidates failed:" << statement.error().code;
            fail(statement.error());
            return list;
        }
        std::vector<std::pair<qint64, double>> matches; // rowid, score, by rowid
        const auto walk = [&](SqliteStatement &on) {
            for (;;) {
                auto row = on.step();
                if (!row) {
                    qCWarning(lcMemory) << "search candidates failed:" << row.error().code;
                    fail(row.error());
                    return false;
                }
                if (!*row)
                    return true;
                matches.emplace_back(on.int64(0), on.real(1));
            }
        };
        bool used = false; // whether `statement` ran and must be reset before it runs again
        // Over the whole index the walk is shared out: each connection walks one stretch of
        // rowids, and the stretches put end to end are the one walk's matches. Against the cap
        // each first reads its share of it: when every stretch has its share, the cap is
        // reached (and which rows reached it doesn't matter); otherwise those that had more go
        // on for what the cap leaves.
        // Not when a word that must be there has few rows: FTS5 then steps through those alone,
        // and the threads would cost more than they save.
        bool shared = !ranges && !m_helpers.empty();
        if (shared && all && m_vocabulary)
            for (const SearchQuery::Group &group : query.groups)
                if (const std::optional<GroupRows> rows = groupRows(group); rows && rows->atMost < kSharedWalkRows)
                    shared = false;
        if (shared) {
            const qint64 newest = m_db.scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM fts")).value_or(0);
            const QString ranged = QStringLiteral("SELECT rowid, ") + score + QStringLiteral(" FROM fts WHERE fts MATCH ?")
                + clauses + QStringLiteral(" AND rowid >= ? AND rowid <= ? ORDER BY rowid LIMIT ?");
            const qsizetype count = qsizetype(m_helpers.size()) + 1;
            struct Stretch {
                qint64 first = 0;
                qint64 last = 0;
                std::vector<std::pair<qint64, double>> matches;
                bool complete = false; // walked to its end
                std::optional<SqliteError> failure;
            };
            std::vector<Stretch> stretches(static_cast<size_t>(count));
            for (qsizetype i = 0; i < count; ++i) {
                stretches[size_t(i)].first = i == 0 ? std::numeric_limits<qint64>::min() : newest * i / count + 1;
                stretches[size_t(i)].last = i == count - 1 ? std::numeric_limits<qint64>::max() : newest * (i + 1) / count;
            }
            // Reads on from the stretch's last match, at most `most` more (all when 0).
            const auto walkOn = [&](SqliteDatabase &db, Stretch &stretch, qint64 most) {
                stretch.failure.reset();
                auto on = db.prepare(ranged);
                if (!on) {
                    stretch.failure = on.error();
                    return;
                }
                const qint64 from = stretch.matches.empty() ? stretch.first : stretch.matches.back().first + 1;
                QList<SqliteValue> all = values;
                all << from << stretch.last << (most > 0 ? most : qint64(-1));
                if (auto bound = on->bind(std::span<const SqliteValue>(all.constData(), all.size())); !bound) {
                    stretch.failure = bound.error();
                    return;
                }
                for (qint64 read = 0;;) {
                    auto row = on->step();
                    if (!row) {
                        stretch.failure = row.error();
                        return;
                    }
                    if (!*row) {
                        stretch.complete = most <= 0 || read < most;
                        return;
                    }
                    stretch.matches.emplace_back(on->int64(0), on->real(1));
                    ++read;
                }
            };
            // Each unfinished stretch reads `most` more, the first here and the others beside it;
            // a part a helper couldn't read is read here again.
            const auto round = [&](const std::function<qint64(const Stretch &)> &most) {
                std::vector<std::thread> beside;
                for (qsizetype i = 1; i < count; ++i)
                    if (!stretches[size_t(i)].complete)
                        beside.emplace_back([&, i] {
                            walkOn(*m_helpers[size_t(i - 1)], stretches[size_t(i)], most(stretches[size_t(i)]));
                        });
                if (!stretches[0].complete)
                    walkOn(m_db, stretches[0], most(stretches[0]));
                for (std::thread &thread : beside)
                    thread.join();
                for (Stretch &stretch : stretches)
                    if (stretch.failure)
                        walkOn(m_db, stretch, most(stretch));
                for (const Stretch &stretch : stretches)
                    if (stretch.failure) {
                        qCWarning(lcMemory) << "search candidates failed:" << stretch.failure->code;
                        fail(*stretch.failure);
                        return false;
                    }
                return true;
            };
            const auto found = [&] {
                qint64 total = 0;
                for (const Stretch &stretch : stretches)
                    total += qint64(stretch.matches.size());
                return total;
            };
            if (stopAt > 0) {
                const qint64 share = (stopAt + count - 1) / count;
                if (!round([share](const Stretch &) { return share; }))
                    return list;
                // Any one stretch with what the cap leaves reaches it.
                if (const qint64 left = stopAt - found(); left > 0 && !round([left](const Stretch &) { return left; }))
                    return list;
            } else if (!round([](const Stretch &) { return qint64(0); })) {
                return list;
            }
            if (stopAt > 0 && found() >= stopAt) {
                if (stopped)
                    *stopped = true;
                return list;
            }
            for (const Stretch &stretch : stretches)
                matches.insert(matches.end(), stretch.matches.begin(), stretch.matches.end());
        }
        for (qsizetype part = 0; part < parts.size() && !shared; ++part) {
            if (stopAt > 0 && qint64(matches.size()) >= stopAt)
                break;
            const RowRange &range = parts[part];
            Rendered narrow;
            if (const Few few = fewRows(range, narrow); few == Few::Skip) {
                continue;
            } else if (few == Few::Narrowed) {
                std::optional<SqliteStatement> fewStatement = prepareNarrowed(sql, narrow, range);
                if (!fewStatement || !walk(*fewStatement))
                    return list;
                continue;
            }
            if (used)
                statement->reset();
            used = true;
            if (!bindFor(*statement, range))
                return list;
            if (!walk(*statement))
                return list;
        }
        if (stopAt > 0 && qint64(matches.size()) >= stopAt) {
            if (stopped)
                *stopped = true;
            return list;
        }
        std::vector<std::pair<qint64, double>> chosen;
        for (auto it = matches.rbegin(); it != matches.rend() && int(chosen.size()) < newest; ++it)
            chosen.push_back(*it);
        std::vector<std::pair<qint64, double>> best = matches;
        const size_t bestCount = std::min(best.size(), size_t(std::max(0, kBestRows)));
        std::partial_sort(best.begin(), best.begin() + qsizetype(bestCount), best.end(), [](const auto &a, const auto &b) {
            return a.second < b.second || (a.second == b.second && a.first < b.first);
        });
        chosen.insert(chosen.end(), best.begin(), best.begin() + qsizetype(bestCount));

        // The chosen rows in one statement, from the index's own content table in rowid order
        // (through FTS5 each row would be a lookup of its own), then put in the chosen order.
        QString wanted = QStringLiteral("[");
        for (const auto &[rowid, rowScore] : chosen)
            wanted += (wanted.size() > 1 ? QStringLiteral(",") : QString()) + QString::number(rowid);
        wanted += QLatin1Char(']');
        if (auto batch = m_db.prepare(details.arg(QStringLiteral(
                "SELECT id AS rowid, c3 AS kind, c4 AS ref, c5 AS at, c2 AS app, c1 AS title, 0.0 AS score "
                "FROM fts_content WHERE id IN (SELECT value FROM json_each(?))")));
            batch && batch->bind({wanted})) {
            read(*batch, kAll);
            QHash<qint64, qsizetype> at;
            for (qsizetype i = 0; i < list.size(); ++i)
                at.insert(list.at(i).rowid, i);
            QList<Candidate> ordered;
            ordered.reserve(list.size());
            QSet<qint64> placed;
            for (const auto &[rowid, rowScore] : chosen) {
                const auto found = at.constFind(rowid);
                if (found == at.constEnd() || placed.contains(rowid))
                    continue;
                placed.insert(rowid);
                ordered.append(std::move(list[found.value()]));
                ordered.last().relevance = -rowScore;
            }
            if (!m_failure)
                return ordered;
            return {};
        }
        list.clear();
        seen.clear();
        auto row = m_db.prepare(details.arg(QStringLiteral("SELECT rowid, kind, ref, at, app, title, ? AS score "
                                                            "FROM fts WHERE rowid = ?")));
        if (!row) {
            qCWarning(lcMemory) << "search candidates failed:" << row.error().code;
            fail(row.error());
            return list;
        }
        bool first = true;
        for (const auto &[rowid, rowScore] : chosen) {
            if (seen.contains(rowid))
                continue;
            if (!first)
                row->reset();
            first = false;
            if (auto bound = row->bind({rowScore, rowid}); !bound) {
                fail(bound.error());
                return list;
            }
            read(*row, kAll);
        }
        return list;
    }

    // The newest rows: range by range from the newest, until there are enough.
    const QString newestSql = details.arg(QStringLiteral("SELECT rowid, kind, ref, at, app, title, ") + score
                                          + QStringLiteral(" AS score FROM fts WHERE fts MATCH ?") + clauses
                                          + QStringLiteral(" ORDER BY rowid DESC LIMIT %1").arg(newest));
    if (auto statement = m_db.prepare(newestSql); !statement) {
        qCWarning(lcMemory) << "search candidates failed:" << statement.error().code;
        fail(statement.error());
    } else {
        bool used = false; // whether `statement` ran and must be reset before it runs again
        for (qsizetype part = parts.size() - 1; part >= 0 && list.size() < newest; --part) {
            Rendered narrow;
            if (const Few few = fewRows(parts[part], narrow); few == Few::Skip) {
                continue;
            } else if (few == Few::Narrowed) {
                std::optional<SqliteStatement> fewStatement = prepareNarrowed(newestSql, narrow, parts[part]);
                if (!fewStatement)
                    break;
                read(*fewStatement, newest - list.size());
                continue;
            }
            if (used)
                statement->reset();
            used = true;
            if (!bindFor(*statement, parts[part]))
                break;
            read(*statement, newest - list.size());
        }
    }
    if (capped)
        return list;
    // The best by score, over all the ranges at once (ties in the order SQLite's sorter gives).
    const QString bestSql = details.arg(QStringLiteral("SELECT rowid, kind, ref, at, app, title, ") + score
                                        + QStringLiteral(" AS score FROM fts WHERE fts MATCH ?") + clauses
                                        + QStringLiteral(" ORDER BY score LIMIT %1").arg(kBestRows));
    auto statement = m_db.prepare(bestSql);
    if (!statement) {
        qCWarning(lcMemory) << "search candidates failed:" << statement.error().code;
        fail(statement.error());
        return list;
    }
    if (bindFor(*statement, RowRange{parts.first().first, parts.last().last}))
        read(*statement, kAll);
    return list;
}

QList<MemorySearch::Candidate> MemorySearch::orPass(const SearchQuery &query, const MemoryFilter &filter, int pass)
{
    QList<SearchQuery::Group> matching;
    QList<SearchQuery::Group> underCap;
    for (const SearchQuery::Group &group : query.groups) {
        const qint64 count = searchCount(SearchQuery{{group}}, true, kMatchCap);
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
            + firstGraphemes(stripMarks(c.hit.snippet), 60).toLower();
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
        if (searchCount(SearchQuery{{group}}, true, 1) != 0)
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
    if (m_vocabulary)
        return nearestTermInVocabulary(token);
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

std::optional<QString> MemorySearch::nearestTermInVocabulary(const QString &token)
{
    // The same reading as the vocabulary table's, from the copy in memory: the terms that begin
    // with the token's first character, in index order.
    const QStringList characters = textfold::graphemes(token);
    if (characters.isEmpty())
        return std::nullopt;
    const qsizetype length = characters.size();
    const int bound = length >= 7 ? 2 : 1;
    const QByteArray first = characters.first().toUtf8();
    const QByteArray last = first + QString::fromUcs4(U"\U0010FFFF", 1).toUtf8();
    std::optional<QString> best;
    int bestDistance = bound + 1;
    qint64 bestCount = -1;
    for (const MemoryVocabulary::Term &entry :
         m_vocabulary->range(std::string_view(first.constData(), size_t(first.size())),
                             std::string_view(last.constData(), size_t(last.size())))) {
        const QString term = QString::fromUtf8(entry.bytes.data(), qsizetype(entry.bytes.size()));
        if (std::abs(textfold::graphemeCount(term) - length) > bound)
            continue;
        const int distance = editDistance(token, term, bound);
        if (distance > bound)
            continue;
        if (distance < bestDistance || (distance == bestDistance && entry.documents > bestCount)) {
            best = term;
            bestDistance = distance;
            bestCount = entry.documents;
        }
    }
    return best;
}

void MemorySearch::attachSnippets(QList<Candidate> &list)
{
    // The excerpt is of the body; when the match lies in another indexed column (the title, the
    // app), of that column, so every excerpt shows what matched.
    auto statement = m_db.prepare(QStringLiteral("SELECT body, title, app FROM fts WHERE rowid = ?"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        Candidate &c = list[i];
        QStringList columns;
        if (statement) {
            if (i > 0)
                statement->reset();
            if (statement->bind({c.rowid})) {
                auto row = statement->step();
                if (row && *row)
                    columns = {statement->text(0), statement->text(1), statement->text(2)};
            }
        }
        QString text = columns.value(0);
        WordMatches matches = matchWords(text, c.query);
        const auto matched = [](const WordMatches &m) { return std::ranges::any_of(m.marks, [](int g) { return g >= 0; }); };
        for (qsizetype column = 1; column < columns.size() && !matched(matches); ++column) {
            WordMatches other = matchWords(columns[column], c.query);
            if (matched(other)) {
                text = columns[column];
                matches = std::move(other);
            }
        }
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
    if (!statement) {
        fail(statement.error());
        return pairs;
    }
    if (auto bound = statement->bind({memorySeconds(since)}); !bound) {
        fail(bound.error());
        return pairs;
    }
    QSet<QString> keys;
    while (pairs.size() < limit) {
        auto row = statement->step();
        if (!row)
            fail(row.error());
        if (!row || !*row)
            break;
        MemoryHit hit;
        hit.kind = MemoryKind::Screen;
        hit.ref = statement->int64(0);
        hit.at = memoryTime(statement->real(1));
        hit.app = statement->text(2);
        hit.desktopId = statement->text(3);
        hit.title = statement->text(4);
        hit.url = statement->optionalText(6);
        if (test && !test(hit))
            continue;
        const QString key = hit.desktopId + QLatin1Char('|') + hit.title;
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
