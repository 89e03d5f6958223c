// The session-log reader: the record each line shape gives, the pre-filter, timestamps, prices,
// the incremental refresh (grown, torn, truncated, replaced, deleted files), deduplication, and
// the day, project, model and five-hour summaries.
#include "codingagents/tokenusage.h"

#include "support/testenv.h"
#include "support/zone.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>

namespace mivel::test {
namespace {

using Tool = TokenUsage::Tool;

QList<TokenUsage::Entry> take(Tool tool, const QByteArray &lines, TokenUsage::FileState *keep = nullptr)
{
    TokenUsage::FileState state;
    state.tool = tool;
    state.id = 7;
    QList<TokenUsage::Entry> out;
    for (const QByteArray &line : lines.split('\n')) {
        if (!line.isEmpty())
            TokenUsage::takeLine(std::span<const char>(line.constData(), std::size_t(line.size())), state, out);
    }
    if (keep)
        *keep = state;
    return out;
}

QByteArray claudeLine(const QByteArray &id, int input, int output, const QByteArray &time = "2025-03-01T10:00:00Z",
                      const QByteArray &model = "claude-sonnet-4-5", const QByteArray &cwd = "/home/me/site")
{
    return R"({"type":"assistant","timestamp":")" + time + R"(","cwd":")" + cwd + R"(","requestId":"req_)" + id +
           R"(","message":{"id":"msg_)" + id + R"(","model":")" + model + R"(","usage":{"input_tokens":)" +
           QByteArray::number(input) + R"(,"output_tokens":)" + QByteArray::number(output) +
           R"(,"cache_creation_input_tokens":0,"cache_read_input_tokens":0}}})";
}

TEST(SessionLog, ClaudeLineShapes)
{
    struct Case {
        const char *name;
        QByteArray lines;
        qsizetype records;
        std::int64_t input, output, cacheWrite, cacheWriteHour, cacheRead;
        const char *model;
        const char *project;
        bool keyed;
    };
    const Case cases[] = {
        {"a full assistant line",
         R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","cwd":"/w/a","message":{"id":"m1","model":"claude-opus-4-5","usage":{"input_tokens":10,"output_tokens":20,"cache_creation_input_tokens":300,"cache_creation":{"ephemeral_1h_input_tokens":100},"cache_read_input_tokens":4000}}})",
         1, 10, 20, 300, 100, 4000, "claude-opus-4-5", "/w/a", true},
        {"the hour part is lowered to all cache writes",
         R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"usage":{"input_tokens":1,"cache_creation_input_tokens":5,"cache_creation":{"ephemeral_1h_input_tokens":9}}}})",
         1, 1, 0, 5, 5, 0, "unknown", "", false},
        {"all counts zero gives nothing but its folder counts",
         "{\"type\":\"assistant\",\"cwd\":\"/w/zero\",\"timestamp\":\"2025-03-01T10:00:00Z\",\"message\":{\"usage\":{\"input_tokens\":0}}}\n" +
             claudeLine("x", 1, 0).replace("\"cwd\":\"/home/me/site\",", ""),
         1, 1, 0, 0, 0, 0, "claude-sonnet-4-5", "/w/zero", true},
        {"a user line only sets the folder",
         "{\"type\":\"user\",\"cwd\":\"/w/u\",\"message\":{\"usage\":{\"input_tokens\":5}},\"timestamp\":\"2025-03-01T10:00:00Z\"}", 0,
         0, 0, 0, 0, 0, "", "", false},
        {"no timestamp", R"({"type":"assistant","message":{"usage":{"input_tokens":5}}})", 0, 0, 0, 0, 0, 0, "", "", false},
        {"a timestamp no reader takes", R"({"type":"assistant","timestamp":"yesterday","message":{"usage":{"input_tokens":5}}})",
         0, 0, 0, 0, 0, 0, "", "", false},
        {"usage that is no object", R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"usage":7}})", 0, 0, 0,
         0, 0, 0, "", "", false},
        {"counts of the wrong type read 0",
         R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"usage":{"input_tokens":"9","output_tokens":3}}})", 1,
         0, 3, 0, 0, 0, "unknown", "", false},
        {"not JSON", "{\"type\":\"assistant\",\"usage\":", 0, 0, 0, 0, 0, 0, "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = take(Tool::ClaudeCode, c.lines);
        ASSERT_EQ(out.size(), c.records);
        if (!c.records)
            continue;
        const auto &e = out.last();
        EXPECT_EQ(e.tokens.input, c.input);
        EXPECT_EQ(e.tokens.output, c.output);
        EXPECT_EQ(e.tokens.cacheWrite, c.cacheWrite);
        EXPECT_EQ(e.tokens.cacheWriteHour, c.cacheWriteHour);
        EXPECT_EQ(e.tokens.cacheRead, c.cacheRead);
        EXPECT_EQ(e.tokens.messages, 1);
        EXPECT_EQ(e.model, QString::fromLatin1(c.model));
        EXPECT_EQ(e.project, QString::fromLatin1(c.project));
        EXPECT_EQ(e.key != 0, c.keyed);
        EXPECT_EQ(e.files, (QVarLengthArray<std::int32_t, 2>{7}));
    }
}

