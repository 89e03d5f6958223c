#pragma once

// Token use of the coding agents (Claude Code and Codex), read from their own JSON-lines session
// logs: "projects" of ~/.claude (and each project's "subagents") and "sessions" and
// "archived_sessions" of ~/.codex. Every counted line becomes one priced record; the lines of one
// assistant message (in one file or several) become one record. A refresh reads only what changed
// since the last one: unchanged files are not opened, grown files continue where the last pass
// stopped, replaced or rewritten files are read again from the start and their old records go.
// Nothing is written to disk. `refresh` and `summary` are blocking work for a worker thread and
// may be called from any thread (a second refresh waits for the first).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTimeZone>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace mivel {

// Token counts of one record or of a sum, with what they would cost at API prices.
struct TokenTotals {
    std::int64_t input = 0;          // not read from the prompt cache
    std::int64_t output = 0;
    std::int64_t cacheWrite = 0;     // all lifetimes
    std::int64_t cacheWriteHour = 0; // the part of cacheWrite with the one-hour lifetime
    std::int64_t cacheRead = 0;
    std::int64_t messages = 0;       // records summed
    double cost = 0;                 // US dollars
    std::int64_t unpriced = 0;       // tokens of records whose model has no price

    // Field by field; the counts saturate instead of wrapping (the logs are outside input).
    inline void add(const TokenTotals &other);
    // input + output + cacheWrite + cacheRead (saturating).
    [[nodiscard]] inline std::int64_t total() const;
    bool operator==(const TokenTotals &) const = default;
};

