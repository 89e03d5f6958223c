// Memory search over a synthetic year of screen memory, and how long the main thread is held
// up while the store prunes and forgets.
//
//   MIVEL_BENCH_ROWS, MIVEL_BENCH_DB  the year searched (see memoryyear.h)
//   MIVEL_BENCH_WITHOUT_SPANS  search without the hour runs (periods tested row by row), the
//                      statements as they were before them, for comparison
//   MIVEL_BENCH_TRACE  print every statement the store runs with the time it took (with
//                      MIVEL_BENCH_VERBOSE, each query's time follows its statements)
//
// Each search shape runs twice: over the whole year, and restricted to one day of it (a
// different day per query, from yesterday back to a year ago). The one-day searches run again
// on two copies of the year: one where a session of every day was indexed again weeks later
// (rows with the newest rowids in old hours), and one from before the hour runs were kept,
// which gets them when it is opened (the time that takes is printed).
//
// Targets (the program exits 1 above them): every shape's p95 within 25 ms, a misspelt word's
// within 100 ms; none while MIVEL_BENCH_WITHOUT_SPANS measures the old statements.
#include "benchmain.h"
#include "memoryyear.h"

#include "app/sqlite.h"
#include "memory/memorydatabase.h"
#include "memory/memorysearch.h"
#include "memory/memorystore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace mivel;
using mivel::bench::corpus;
using mivel::bench::kNow;

namespace {

// With MIVEL_BENCH_TRACE, the statements of `db` are printed as they finish, with their times.
void traceStatements(MemoryDatabase &db)
{
    if (!qEnvironmentVariableIsSet("MIVEL_BENCH_TRACE"))
        return;
    sqlite3_trace_v2(
        db.connection().handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void *, void *statement, void *nanoseconds) {
            // FTS5's own statements on its tables are left out.
            const char *text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (!text || std::strstr(text, "'main'."))
                return 0;
            char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
            QByteArray line = QByteArray(sql ? sql : text).simplified();
            sqlite3_free(sql);
            std::fprintf(stderr, "  %8.3f ms  %.240s\n", double(*static_cast<sqlite3_int64 *>(nanoseconds)) / 1.0e6,
                         line.constData());
            return 0;
        },
        nullptr);
}

// The store as the app has it when the user searches: opened, and with the copy of the index
// vocabulary that it loads in the background after opening (its terms, then the rows of the
// prefixes that are dear to count).
MemoryStore &store()
{
    static MemoryStore s(corpus().path);
    static const bool opened = [] {
        QElapsedTimer clock;
        clock.start();
        if (!s.opened().result().has_value())
            return false;
        while (!s.run([](MemoryDatabase &db) { return db.vocabulary().prefixesMeasured(); }).result())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::fprintf(stderr, "store opened and vocabulary (%zu terms) loaded in %lld ms\n",
                     s.run([](MemoryDatabase &db) { return db.vocabulary().size(); }).result(),
                     qint64(clock.elapsed()));
        s.run([](MemoryDatabase &db) { traceStatements(db); }).waitForFinished();
        return true;
    }();
    if (!opened)
        std::exit(1);
    return s;
}