TEST(SessionLog, TheKeyIsTheMessageIdThenTheRequestId)
{
    const QByteArray a = R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","requestId":"r1","message":{"id":"m1","usage":{"input_tokens":1}}})";
    const QByteArray b = R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","requestId":"r2","message":{"id":"m1","usage":{"input_tokens":1}}})";
    const QByteArray c = R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","requestId":"r2","message":{"usage":{"input_tokens":1}}})";
    const auto out = take(Tool::ClaudeCode, a + "\n" + b + "\n" + c);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].key, out[1].key);
    EXPECT_EQ(out[0].key, TokenUsage::fnv1a("m1"));
    EXPECT_EQ(out[2].key, TokenUsage::fnv1a("r2"));
}

TEST(SessionLog, Fnv1aMatchesThePublishedVectors)
{
    EXPECT_EQ(TokenUsage::fnv1a(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(TokenUsage::fnv1a("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(TokenUsage::fnv1a("foobar"), 0x85944171f73967e8ULL);
}

TEST(SessionLog, CodexLines)
{
    const QByteArray meta = R"({"timestamp":"2025-03-01T09:00:00Z","type":"session_meta","payload":{"cwd":"/w/codex","model":"gpt-5-codex"}})";
    const QByteArray metaLate = R"({"timestamp":"2025-03-01T09:00:00Z","type":"session_meta","payload":{"cwd":"/w/other","model":"gpt-5"}})";
    const auto count = [](int in, int cached, int write, int out, int total, const char *last = nullptr) {
        QByteArray line = R"({"timestamp":"2025-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
                          QByteArray::number(in) + R"(,"cached_input_tokens":)" + QByteArray::number(cached) +
                          R"(,"cache_write_input_tokens":)" + QByteArray::number(write) + R"(,"output_tokens":)" +
                          QByteArray::number(out) + R"(,"reasoning_output_tokens":0,"total_tokens":)" + QByteArray::number(total) + "}";
        if (last)
            line += QByteArray(",\"last_token_usage\":") + last;
        return line + "}}}";
    };
    {
        SCOPED_TRACE("input 100, cached 30, write 10, output 20, total 120 and then 140");
        const auto a = take(Tool::Codex, meta + "\n" + count(100, 30, 10, 20, 120));
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a[0].tokens.input, 60);
        EXPECT_EQ(a[0].tokens.cacheRead, 30);
        EXPECT_EQ(a[0].tokens.cacheWrite, 10);
        EXPECT_EQ(a[0].tokens.output, 20);
        EXPECT_EQ(a[0].model, QStringLiteral("gpt-5-codex"));
        EXPECT_EQ(a[0].project, QStringLiteral("/w/codex"));
        EXPECT_EQ(a[0].key, 0u);
        const auto b = take(Tool::Codex, count(100, 30, 10, 20, 140));
        ASSERT_EQ(b.size(), 1);
        EXPECT_EQ(b[0].tokens.input, 80);
        EXPECT_EQ(b[0].model, QStringLiteral("unknown"));
        EXPECT_EQ(b[0].project, QString());
    }
    {
        SCOPED_TRACE("cumulative counts: each line counts its difference; the first session model wins");
        TokenUsage::FileState state;
        const auto out = take(Tool::Codex, meta + "\n" + metaLate + "\n" + count(100, 0, 0, 10, 110) + "\n" + count(150, 0, 0, 30, 180), &state);
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[1].tokens.input, 50);
        EXPECT_EQ(out[1].tokens.output, 20);
        EXPECT_EQ(out[1].model, QStringLiteral("gpt-5-codex"));
        EXPECT_EQ(out[1].project, QStringLiteral("/w/other"));
        EXPECT_EQ(state.codexTotal->total, 180);
    }
    {
        SCOPED_TRACE("a reset counts the last usage, or the whole new total");
        const auto out = take(Tool::Codex, count(1000, 0, 0, 100, 1100) + "\n" +
                                               count(40, 0, 0, 5, 45, R"({"input_tokens":7,"output_tokens":3,"total_tokens":10})") +
                                               "\n" + count(10, 0, 0, 1, 11));
        ASSERT_EQ(out.size(), 3);
        EXPECT_EQ(out[1].tokens.input, 7);
        EXPECT_EQ(out[1].tokens.output, 3);
        EXPECT_EQ(out[2].tokens.input, 10);
        EXPECT_EQ(out[2].tokens.output, 1);
    }
    {
        SCOPED_TRACE("a turn context replaces the model and folder");
        const QByteArray turn = R"({"timestamp":"2025-03-01T09:30:00Z","type":"turn_context","payload":{"cwd":"/w/t","model":"gpt-5.1-codex"}})";
        const auto out = take(Tool::Codex, meta + "\n" + turn + "\n" + count(10, 0, 0, 1, 11));
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].model, QStringLiteral("gpt-5.1-codex"));
        EXPECT_EQ(out[0].project, QStringLiteral("/w/t"));
    }
    {
        SCOPED_TRACE("a token count without a timestamp leaves the running total alone");
        TokenUsage::FileState state;
        QByteArray noTime = count(500, 0, 0, 0, 500);
        noTime.replace("\"timestamp\":\"2025-03-01T10:00:00Z\",", "");
        const auto out = take(Tool::Codex, noTime + "\n" + count(100, 0, 0, 0, 100), &state);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].tokens.input, 100);
    }
}

