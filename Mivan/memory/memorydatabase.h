#pragma once

#include "app/sqlite.h"
#include "memory/memorytypes.h"
#include "memory/memoryvocabulary.h"
#include "memory/searchquery.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mivel {

// The screen-memory database ("memory.sqlite"): sessions, screen text, clipboard texts and file
// events, each with its row in one FTS5 full-text table. Not thread-safe: it lives on the memory
// store's serial queue and every call runs there (MemoryStore does the hopping).
//
// Writes run in one transaction each; a failed statement rolls the whole write back and comes
// back as an error, so a full-text row never refers to a row that wasn't written. Reads give
// what they read or the failure (logged), so a damaged file is never taken for an empty one.
class MemoryDatabase {
public:
    static constexpr int kRememberedSessions = 64;
    static constexpr int kPruneChunk = 2000;
    static constexpr int kSchemaVersion = 3;
    // A row joins a run of its hour that it is at most this many rowids away from.
    static constexpr qint64 kRunGap = 64;

    MemoryDatabase() = default;

    // Makes the folder, opens (creating 0600) the file, applies the schema. Then call migrate().
    MemoryResult<void> open(const QString &path);
    // Brings an older file up to the current schema version (0 -> 1: drops file events under
    // ignored paths and turns on incremental vacuum; 1 or 2 -> 3: writes the runs of rowids per
    // hour of the rows already there, in place of version 2's single span per hour) and gives
    // rows written past the runs by a program that doesn't keep them theirs. Failures are
    // logged, not fatal; until the runs are written, searches restricted to a period read the
    // whole index.
    void migrate();

    [[nodiscard]] bool isOpen() const { return m_db.isOpen(); }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] SqliteDatabase &connection() { return m_db; }

    // ---- writes (the recorder) ----
    // The new session's id.
    MemoryResult<qint64> insertSession(const MemorySession &session);
    // Sets the document and/or url (an absent value keeps the stored one) and re-indexes.
    MemoryResult<void> updateSession(qint64 id, const std::optional<QString> &document,
                                     const std::optional<QString> &url);
    MemoryResult<void> endSession(qint64 id, const QDateTime &end);
    // The new row's id.
    MemoryResult<qint64> insertScreen(std::optional<qint64> session, const QDateTime &at, const QString &app,
                                      const QString &desktopId, const std::optional<QString> &title,
                                      const QString &text);
    MemoryResult<qint64> insertClip(const QDateTime &at, const QString &app, const QString &desktopId,
                                    const QString &text);
    // One batch, one time; the number of rows written.
    MemoryResult<int> insertFiles(const QList<FileEvent> &events, const QDateTime &at);

    // ---- reads: what was read, or "Mivel's memory can't be read: <reason>." (a file that
    // couldn't be opened, a damaged or locked file), never an empty answer for a failure ----
    // Sessions overlapping [from, to] that last at least `minimumSeconds`, oldest first.
    [[nodiscard]] MemoryResult<QList<MemorySession>> sessions(const QDateTime &from, const QDateTime &to,
                                                              double minimumSeconds);
    [[nodiscard]] MemoryResult<std::optional<MemorySession>> session(qint64 id);
    [[nodiscard]] MemoryResult<QList<MemoryHit>> recentClips(int limit);
    // Paths of documents whose file name contains `text`, most recently used first.
    [[nodiscard]] MemoryResult<QStringList> documents(const QString &text);
    [[nodiscard]] MemoryResult<QList<MemorySession>> documentSessions(const QString &path);
    [[nodiscard]] MemoryResult<QList<FileEventRecord>> fileEvents(const QString &path);
    [[nodiscard]] MemoryResult<MemoryStats> stats();
    [[nodiscard]] MemoryResult<QList<ScreenText>> recentScreens(const QDateTime &since, int limit,
                                                                const std::function<bool(const MemoryHit &)> &test);

    // ---- search ----
    // Parses `text` and searches; [] when it has nothing to search for or `limit` < 1.
    [[nodiscard]] MemoryResult<QList<MemoryHit>> search(const QString &text, const std::optional<QDateTime> &from,
                                                        const std::optional<QDateTime> &to,
                                                        const std::optional<QString> &app, int limit,
                                                        const QDateTime &now);
    [[nodiscard]] MemoryResult<QList<MemoryHit>> runSearch(const SearchQuery &query, const MemoryFilter &filter,
                                                           int limit, const QDateTime &now);
    // The queries at once, each with the filter: the first on this connection, the others each
    // on a reading connection of its own (kept for the next time), all over the one vocabulary
    // copy. It returns when all have ended, with the hits of each query in order, or the first
    // failure. Up to kSearchesAtOnce run together; more wait for a turn. A query searched alone
    // shares a walk over the whole index out to kWalkHelpers reading connections.
    static constexpr int kSearchesAtOnce = 5;
    static constexpr int kWalkHelpers = 3;
    [[nodiscard]] MemoryResult<QList<QList<MemoryHit>>> runSearches(const QList<SearchQuery> &queries,
                                                                    const MemoryFilter &filter, int limit,
                                                                    const QDateTime &now);

    // Why the database can't be used: the opening's failure, or "isn't open".
    [[nodiscard]] MemoryError unavailable() const;

    // ---- retention (a pass is pruneTables, pruneIndexChunk until it removes fewer than
    // kPruneChunk rows, then finishPrune; MemoryStore runs each as its own queue item) ----
    MemoryResult<PruneReport> pruneTables(double cutoff);
    MemoryResult<qint64> pruneIndexChunk(double cutoff);
    void finishPrune();

    // ---- forgetting: each removes, overwrites the freed space and empties the log ----
    MemoryResult<ForgetReport> deleteSince(const QDateTime &moment);
    // App names recorded under `name` (an app name or desktop id, ASCII case ignored), sorted.
    [[nodiscard]] MemoryResult<QStringList> apps(const QString &name);
    // The (at most 40) apps with the most recorded time.
    [[nodiscard]] MemoryResult<QStringList> topApps();
    MemoryResult<ForgetReport> deleteApp(const QString &name);
    MemoryResult<ForgetReport> deleteAll();

    // ---- the search's copy of the index vocabulary ----
    // Called (on the queue) whenever the copy has to be loaded again; loading is the caller's:
    // loadVocabularyChunk until it returns false. After the terms, the chunks count the rows of
    // the prefixes that are dear to count (MemorySearch::measurePrefixes).
    static constexpr int kVocabularyChunkMs = 20;
    void setVocabularyWanted(std::function<void()> wanted) { m_vocabularyWanted = std::move(wanted); }
    bool loadVocabularyChunk();
    void loadVocabulary();
    [[nodiscard]] const MemoryVocabulary &vocabulary() const { return m_vocabulary; }

    // Full-text rowids of the latest sessions of this run, by session id.
    [[nodiscard]] const QMap<qint64, qint64> &rememberedSessionRows() const { return m_sessionRows; }

    // The indexed text of a session: its title, document file name and url.
    [[nodiscard]] static QString sessionText(const MemorySession &session);