// The year's file as it is after `change`, copied into a folder of its own.
QString copyOfTheYear(const char *name, const std::function<void(MemoryDatabase &)> &change)
{
    static QTemporaryDir dir;
    {
        MemoryDatabase checkpoint;
        (void)checkpoint.open(corpus().path);
        (void)checkpoint.connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const QString copy = dir.filePath(QLatin1String(name) + QStringLiteral(".sqlite"));
    QFile::remove(copy);
    if (!QFile::copy(corpus().path, copy)) {
        std::fprintf(stderr, "can't copy the year to %s\n", qPrintable(copy));
        std::exit(1);
    }
    MemoryDatabase db;
    if (!db.open(copy)) {
        std::fprintf(stderr, "can't open %s\n", qPrintable(copy));
        std::exit(1);
    }
    db.migrate();
    change(db);
    (void)db.connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return copy;
}

// A store opened on `path` with its vocabulary loaded; how long opening took is printed.
std::unique_ptr<MemoryStore> openedStore(const QString &path, const char *what)
{
    QElapsedTimer clock;
    clock.start();
    auto s = std::make_unique<MemoryStore>(path);
    if (!s->opened().result().has_value())
        std::exit(1);
    const qint64 opened = clock.elapsed();
    while (!s->run([](MemoryDatabase &db) { return db.vocabulary().prefixesMeasured(); }).result())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::fprintf(stderr, "%s: opened in %lld ms, vocabulary loaded after %lld ms\n", what, opened,
                 qint64(clock.elapsed()));
    s->run([](MemoryDatabase &db) { traceStatements(db); }).waitForFinished();
    return s;
}

// A session of every day of the year indexed again (a document found for it) weeks after it
// began: its new index row has one of the newest rowids and an hour of long ago.
MemoryStore &widenedStore()
{
    static const std::unique_ptr<MemoryStore> s = [] {
        const QString path = copyOfTheYear("widened", [](MemoryDatabase &db) {
            auto transaction = SqliteTransaction::begin(db.connection());
            for (int day = 1; day <= 364; ++day) {
                const QDateTime noon(kNow.date().addDays(-day), QTime(12, 0), Qt::UTC);
                const qint64 id = db.connection()
                                      .scalar(QStringLiteral("SELECT id FROM sessions WHERE start >= ? ORDER BY start "
                                                             "LIMIT 1"),
                                              {memorySeconds(noon)})
                                      .value_or(0);
                if (!db.updateSession(id, QStringLiteral("/home/u/Documents/report-%1.odt").arg(day), std::nullopt)) {
                    std::fprintf(stderr, "indexing a session again failed\n");
                    std::exit(1);
                }
            }
            if (!transaction || !transaction->commit())
                std::exit(1);
        });
        return openedStore(path, "the year with a session of every day indexed again later");
    }();
    return *s;
}

// The year as a version before the hour runs left it: one span per hour (dropped when the file
// is opened) or none.
MemoryStore &withoutRunsStore()
{
    static const std::unique_ptr<MemoryStore> s = [] {
        const QString path = copyOfTheYear("without-runs", [](MemoryDatabase &db) {
            if (!db.connection().exec(QStringLiteral("DELETE FROM index_runs; PRAGMA user_version = 1;"))) {
                std::fprintf(stderr, "dropping the runs failed\n");
                std::exit(1);
            }
        });
        return openedStore(path, "the year without hour runs");
    }();
    return *s;
}

// The period a query is restricted to: none, or one whole day.
struct Period {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
};

// One day of the year per query, spread over the whole year (the newest days and the oldest).
Period oneDay(size_t query)
{
    const QDateTime day = kNow.addDays(-1 - qint64((query * 37) % 364));
    const QDateTime start(day.date(), QTime(0, 0), Qt::UTC);
    return {start, start.addSecs(86399)};
}

// With MIVEL_BENCH_VERIFY set, every query is also run on the index alone (no vocabulary copy)
// and the two answers must be the same hits in the same order.
void verify(const QString &text, const Period &period = {})
{
    const bool same = store()
                          .run([text, period](MemoryDatabase &db) {
                              const SearchQuery query = SearchQuery::parse(text);
                              const MemoryFilter filter{period.from, period.to, std::nullopt, std::nullopt};
                              const QDateTime now = QDateTime::currentDateTimeUtc();
                              const QList<MemoryHit> plain = MemorySearch(db.connection()).run(query, filter, 6, now);
                              const QList<MemoryHit> fast =
                                  MemorySearch(db.connection(), &db.vocabulary()).run(query, filter, 6, now);
                              return plain == fast;
                          })
                          .result();
    if (!same) {
        std::fprintf(stderr, "DIFFERENT HITS for %s\n", qPrintable(text));
        std::exit(2);
    }
}

// More of the same check, over words of every frequency, short final words, misspellings and
// pairs.
void verifyBroadly()
{
    const std::vector<QString> &words = corpus().words;
    std::mt19937 random(11);
    int checked = 0;
    for (int rank = 0; rank < 40000; rank += 97 + int(random() % 50)) {
        QString word = words[size_t(rank)];
        verify(word);
        verify(word.left(3)); // a short final word: also a prefix
        verify(word.left(4) + QStringLiteral(" ") + words[size_t(random() % 2000)]);
        if (word.size() > 4) {
            std::swap(word[1], word[2]);
            verify(word);
            verify(word.left(word.size() - 1) + QStringLiteral("x"));
        }
        checked += 5;
    }
    std::fprintf(stderr, "%d more queries gave the same hits with and without the vocabulary copy\n", checked);
}

void verifyOnce()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsSet("MIVEL_BENCH_VERIFY"))
            verifyBroadly();
        return true;
    }();
    (void)done;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1);
    return values[index];
}