TEST(SessionLog, OnlyLinesHoldingANeedleAreDecoded)
{
    // A space before the colon: never decoded, so not even its folder is seen.
    QByteArray spaced = claudeLine("a", 5, 5);
    spaced.replace("\"usage\":", "\"usage\" :");
    TokenUsage::FileState state;
    state.tool = Tool::ClaudeCode;
    QList<TokenUsage::Entry> out;
    QByteArray file = spaced + "\n";
    const TokenUsage::ReadAt read = [&](std::int64_t at, std::span<char> into) -> qint64 {
        const qint64 n = std::min<qint64>(qint64(into.size()), file.size() - at);
        if (n <= 0)
            return 0;
        std::memcpy(into.data(), file.constData() + at, std::size_t(n));
        return n;
    };
    TokenUsage::scanLines(read, 0, state, out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(state.cwd.has_value());
    EXPECT_EQ(TokenUsage::makeNeedle("\"usage\":").pivot, 4);
    EXPECT_EQ(TokenUsage::makeNeedle("\"token_count\"").pivot, 3);
    EXPECT_EQ(TokenUsage::makeNeedle("\"session_meta\"").pivot, 9);
    EXPECT_EQ(TokenUsage::makeNeedle("\"turn_context\"").pivot, 11);
}

// GNU date reads the same moment.
double gnuDate(const QString &text)
{
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        return env;
    }());
    p.start(QStringLiteral("date"), {QStringLiteral("-u"), QStringLiteral("-d"), text, QStringLiteral("+%s.%N")});
    p.waitForFinished();
    return p.readAllStandardOutput().trimmed().toDouble();
}

TEST(SessionLog, TimestampsAgreeWithGnuDate)
{
    for (const char *text : {"2025-03-01T10:00:00Z", "2025-03-01 10:00:00.250+01:00", "2025-03-01T10:00:00-0530", "1969-12-31T23:59:59Z",
                             "2400-02-29T12:00:00.125Z", "2025-03-01T10:00:00.5+00:00"}) {
        SCOPED_TRACE(text);
        const auto ours = TokenUsage::parseTimestamp(QByteArray(text));
        ASSERT_TRUE(ours.has_value());
        QString gnu = QString::fromLatin1(text);
        if (gnu.size() > 19 && (gnu.endsWith(QLatin1String("-0530"))))
            gnu.insert(gnu.size() - 2, QLatin1Char(':'));
        EXPECT_NEAR(*ours, gnuDate(gnu), 1e-6);
    }
    // Without a zone the moment is unknown; a time after the zone's letter is ignored.
    EXPECT_FALSE(TokenUsage::parseTimestamp("2025-03-01T10:00:00.250").has_value());
    EXPECT_FALSE(TokenUsage::parseTimestamp("2025-13-01T10:00:00Z").has_value());
    EXPECT_FALSE(TokenUsage::parseTimestamp("2025-03-01T10:00:00.").has_value());
    EXPECT_EQ(TokenUsage::parseTimestamp("2025-03-01T10:00:00Zjunk"), TokenUsage::parseTimestamp("2025-03-01T10:00:00Z"));
}