// Saturating sum of two counts.
[[nodiscard]] inline std::int64_t addCounts(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

inline void TokenTotals::add(const TokenTotals &o)
{
    input = addCounts(input, o.input);
    output = addCounts(output, o.output);
    cacheWrite = addCounts(cacheWrite, o.cacheWrite);
    cacheWriteHour = addCounts(cacheWriteHour, o.cacheWriteHour);
    cacheRead = addCounts(cacheRead, o.cacheRead);
    messages = addCounts(messages, o.messages);
    cost += o.cost;
    unpriced = addCounts(unpriced, o.unpriced);
}

inline std::int64_t TokenTotals::total() const
{
    return addCounts(addCounts(input, output), addCounts(cacheWrite, cacheRead));
}

class TokenUsage
{
public:
    enum class Tool : std::uint8_t { ClaudeCode, Codex };
    static constexpr std::array<Tool, 2> allTools{Tool::ClaudeCode, Tool::Codex};
    // "Claude Code", "Codex".
    [[nodiscard]] static QString toolName(Tool tool);
    [[nodiscard]] static std::optional<Tool> toolFromName(const QString &name);

    // Dollars per million tokens of each kind; above `longAbove` context tokens the whole cost
    // is multiplied by `longFactor`.
    struct Price {
        double input = 0, output = 0, cacheWrite = 0, cacheWriteHour = 0, cacheRead = 0;
        std::optional<std::int64_t> longAbove;
        double longFactor = 1;
        [[nodiscard]] double cost(const TokenTotals &t) const;
        bool operator==(const Price &) const = default;
    };
    [[nodiscard]] static const QHash<QString, Price> &prices();
    // The price of a model text: lower-cased, a "[…]" suffix cut, then a date suffix
    // ("-20250929" or "-2025-08-07") dropped when the whole text isn't listed.
    [[nodiscard]] static std::optional<Price> price(const QString &model);
    // Sets cost and unpriced of `tokens` from the model's price.
    static void priceTotals(const QString &model, TokenTotals &tokens);

    struct CodexCounts {
        std::int64_t input = 0, cached = 0, cacheWrite = 0, output = 0, reasoning = 0, total = 0;
        bool operator==(const CodexCounts &) const = default;
    };

    // One usage record.
    struct Entry {
        double time = 0; // seconds since 1970
        Tool tool = Tool::ClaudeCode;
        QString model;
        QString project; // the agent's working folder as logged; "" when none
        TokenTotals tokens;
        QVarLengthArray<std::int32_t, 2> files; // numbers of the files it was read from
        std::uint64_t key = 0;                  // deduplication key; 0: none
    };

    // What is known of one log file between refreshes.
    struct FileState {
        std::int32_t id = 0;
        Tool tool = Tool::ClaudeCode;
        std::uint64_t inode = 0;
        std::int64_t size = 0;    // bytes accounted for
        std::int64_t mtime = 0;   // nanoseconds; a same-size rewrite changes it
        std::int64_t offset = 0;  // where the next read starts
        QByteArray head;          // the first bytes, at most 256
        std::optional<QString> cwd;
        std::optional<QString> model;
        std::optional<CodexCounts> codexTotal;
    };

    // A byte string sought before any line is decoded, searched by its rarest byte.
    struct Needle {
        QByteArray bytes;
        qsizetype pivot = 0;
    };
    [[nodiscard]] static Needle makeNeedle(const QByteArray &bytes);
    [[nodiscard]] static const QList<Needle> &claudeNeedles();
    [[nodiscard]] static const QList<Needle> &codexNeedles();
    [[nodiscard]] static const QList<Needle> &needles(Tool tool);
    // Start offsets of every needle of the set within `bytes`, ascending.
    [[nodiscard]] static std::vector<qsizetype> needleOffsets(const QList<Needle> &set, std::span<const char> bytes);

    // One line (without its line feed) of a log: true when it decoded as a JSON object. The
    // file's carried facts are updated and a counted line appends its record.
    static bool takeClaudeLine(std::span<const char> line, FileState &state, QList<Entry> &out);
    static bool takeCodexLine(std::span<const char> line, FileState &state, QList<Entry> &out);
    static bool takeLine(std::span<const char> line, FileState &state, QList<Entry> &out);

    // "2025-03-01T10:00:00Z", "2025-03-01 10:00:00.250+01:00", "…+0100", else Qt's ISO 8601
    // reading when it names a zone: seconds since 1970.
    [[nodiscard]] static std::optional<double> parseTimestamp(QByteArrayView text);
    // 64-bit FNV-1a.
    [[nodiscard]] static std::uint64_t fnv1a(QByteArrayView bytes);

    // The log files under the two folders, in reading order. A folder that is there but can't be
    // listed just now (no permission, an I/O error) goes to `unlisted`: what was read from it
    // before is kept, not taken as gone.
    struct LogFile {
        QString path;
        Tool tool;
    };
    [[nodiscard]] static QList<LogFile> logFiles(const QString &claudeRoot, const QString &codexRoot,
                                                 QStringList *unlisted = nullptr);

    // Reads positioned bytes: (offset, buffer) → bytes read, 0 at the end, below 0 on error.
    using ReadAt = std::function<qint64(std::int64_t, std::span<char>)>;
    struct ScanEnd {
        std::int64_t resume = 0; // just after the last consumed line
        std::int64_t end = 0;    // the end of the bytes seen
        qsizetype largestBuffer = 0;
    };
    // Reads lines from `start` in chunks of 1 MiB, decoding only lines that hold a needle of the
    // state's tool. An unterminated last line is consumed only when it decodes. A line longer
    // than `lineLimit` is passed over undecoded (a file without line feeds can't exhaust memory).
    static ScanEnd scanLines(const ReadAt &read, std::int64_t start, FileState &state, QList<Entry> &out,
                             qsizetype lineLimit = kLineLimit);
    static constexpr qsizetype kLineLimit = 64 * 1024 * 1024;

    // ---- summaries ----
    struct UsageDay {
        double day = 0; // the moment the calendar day starts
        TokenTotals totals;
        QHash<Tool, TokenTotals> tools; // only tools with records that day
        bool operator==(const UsageDay &) const = default;
    };
    struct ProjectUsage {
        QString name; // the last component of path
        QString path;
        TokenTotals totals;
        QHash<Tool, TokenTotals> tools;
        bool operator==(const ProjectUsage &) const = default;
    };
    struct ModelUsage {
        QString model;
        Tool tool = Tool::ClaudeCode;
        TokenTotals totals;
        bool operator==(const ModelUsage &) const = default;
    };
    // A tool's open five-hour window.
    struct Window {
        Tool tool = Tool::ClaudeCode;
        double start = 0;  // on a whole UTC hour
        double resets = 0; // start + 5 hours
        TokenTotals tokens;
        bool operator==(const Window &) const = default;
    };
    struct Summary {
        double at = 0;
        UsageDay today;
        QList<UsageDay> week; // seven days, oldest first, ending with today
        QList<ProjectUsage> projects; // most tokens first
        QList<ModelUsage> models;     // most tokens first
        QList<Window> windows;        // Claude Code first
        [[nodiscard]] TokenTotals weekTotals() const;
        bool operator==(const Summary &) const = default;
    };
    // The open window over (time, tokens) pairs at `now`.
    [[nodiscard]] static std::optional<Window> window(std::vector<std::pair<double, TokenTotals>> pairs, Tool tool, double now);

    // `zone`: the calendar of days; without one, the computer's zone at each summary (it follows
    // a zone the user sets while the app runs).
    TokenUsage(QString claudeRoot, QString codexRoot, std::optional<QTimeZone> zone = std::nullopt);

    void refresh();
    [[nodiscard]] Summary summary(double now) const;

    [[nodiscard]] QList<double> dayStarts(int days, double now) const;
    [[nodiscard]] QList<UsageDay> days(int count, double now) const;
    [[nodiscard]] QList<ProjectUsage> projects(int days, double now) const;
    [[nodiscard]] QList<ModelUsage> models(int days, double now) const;

    // For tests and benchmarks: the records and the file states as they stand.
    [[nodiscard]] QList<Entry> entries() const;
    [[nodiscard]] QHash<QString, FileState> fileStates() const;
    [[nodiscard]] std::int32_t nextFileNumber() const;
    // Files opened by the last refresh.
    [[nodiscard]] int filesOpened() const;
    // Adds records as a refresh would (benchmarks of the summary).
    void addEntries(QList<Entry> entries);

private:
    struct Job {
        QString path;
        Tool tool;
        std::int64_t size = 0;
        std::uint64_t inode = 0;
        std::int64_t mtime = 0;
        std::optional<FileState> known;
        std::int32_t freshID = 0;
    };
    struct FileRead {
        FileState state;
        QList<Entry> entries;
        bool restarted = false;
    };
    static std::optional<FileRead> readFile(const Job &job);
    void merge(QList<Entry> fresh, const QSet<std::int32_t> &dropped);
    [[nodiscard]] QString intern(const QString &text);
    // With the lock held: whichever of the days over `starts`, the folders and the models is
    // asked for, and each tool's (time, position) pairs of every record, in one walk.
    void tallyLocked(const QList<double> &starts, QList<UsageDay> *days, QList<ProjectUsage> *projects, QList<ModelUsage> *models,
                     std::array<std::vector<std::pair<double, std::uint32_t>>, allTools.size()> *order) const;

    [[nodiscard]] QTimeZone zone() const;

    QString m_claudeRoot;
    QString m_codexRoot;
    std::optional<QTimeZone> m_zone;
    mutable QMutex m_lock;   // entries, index, names
    QMutex m_refreshing;     // files, nextFile
    QList<Entry> m_entries;
    QHash<std::uint64_t, qsizetype> m_index;
    QHash<QString, FileState> m_files;
    std::int32_t m_nextFile = 1;
    QHash<QString, QString> m_names;
    int m_opened = 0;
};

} // namespace mivel