constexpr double kTargetP95Ms = 25;
constexpr double kMisspeltTargetP95Ms = 100;

// Runs `queries` through the store's queue as the search tool does and reports p50 and p95
// (against `targetMs`); with `dated`, each query is restricted to one day.
void measure(benchmark::State &state, const std::vector<std::vector<QString>> &queries, bool dated = false,
             MemoryStore *on = nullptr, double targetMs = kTargetP95Ms)
{
    MemoryStore &s = on ? *on : store();
    verifyOnce();
    std::vector<double> millis;
    const bool withoutSpans = qEnvironmentVariableIsSet("MIVEL_BENCH_WITHOUT_SPANS");
    for (auto _ : state) {
        for (size_t q = 0; q < queries.size(); ++q) {
            const std::vector<QString> &phrasings = queries[q];
            const Period period = dated ? oneDay(q) : Period{};
            const auto begin = std::chrono::steady_clock::now();
            size_t hits = 0;
            if (withoutSpans) {
                for (const QString &text : phrasings) {
                    // The statements as they ran before the hour spans: the same queue, the same
                    // vocabulary copy, periods tested row by row, one phrasing after another.
                    hits += s.run([text, period](MemoryDatabase &db) {
                                 const SearchQuery query = SearchQuery::parse(text);
                                 const MemoryFilter filter{period.from, period.to, std::nullopt, std::nullopt};
                                 return size_t(MemorySearch(db.connection(), &db.vocabulary(), {}, TimeSpans::Unused)
                                                   .run(query, filter, 6, QDateTime::currentDateTimeUtc())
                                                   .size());
                             })
                                .result();
                }
            } else {
                // Every phrasing in one request, as the search tool asks for them.
                const auto found = s.searchAll(QStringList(phrasings.begin(), phrasings.end()), period.from,
                                               period.to, std::nullopt, 6)
                                       .result();
                if (!found) {
                    std::fprintf(stderr, "search failed: %s\n", qPrintable(found.error().message));
                    std::exit(1);
                }
                for (const QList<MemoryHit> &each : *found)
                    hits += size_t(each.size());
            }
            if (qEnvironmentVariableIsSet("MIVEL_BENCH_VERIFY"))
                for (const QString &text : phrasings)
                    verify(text, period);
            const auto end = std::chrono::steady_clock::now();
            millis.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
            if (qEnvironmentVariableIsSet("MIVEL_BENCH_VERBOSE"))
                std::fprintf(stderr, "%8.2f ms  %s\n", millis.back(), qPrintable(phrasings.front()));
            benchmark::DoNotOptimize(hits);
        }
    }
    state.counters["p50_ms"] = percentile(millis, 0.50);
    state.counters["p95_ms"] = percentile(millis, 0.95);
    state.counters["queries"] = double(millis.size());
    if (!withoutSpans)
        mivel::bench::setTarget(state, "p95_ms", targetMs);
}

std::vector<std::vector<QString>> singleWords(int firstRank, int count, int step)
{
    std::vector<std::vector<QString>> list;
    for (int i = 0; i < count; ++i)
        list.push_back({corpus().words[size_t(firstRank + i * step)]});
    return list;
}

void BM_SearchCommonWord(benchmark::State &state)
{
    // Ranks 300 to 2000: a few thousand matching rows, under the count cap.
    measure(state, singleWords(300, 40, 40));
}

void BM_SearchCommonWordOneDay(benchmark::State &state)
{
    measure(state, singleWords(300, 40, 40), true);
}

void BM_SearchCappedWord(benchmark::State &state)
{
    // The most common words: more than 6000 matches.
    measure(state, singleWords(0, 40, 1));
}

void BM_SearchCappedWordOneDay(benchmark::State &state)
{
    // The commonest words of the year, each restricted to one day.
    measure(state, singleWords(0, 40, 1), true);
}

std::vector<std::vector<QString>> twoWords()
{
    std::vector<std::vector<QString>> list;
    for (int i = 0; i < 40; ++i)
        list.push_back({corpus().words[size_t(100 + i)] + QLatin1Char(' ') + corpus().words[size_t(1000 + i * 7)]});
    return list;
}

std::vector<std::vector<QString>> misspeltWords()
{
    std::vector<std::vector<QString>> list;
    for (int i = 0; i < 40; ++i) {
        QString word = corpus().words[size_t(500 + i * 50)];
        std::swap(word[2], word[3]); // "kalomi" -> "kaolmi"
        list.push_back({word});
    }
    return list;
}