TEST(TokenPrices, LookupAndCost)
{
    struct Case {
        const char *model;
        const char *as; // nullptr: no price
    };
    const Case cases[] = {{"claude-sonnet-4-5-20250929", "claude-sonnet-4-5"}, {"Claude-Opus-4-1[1m]", "claude-opus-4-1"},
                          {"gpt-5-2025-08-07", "gpt-5"},                       {"claude-3-5-haiku-20241022", "claude-3-5-haiku"},
                          {"claude-nothing-20250101", nullptr},                {"gpt-2025-08-07", nullptr},
                          {"gpt-5.2-codex", "gpt-5.2-codex"},                  {"mystery", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        const auto p = TokenUsage::price(QString::fromLatin1(c.model));
        ASSERT_EQ(p.has_value(), c.as != nullptr);
        if (c.as) {
            EXPECT_EQ(*p, TokenUsage::prices().value(QString::fromLatin1(c.as)));
        }
    }
    EXPECT_EQ(TokenUsage::prices().size(), 31);
    TokenTotals opus{1000, 2000, 10000, 4000, 100000, 1, 0, 0};
    EXPECT_NEAR(TokenUsage::price(QStringLiteral("claude-opus-4-5"))->cost(opus), 0.1825, 1e-12);
    const auto haiku = *TokenUsage::price(QStringLiteral("claude-haiku-5-5"));
    EXPECT_NEAR(haiku.cost(TokenTotals{60000, 0, 0, 0, 40001, 1, 0, 0}), 0.03200005, 1e-12);
    EXPECT_NEAR(haiku.cost(TokenTotals{60000, 0, 0, 0, 40000, 1, 0, 0}), 0.0064, 1e-12);
    TokenTotals unknown{5, 6, 0, 0, 0, 1, 0, 0};
    TokenUsage::priceTotals(QStringLiteral("mystery"), unknown);
    EXPECT_EQ(unknown.cost, 0);
    EXPECT_EQ(unknown.unpriced, 11);
}

TEST(TokenTotalsSum, CountsSaturateInsteadOfWrapping)
{
    TokenTotals a{std::numeric_limits<std::int64_t>::max() - 1, 0, 0, 0, 0, 1, 0, 0};
    a.add(TokenTotals{10, 0, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(a.input, std::numeric_limits<std::int64_t>::max());
    TokenTotals b{std::numeric_limits<std::int64_t>::max(), 5, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(b.total(), std::numeric_limits<std::int64_t>::max());
}

// ---- the reader over real files ----

class Reader : public ::testing::Test
{
public:
    QString claude() const { return m_dir.path() + QStringLiteral("/.claude"); }
    QString codex() const { return m_dir.path() + QStringLiteral("/.codex"); }
    QString log(const QString &name) const { return claude() + QStringLiteral("/projects/-home-me-site/") + name; }
    void write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(mode));
        f.write(bytes);
    }
    void append(const QString &path, const QByteArray &bytes) { write(path, bytes, QIODevice::WriteOnly | QIODevice::Append); }
    std::int64_t outputs(const TokenUsage &usage)
    {
        std::int64_t sum = 0;
        for (const auto &e : usage.entries())
            sum += e.tokens.output;
        return sum;
    }
    TempFolder m_dir;
};

TEST_F(Reader, AGrownLogIsReadOnlyFromWhereItStopped)
{
    TokenUsage usage(claude(), codex());
    write(log(QStringLiteral("a.jsonl")), claudeLine("1", 10, 1) + "\n");
    usage.refresh();
    ASSERT_EQ(usage.entries().size(), 1);
    const auto first = usage.fileStates().value(log(QStringLiteral("a.jsonl")));
    append(log(QStringLiteral("a.jsonl")), claudeLine("2", 10, 2) + "\n");
    usage.refresh();
    const auto entries = usage.entries();
    ASSERT_EQ(entries.size(), 2);
    const auto after = usage.fileStates().value(log(QStringLiteral("a.jsonl")));
    EXPECT_EQ(after.id, first.id); // continued, not restarted
    EXPECT_EQ(outputs(usage), 3);
    // Nothing changed: nothing is opened and the file numbers stay.
    const auto next = usage.nextFileNumber();
    usage.refresh();
    EXPECT_EQ(usage.filesOpened(), 0);
    EXPECT_EQ(usage.nextFileNumber(), next);
    EXPECT_EQ(usage.entries().size(), 2);
}

TEST_F(Reader, ATornLastLineIsReadOnTheNextPass)
{
    TokenUsage usage(claude(), codex());
    const QByteArray line = claudeLine("1", 10, 4);
    write(log(QStringLiteral("a.jsonl")), line.left(40));
    usage.refresh();
    EXPECT_TRUE(usage.entries().isEmpty());
    EXPECT_EQ(usage.fileStates().value(log(QStringLiteral("a.jsonl"))).offset, 0);
    append(log(QStringLiteral("a.jsonl")), line.mid(40) + "\n" + claudeLine("2", 1, 1) + "\n");
    usage.refresh();
    EXPECT_EQ(usage.entries().size(), 2);
    EXPECT_EQ(outputs(usage), 5);
}

TEST_F(Reader, ACompleteUnterminatedLineCountsOnce)
{
    TokenUsage usage(claude(), codex());
    write(log(QStringLiteral("a.jsonl")), claudeLine("1", 10, 4));
    usage.refresh();
    ASSERT_EQ(usage.entries().size(), 1);
    append(log(QStringLiteral("a.jsonl")), "\n" + claudeLine("2", 1, 1) + "\n");
    usage.refresh();
    EXPECT_EQ(usage.entries().size(), 2);
    EXPECT_EQ(outputs(usage), 5);
}

TEST_F(Reader, ADuplicatedMessageCountsOnceWithItsLargestCounts)
{
    TokenUsage usage(claude(), codex());
    write(log(QStringLiteral("a.jsonl")), claudeLine("m", 10, 5) + "\n" + claudeLine("m", 10, 40) + "\n" + claudeLine("m", 10, 120) + "\n");
    write(log(QStringLiteral("b.jsonl")), claudeLine("m", 10, 120) + "\n");
    usage.refresh();
    auto entries = usage.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].tokens.output, 120);
    EXPECT_EQ(entries[0].tokens.messages, 1);
    EXPECT_EQ(entries[0].files.size(), 2);
    EXPECT_NEAR(entries[0].tokens.cost, TokenUsage::price(QStringLiteral("claude-sonnet-4-5"))->cost(entries[0].tokens), 1e-12);
    // Deleting one copy keeps the record under the other.
    QFile::remove(log(QStringLiteral("a.jsonl")));
    usage.refresh();
    entries = usage.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].files.size(), 1);
    QFile::remove(log(QStringLiteral("b.jsonl")));
    usage.refresh();
    EXPECT_TRUE(usage.entries().isEmpty());
}