private:
    // What a record's full-text row holds.
    struct IndexEntry {
        QString body;
        QString title;
        QString app;
        MemoryKind kind;
        QDateTime at;
    };
    struct Written {
        qint64 id; // the record's row
        qint64 rowid; // its full-text row
    };
    // One DELETE and where to add the number of rows it removed.
    struct DeleteStep {
        const char *sql;
        QList<SqliteValue> values;
        qint64 *count;
    };

    MemoryResult<void> openFile(const QString &path);
    void migrateToFirst();
    // The runs of every full-text row, written anew; false when they couldn't be.
    bool writeRuns();
    // Runs for the rows past the newest run's end; false when they couldn't be written.
    bool addRuns();
    // Whether the runs hold every row (adding those another program wrote since).
    bool keepRuns();
    static IndexEntry sessionEntry(const MemorySession &session);
    // The new row's rowid: `reuse` (a rowid just freed) or the next one.
    MemoryResult<qint64> insertIndexRow(const IndexEntry &entry, qint64 ref, std::optional<qint64> reuse = std::nullopt);
    // Counts an index row that went in (1) or out (-1) into the vocabulary copy.
    void noteIndexRow(const IndexEntry &entry, int delta);
    // The index changed in bulk (or under another connection): the vocabulary starts over.
    void resetVocabulary();
    void checkOutsideChanges();
    // Inserts one record and its full-text row in one transaction.
    MemoryResult<Written> insertRecord(const QString &sql, std::initializer_list<SqliteValue> values,
                                       const IndexEntry &entry);
    std::expected<qint64, SqliteError> deleteRows(const QString &sql, std::initializer_list<SqliteValue> values);
    // Runs the deletes in one transaction; any failure rolls all of them back.
    std::expected<void, SqliteError> deleteTogether(std::span<const DeleteStep> steps);
    enum class Compaction { None, Vacuum };
    // After a forget: rewrites the full-text index without the removed rows, optionally
    // compacts the file, and empties the log. False when some of it could not be done.
    bool scrub(Compaction compaction);
    // A reading connection for a search beside this one's; null when none can be opened.
    SqliteDatabase *reader(size_t index);
    // The reading connections a search alone may share its walk out to (those that open).
    std::vector<SqliteDatabase *> walkHelpers();
    MemoryResult<QList<MemoryHit>> searchOn(SqliteDatabase &db, bool spans, const SearchQuery &query,
                                            const MemoryFilter &filter, int limit, const QDateTime &now,
                                            std::vector<SqliteDatabase *> helpers = {});

    SqliteDatabase m_db;
    QString m_path;
    std::optional<MemoryError> m_openError; // the last opening failed
    QMap<qint64, qint64> m_sessionRows;
    // Reading connections for searches run at once; closed when the index changes in bulk, so
    // none keeps pages of what was forgotten.
    std::vector<std::unique_ptr<SqliteDatabase>> m_readers;
    // Declared after m_db: its tokenizer goes before the connection closes.
    MemoryVocabulary m_vocabulary;
    std::function<void()> m_vocabularyWanted;
    qint64 m_dataVersion = -1;
    bool m_vocabularyHeld = false; // a retention pass is thinning the index: load after it
    bool m_hourSpans = false; // index_runs holds every row's hour (the file is migrated)
};

} // namespace mivel