std::vector<std::vector<QString>> fivePhrasings()
{
    std::vector<std::vector<QString>> list;
    for (int i = 0; i < 20; ++i) {
        std::vector<QString> phrasings;
        for (int k = 0; k < 5; ++k)
            phrasings.push_back(corpus().words[size_t(200 + i * 30 + k * 3)] + QLatin1Char(' ')
                                + corpus().words[size_t(3000 + i * 11 + k)]);
        list.push_back(phrasings);
    }
    return list;
}

// A word still being typed: the first three letters of a common word, which also match as a
// prefix of every word they begin.
std::vector<std::vector<QString>> shortPrefixes()
{
    std::vector<std::vector<QString>> list;
    QSet<QString> seen;
    for (size_t rank = 0; list.size() < 40; ++rank) {
        const QString prefix = corpus().words[rank].left(3);
        if (!seen.contains(prefix)) {
            seen.insert(prefix);
            list.push_back({prefix});
        }
    }
    return list;
}

// Common words joined with a hyphen: a phrase, found where the two follow each other.
std::vector<std::vector<QString>> phrases()
{
    std::vector<std::vector<QString>> list;
    for (size_t i = 0; i < 40; ++i)
        list.push_back({corpus().words[i] + QLatin1Char('-') + corpus().words[i + 7]});
    return list;
}

void BM_SearchPhrase(benchmark::State &state)
{
    measure(state, phrases());
}

void BM_SearchPhraseOneDay(benchmark::State &state)
{
    measure(state, phrases(), true);
}

void BM_SearchShortPrefix(benchmark::State &state)
{
    measure(state, shortPrefixes());
}

void BM_SearchShortPrefixOneDay(benchmark::State &state)
{
    measure(state, shortPrefixes(), true);
}

void BM_SearchShortPrefixOneDayWidened(benchmark::State &state)
{
    measure(state, shortPrefixes(), true, &widenedStore());
}

void BM_SearchShortPrefixOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, shortPrefixes(), true, &withoutRunsStore());
}

void BM_SearchTwoWords(benchmark::State &state)
{
    measure(state, twoWords());
}

void BM_SearchTwoWordsOneDay(benchmark::State &state)
{
    measure(state, twoWords(), true);
}

void BM_SearchMisspeltWord(benchmark::State &state)
{
    measure(state, misspeltWords(), false, nullptr, kMisspeltTargetP95Ms);
}

void BM_SearchMisspeltWordOneDay(benchmark::State &state)
{
    measure(state, misspeltWords(), true, nullptr, kMisspeltTargetP95Ms);
}

void BM_SearchFivePhrasings(benchmark::State &state)
{
    measure(state, fivePhrasings());
}

void BM_SearchFivePhrasingsOneDay(benchmark::State &state)
{
    measure(state, fivePhrasings(), true);
}

void BM_SearchCommonWordOneDayWidened(benchmark::State &state)
{
    measure(state, singleWords(300, 40, 40), true, &widenedStore());
}

void BM_SearchCappedWordOneDayWidened(benchmark::State &state)
{
    measure(state, singleWords(0, 40, 1), true, &widenedStore());
}

void BM_SearchTwoWordsOneDayWidened(benchmark::State &state)
{
    measure(state, twoWords(), true, &widenedStore());
}

void BM_SearchMisspeltWordOneDayWidened(benchmark::State &state)
{
    measure(state, misspeltWords(), true, &widenedStore(), kMisspeltTargetP95Ms);
}

void BM_SearchFivePhrasingsOneDayWidened(benchmark::State &state)
{
    measure(state, fivePhrasings(), true, &widenedStore());
}

void BM_SearchCommonWordOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, singleWords(300, 40, 40), true, &withoutRunsStore());
}

void BM_SearchCappedWordOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, singleWords(0, 40, 1), true, &withoutRunsStore());
}

void BM_SearchTwoWordsOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, twoWords(), true, &withoutRunsStore());
}

void BM_SearchMisspeltWordOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, misspeltWords(), true, &withoutRunsStore(), kMisspeltTargetP95Ms);
}

void BM_SearchFivePhrasingsOneDayWithoutRuns(benchmark::State &state)
{
    measure(state, fivePhrasings(), true, &withoutRunsStore());
}

// What the calling thread's schedstat says: nanoseconds on a processor and nanoseconds runnable
// but waiting for one; -1 each where the kernel doesn't say.
struct ThreadTimes {
    qint64 running = -1;
    qint64 waiting = -1;
};