TEST_F(Reader, TruncatedReplacedOrRewrittenLogsAreReadAgain)
{
    struct Case {
        const char *name;
        std::function<void(Reader &, const QString &)> change;
        std::int64_t output;
    };
    const Case cases[] = {
        {"truncated to a shorter length", [](Reader &r, const QString &p) { r.write(p, claudeLine("9", 1, 7) + "\n"); }, 7},
        {"replaced by a new file",
         [](Reader &r, const QString &p) {
             const QString other = p + QStringLiteral(".new");
             r.write(other, claudeLine("1", 10, 1) + "\n" + claudeLine("2", 10, 2) + "\n" + claudeLine("3", 1, 30) + "\n");
             QFile::remove(p);
             QFile::rename(other, p);
         },
         33},
        {"grown with other first bytes",
         [](Reader &r, const QString &p) { r.write(p, claudeLine("7", 10, 100) + "\n" + claudeLine("8", 10, 200) + "\n" + claudeLine("9", 1, 1) + "\n"); },
         301},
        {"rewritten in place at the same length",
         [](Reader &r, const QString &p) { r.write(p, claudeLine("3", 10, 3) + "\n" + claudeLine("4", 10, 9) + "\n"); }, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = log(QStringLiteral("%1.jsonl").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        TokenUsage usage(claude(), codex());
        write(path, claudeLine("1", 10, 1) + "\n" + claudeLine("2", 10, 2) + "\n");
        usage.refresh();
        ASSERT_EQ(outputs(usage), 3);
        const auto before = usage.fileStates().value(path).id;
        // A different modification time even on a coarse clock.
        QFile f(path);
        c.change(*this, path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime);
        f.close();
        usage.refresh();
        EXPECT_EQ(outputs(usage), c.output);
        EXPECT_NE(usage.fileStates().value(path).id, before);
        QFile::remove(path);
    }
}

TEST_F(Reader, ALineLongerThanTheBufferIsReadWhole)
{
    TokenUsage usage(claude(), codex());
    QByteArray big = claudeLine("big", 10, 11);
    big.insert(1, "\"pad\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\",");
    write(log(QStringLiteral("a.jsonl")), claudeLine("1", 1, 1) + "\n" + big + "\n" + claudeLine("2", 1, 1) + "\n");
    usage.refresh();
    EXPECT_EQ(usage.entries().size(), 3);
    EXPECT_EQ(outputs(usage), 13);
}

TEST_F(Reader, ALogWithoutLineFeedsIsPassedOverWithinItsLimit)
{
    // The limit holds memory: what lies past an over-long line is still read.
    TokenUsage::FileState state;
    state.tool = Tool::ClaudeCode;
    QList<TokenUsage::Entry> out;
    const QByteArray file = QByteArray(5 * 1024 * 1024, 'y') + "\"usage\":\n" + claudeLine("1", 2, 2) + "\n";
    const TokenUsage::ReadAt read = [&](std::int64_t at, std::span<char> into) -> qint64 {
        const qint64 n = std::min<qint64>(qint64(into.size()), file.size() - at);
        if (n <= 0)
            return 0;
        std::memcpy(into.data(), file.constData() + at, std::size_t(n));
        return n;
    };
    const auto end = TokenUsage::scanLines(read, 0, state, out, 2 * 1024 * 1024);
    EXPECT_EQ(out.size(), 1);
    EXPECT_EQ(end.resume, file.size());
    EXPECT_LE(end.largestBuffer, 2 * 1024 * 1024);
}

TEST_F(Reader, WhichFilesAreRead)
{
    write(claude() + QStringLiteral("/projects/p/a.jsonl"), claudeLine("1", 1, 1) + "\n");
    write(claude() + QStringLiteral("/projects/p/b.JSONL"), claudeLine("2", 1, 2) + "\n");
    write(claude() + QStringLiteral("/projects/p/s1/subagents/c.jsonl"), claudeLine("3", 1, 4) + "\n");
    write(claude() + QStringLiteral("/projects/p/s1/deeper/d.jsonl"), claudeLine("4", 1, 8) + "\n");
    write(claude() + QStringLiteral("/projects/stray.jsonl"), claudeLine("5", 1, 16) + "\n");
    const QByteArray codexLog = R"({"timestamp":"2025-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":5,"output_tokens":32,"total_tokens":37}}}})";
    write(codex() + QStringLiteral("/sessions/2025/03/01/rollout.jsonl"), codexLog + "\n");
    write(codex() + QStringLiteral("/archived_sessions/old.jsonl"), QByteArray(codexLog).replace("32", "64") + "\n");
    TokenUsage usage(claude(), codex());
    usage.refresh();
    EXPECT_EQ(outputs(usage), 1 + 4 + 32 + 64);
}

// A folder that is there but can't be listed this time (here a link that loops, ELOOP, which
// holds for root too) keeps what was read from it; a folder that is gone takes its figures away.
TEST_F(Reader, AFolderThatCantBeListedKeepsItsFigures)
{
    const QByteArray codexLog = R"({"timestamp":"2025-03-01T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":5,"output_tokens":32,"total_tokens":37}}}})";
    write(log(QStringLiteral("a.jsonl")), claudeLine("1", 10, 1) + "\n");
    write(claude() + QStringLiteral("/projects/other/b.jsonl"), claudeLine("2", 10, 2) + "\n");
    write(codex() + QStringLiteral("/sessions/2025/03/01/rollout.jsonl"), codexLog + "\n");
    TokenUsage usage(claude(), codex());
    usage.refresh();
    ASSERT_EQ(outputs(usage), 1 + 2 + 32);

    const auto unlistable = [](const QString &folder) {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QFile::link(folder, folder)); // opendir: ELOOP
    };
    unlistable(claude() + QStringLiteral("/projects/-home-me-site"));
    unlistable(codex() + QStringLiteral("/sessions"));
    QStringList unlisted;
    (void)TokenUsage::logFiles(claude(), codex(), &unlisted);
    EXPECT_EQ(unlisted.size(), 2) << unlisted.join(QLatin1Char(' ')).toStdString();
    usage.refresh();
    EXPECT_EQ(outputs(usage), 1 + 2 + 32);

    ASSERT_TRUE(QFile::remove(claude() + QStringLiteral("/projects/-home-me-site")));
    usage.refresh();
    EXPECT_EQ(outputs(usage), 2 + 32);
}

TEST_F(Reader, AFifoInALogFolderNeverHoldsTheRefresh)
{
    QDir().mkpath(QFileInfo(log(QStringLiteral("x"))).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(log(QStringLiteral("pipe.jsonl"))).constData(), 0600), 0);
    write(log(QStringLiteral("a.jsonl")), claudeLine("1", 1, 1) + "\n");
    TokenUsage usage(claude(), codex());
    usage.refresh();
    EXPECT_EQ(usage.entries().size(), 1);
}

// ---- summaries ----

TokenUsage::Entry record(double time, Tool tool, std::int64_t input, const QString &model = QStringLiteral("gpt-5"),
                         const QString &project = QStringLiteral("/w/p"))
{
    TokenUsage::Entry e;
    e.time = time;
    e.tool = tool;
    e.model = model;
    e.project = project;
    e.tokens.input = input;
    e.tokens.messages = 1;
    e.files.append(1);
    return e;
}

double utc(const char *text)
{
    return double(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0;
}

TEST(UsageSummary, FiveHourWindows)
{
    const auto pairs = [](std::initializer_list<const char *> times) {
        std::vector<std::pair<double, TokenTotals>> out;
        for (const char *t : times)
            out.emplace_back(utc(t), TokenTotals{1, 0, 0, 0, 0, 1, 0, 0});
        return out;
    };
    const auto w = TokenUsage::window(pairs({"2025-03-01T10:30:00Z", "2025-03-01T09:10:00Z", "2025-03-01T14:20:00Z"}), Tool::Codex,
                                      utc("2025-03-01T14:30:00Z"));
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->start, utc("2025-03-01T14:00:00Z"));
    EXPECT_EQ(w->resets, utc("2025-03-01T19:00:00Z"));
    EXPECT_EQ(w->tokens.input, 1);
    EXPECT_FALSE(TokenUsage::window(pairs({"2025-03-01T09:10:00Z", "2025-03-01T10:30:00Z"}), Tool::Codex, utc("2025-03-01T14:05:00Z")));
    // A record after now counts in no window.
    EXPECT_FALSE(TokenUsage::window(pairs({"2025-03-01T15:00:00Z"}), Tool::Codex, utc("2025-03-01T14:05:00Z")));
    // The window still open at 13:59 ends at 14:00 (09:00 + 5 hours).
    const auto open = TokenUsage::window(pairs({"2025-03-01T09:10:00Z", "2025-03-01T10:30:00Z"}), Tool::Codex, utc("2025-03-01T13:59:59Z"));
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->tokens.input, 2);
}