ThreadTimes threadTimes(int fd)
{
    char buffer[128];
    const ssize_t n = fd >= 0 ? ::pread(fd, buffer, sizeof buffer - 1, 0) : -1;
    if (n <= 0)
        return {};
    buffer[n] = '\0';
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (std::sscanf(buffer, "%llu %llu", &running, &waiting) != 2)
        return {};
    return {qint64(running), qint64(waiting)};
}

// The longest gap between ticks of a 1 ms main-thread timer while `start` runs on the store and
// is awaited through the event loop, as the app awaits it. The longest gap is also split into the
// time the main thread ran, the time it sat runnable waiting for a processor (other processes on
// a busy machine) and the rest, when it was blocked (a lock, a page fault); only running and
// blocked are a stall of this program's making.
template<class Start>
void measureStall(benchmark::State &state, Start start)
{
    const int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("memory.sqlite"));
        {
            MemoryDatabase checkpoint;
            (void)checkpoint.open(corpus().path);
            (void)checkpoint.connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QFile::copy(corpus().path, copy);
        MemoryStore s(copy);
        (void)s.opened().result();
        // Opening loads the search vocabulary in the background; let it finish, as it has long
        // before the user forgets something.
        while (!s.run([](MemoryDatabase &db) { return db.vocabulary().prefixesMeasured(); }).result())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        ThreadTimes lastTimes = threadTimes(schedstat);
        qint64 longest = 0;
        ThreadTimes longestTimes{0, 0};
        qint64 longestOwn = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 nowNs = clock.nsecsElapsed();
            const ThreadTimes times = threadTimes(schedstat);
            const qint64 gap = nowNs - last;
            const bool known = times.waiting >= 0 && lastTimes.waiting >= 0;
            const ThreadTimes spent{known ? times.running - lastTimes.running : 0,
                                    known ? times.waiting - lastTimes.waiting : 0};
            if (gap > longest) {
                longest = gap;
                longestTimes = spent;
            }
            longestOwn = std::max(longestOwn, gap - spent.waiting);
            last = nowNs;
            lastTimes = times;
        });
        timer.start();
        const auto callStart = clock.nsecsElapsed();
        auto future = start(s);
        const auto callTime = clock.nsecsElapsed() - callStart;
        QEventLoop loop;
        QFutureWatcher<std::decay_t<decltype(future.result())>> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        last = clock.nsecsElapsed();
        lastTimes = threadTimes(schedstat);
        loop.exec();
        timer.stop();
        state.counters["call_ms"] = double(callTime) / 1.0e6;
        state.counters["longest_main_thread_gap_ms"] = double(longest) / 1.0e6;
        state.counters["of_it_running_ms"] = double(longestTimes.running) / 1.0e6;
        state.counters["of_it_waiting_for_cpu_ms"] = double(longestTimes.waiting) / 1.0e6;
        state.counters["longest_gap_not_waiting_for_cpu_ms"] = double(longestOwn) / 1.0e6;
        state.counters["work_ms"] = double(clock.nsecsElapsed()) / 1.0e6;
    }
    if (schedstat >= 0)
        ::close(schedstat);
}

void BM_StallPruneAMonth(benchmark::State &state)
{
    measureStall(state, [](MemoryStore &s) { return s.prune(kNow.addDays(-335)); });
}

void BM_StallForgetTheLastHour(benchmark::State &state)
{
    measureStall(state, [](MemoryStore &s) { return s.deleteSince(kNow.addSecs(-3600)); });
}

void BM_StallForgetEverything(benchmark::State &state)
{
    measureStall(state, [](MemoryStore &s) { return s.deleteAll(); });
}

} // namespace

BENCHMARK(BM_SearchCommonWord)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCappedWord)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMisspeltWord)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFivePhrasings)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchShortPrefix)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPhrase)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommonWordOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCappedWordOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMisspeltWordOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFivePhrasingsOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchShortPrefixOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPhraseOneDay)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommonWordOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCappedWordOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMisspeltWordOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFivePhrasingsOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchShortPrefixOneDayWidened)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommonWordOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCappedWordOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMisspeltWordOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFivePhrasingsOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchShortPrefixOneDayWithoutRuns)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StallPruneAMonth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StallForgetTheLastHour)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StallForgetEverything)->Iterations(1)->Unit(benchmark::kMillisecond);