// The window as a plain walk over every record sorted by (time, position): what the summary's
// faster walk over the hours must give, cost sums included (their order changes the doubles).
std::optional<TokenUsage::Window> walkedWindow(const std::vector<std::pair<double, TokenTotals>> &pairs, Tool tool, double now)
{
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        order.emplace_back(pairs[i].first, i);
    std::sort(order.begin(), order.end());
    std::optional<double> start;
    TokenTotals sum;
    for (const auto &[time, at] : order) {
        if (time > now)
            continue;
        if (!start || time >= *start + 18'000) {
            start = std::floor(time / 3600.0) * 3600.0;
            sum = {};
        }
        sum.add(pairs[at].second);
    }
    if (start && now < *start + 18'000)
        return TokenUsage::Window{tool, *start, *start + 18'000, sum};
    return std::nullopt;
}

TEST(UsageSummary, WindowsMatchTheWalkInTimeOrder)
{
    const double now = utc("2025-03-12T12:34:56Z");
    struct Case {
        const char *name;
        // Seconds before now of each record, in stored order.
        std::function<std::vector<double>(std::mt19937_64 &)> times;
    };
    const auto spread = [](int count, double over) {
        return [count, over](std::mt19937_64 &random) {
            std::vector<double> out;
            std::uniform_real_distribution<double> at(-600, over);
            for (int i = 0; i < count; ++i)
                out.push_back(std::round(at(random)));
            return out;
        };
    };
    const std::vector<Case> cases{
        {"newest first, one a second", [](std::mt19937_64 &) {
             std::vector<double> out;
             for (int i = 0; i < 100'000; ++i)
                 out.push_back(double(i));
             return out;
         }},
        {"busy spells with pauses", [](std::mt19937_64 &random) {
             std::vector<double> out;
             double ago = 0;
             for (int i = 0; i < 20'000; ++i) {
                 ago += std::uniform_int_distribution<int>(0, 99)(random) < 2 ? 3600.0 * std::uniform_int_distribution<int>(1, 9)(random) : 7.0;
                 out.push_back(ago);
             }
             std::shuffle(out.begin(), out.end(), random);
             return out;
         }},
        {"equal times, some after now", spread(5'000, 30'000)},
        {"a week, shuffled", spread(50'000, 7 * 86'400)},
        {"one record from 1970", [](std::mt19937_64 &random) {
             std::vector<double> out = {utc("2025-03-12T12:34:56Z") - 1.0};
             for (int i = 0; i < 3'000; ++i)
                 out.push_back(std::round(std::uniform_real_distribution<double>(0, 40'000)(random)));
             return out;
         }},
        {"one record", [](std::mt19937_64 &) { return std::vector<double>{4'000}; }},
        {"none", [](std::mt19937_64 &) { return std::vector<double>{}; }},
    };
    std::mt19937_64 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (double until : {0.0, 1'800.0, 17'999.0, 18'000.0, 40'000.0}) {
            const double at = now + until;
            std::vector<std::pair<double, TokenTotals>> pairs;
            TokenUsage usage(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"), QTimeZone::utc());
            QList<TokenUsage::Entry> entries;
            for (const double ago : c.times(random)) {
                // Costs far apart in size: any other order of adding gives other doubles.
                const double cost = std::uniform_real_distribution<double>(0, 1)(random) * std::pow(10.0, std::uniform_int_distribution<int>(0, 12)(random));
                const TokenTotals tokens{1, 2, 0, 0, 3, 1, cost, 0};
                pairs.emplace_back(now - ago, tokens);
                TokenUsage::Entry e = record(now - ago, Tool::Codex, 1);
                e.tokens = tokens;
                entries.append(e);
            }
            const auto expected = walkedWindow(pairs, Tool::Codex, at);
            EXPECT_EQ(TokenUsage::window(pairs, Tool::Codex, at), expected) << "now + " << until;
            usage.addEntries(entries);
            const TokenUsage::Summary s = usage.summary(at);
            EXPECT_EQ(s.windows.isEmpty() ? std::nullopt : std::optional(s.windows.first()), expected) << "now + " << until;
        }
    }
}

TEST(UsageSummary, WeekDaysProjectsAndModels)
{
    const QTimeZone rome("Europe/Rome");
    TokenUsage usage(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"), rome);
    // 30 March 2025 has 23 hours in Rome.
    const double now = utc("2025-04-01T10:00:00Z");
    usage.addEntries({record(utc("2025-03-29T23:30:00Z"), Tool::ClaudeCode, 1, QStringLiteral("gpt-5"), QStringLiteral("/w/a")),
                      record(utc("2025-03-30T21:59:00Z"), Tool::Codex, 10, QStringLiteral("gpt-5"), QStringLiteral("/w/b")),
                      record(utc("2025-03-30T22:01:00Z"), Tool::Codex, 100, QStringLiteral("gpt-5"), QStringLiteral("")),
                      record(utc("2025-04-01T09:00:00Z"), Tool::ClaudeCode, 1000, QStringLiteral("claude-x"), QStringLiteral("/w/b")),
                      record(utc("2025-03-20T09:00:00Z"), Tool::ClaudeCode, 5000),
                      record(utc("2025-04-02T09:00:00Z"), Tool::ClaudeCode, 7000)});
    const auto s = usage.summary(now);
    ASSERT_EQ(s.week.size(), 7);
    EXPECT_EQ(s.today, s.week.last());
    for (qsizetype i = 0; i + 1 < s.week.size(); ++i) {
        const double hours = (s.week[i + 1].day - s.week[i].day) / 3600;
        EXPECT_TRUE(hours == 24 || hours == 23) << hours;
    }
    const QDate march30(2025, 3, 30);
    const auto dayOf = [&](QDate d) {
        for (const auto &day : s.week) {
            if (QDateTime::fromMSecsSinceEpoch(qint64(day.day * 1000), rome).date() == d)
                return day;
        }
        return TokenUsage::UsageDay{};
    };
    EXPECT_EQ(dayOf(march30).totals.input, 11);  // 00:30 and 23:59 Rome time
    EXPECT_EQ(dayOf(march30.addDays(1)).totals.input, 100);
    EXPECT_EQ(dayOf(march30).tools.value(Tool::Codex).input, 10);
    EXPECT_EQ(s.today.totals.input, 1000);
    EXPECT_EQ(s.weekTotals().input, 1111);
    ASSERT_EQ(s.projects.size(), 3);
    EXPECT_EQ(s.projects[0].path, QStringLiteral("/w/b"));
    EXPECT_EQ(s.projects[0].name, QStringLiteral("b"));
    EXPECT_EQ(s.projects[0].totals.input, 1010);
    EXPECT_EQ(s.projects[1].path, QString());
    EXPECT_EQ(s.projects[1].name, QString());
    // The same model text under two tools forms two groups.
    ASSERT_EQ(s.models.size(), 3);
    EXPECT_EQ(s.models[0].model, QStringLiteral("claude-x"));
    EXPECT_EQ(s.models[1].tool, Tool::Codex);
    EXPECT_EQ(s.models[1].totals.input, 110);
    EXPECT_EQ(s.models[2].tool, Tool::ClaudeCode);
    ASSERT_EQ(s.windows.size(), 1);
    EXPECT_EQ(s.windows[0].tool, Tool::ClaudeCode);
}

// The days are the computer's: a zone set while the app runs (a trip) moves them at once.
class UsageInZone : public InZone
{
protected:
    UsageInZone() : InZone("UTC") {}
};

TEST_F(UsageInZone, DaysFollowTheComputersZoneWhenItChanges)
{
    TokenUsage usage(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    usage.addEntries({record(utc("2025-03-01T20:00:00Z"), Tool::ClaudeCode, 5)});
    const double now = utc("2025-03-01T23:30:00Z");
    struct Case {
        const char *zone;
        const char *todayStarts;
        std::int64_t todayInput; // the record at 20:00 UTC
    };
    const Case cases[] = {{"UTC", "2025-03-01T00:00:00Z", 5},
                          {"Europe/Rome", "2025-03-01T23:00:00Z", 0}, // 00:30 on 2 March there: the record was yesterday
                          {"Asia/Tokyo", "2025-03-01T15:00:00Z", 5},
                          {"America/New_York", "2025-03-01T05:00:00Z", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        ::tzset();
        const TokenUsage::Summary s = usage.summary(now);
        EXPECT_EQ(s.today.day, utc(c.todayStarts));
        EXPECT_EQ(s.today.totals.input, c.todayInput);
        EXPECT_EQ(s.weekTotals().input, 5);
    }
}

TEST(UsageSummary, NoRecordsGiveSevenZeroDays)
{
    TokenUsage usage(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"), QTimeZone::utc());
    usage.refresh();
    const auto s = usage.summary(utc("2025-04-01T10:00:00Z"));
    ASSERT_EQ(s.week.size(), 7);
    EXPECT_EQ(s.today, s.week.last());
    EXPECT_EQ(s.today.day, utc("2025-04-01T00:00:00Z"));
    EXPECT_TRUE(s.projects.isEmpty());
    EXPECT_TRUE(s.models.isEmpty());
    EXPECT_TRUE(s.windows.isEmpty());
    EXPECT_EQ(s.weekTotals(), TokenTotals{});
}

} // namespace
} // namespace mivel::test
