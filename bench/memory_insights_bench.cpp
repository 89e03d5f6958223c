// The time report and the projects tool over 100,000 recorded sessions: one whole tool run each
// (the sessions read from the database, keyed, summed, the card and the answer made), with the
// project keys' folder cache warm, as it is after the first run in a process. The work runs on
// the memory store's thread, so the times are wall-clock times.
//
//   MIVEL_BENCH_SESSIONS   sessions to generate (default 100000)
#include "agent/tools/toolcontext.h"
#include "app/sqlite.h"
#include "app/undojournal.h"
#include "memory/insights/projects.h"
#include "memory/insights/timereport.h"
#include "memory/memorydatabase.h"
#include "memory/memorystore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace mivel;

namespace {

// Wednesday 18 June 2025, 18:00 in Rome: every session lies within this month and the last 90 days.
const QTimeZone kZone("Europe/Rome");
const QDateTime kNow(QDate(2025, 6, 18), QTime(18, 0), kZone);

class QuietContext final : public ToolContext
{
public:
    QCoro::Task<void> show(Card) override { co_return; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("benchmark"); }

private:
    UndoJournal m_journal{std::nullopt};
};

struct Memory {
    QTemporaryDir dir;
    QString home;
    std::unique_ptr<MemoryStore> store;
    std::unique_ptr<ProjectKey> keys;
    qint64 sessions = 0;
};

// Sessions of the last 17 days: documents in 300 folders (a third of them git repositories,
// the rest under container folders or nowhere), pages of 40 sites, editor windows and plain apps.
Memory &memory()
{
    static Memory m = [] {
        Memory made;
        made.home = made.dir.path() + QStringLiteral("/home");
        const qint64 count = qEnvironmentVariableIsSet("MIVEL_BENCH_SESSIONS")
                                 ? qEnvironmentVariable("MIVEL_BENCH_SESSIONS").toLongLong()
                                 : 100000;
        QStringList folders;
        for (int i = 0; i < 300; ++i) {
            const QString base = i % 3 == 0 ? QStringLiteral("/Developer/repo%1").arg(i)
                                 : i % 3 == 1 ? QStringLiteral("/Documents/topic%1/notes").arg(i)
                                              : QStringLiteral("/Downloads/batch%1").arg(i);
            QDir().mkpath(made.home + base);
            if (i % 3 == 0)
                QDir().mkpath(made.home + base + QStringLiteral("/.git"));
            folders << made.home + base;
        }
        made.store = std::make_unique<MemoryStore>(made.dir.path() + QStringLiteral("/memory.sqlite"));
        made.store->opened().waitForFinished();
        made.keys = std::make_unique<ProjectKey>(made.home);
        QFuture<qint64> written = made.store->run([count, folders](MemoryDatabase &db) -> qint64 {
            std::mt19937 random(11);
            SqliteDatabase &sql = db.connection();
            auto transaction = SqliteTransaction::begin(sql);
            auto insert = sql.prepare(QStringLiteral(
                "INSERT INTO sessions (app, bundle, title, document, url, start, end) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            if (!transaction || !insert)
                return 0;
            double start = double(kNow.toSecsSinceEpoch()) - 17 * 86400.0;
            for (qint64 i = 0; i < count; ++i) {
                const double length = 2 + double(random() % 1200);
                std::optional<QString> document;
                std::optional<QString> url;
                std::optional<QString> title;
                QString app;
                QString bundle;
                switch (random() % 4) {
                case 0:
                    app = QStringLiteral("Code");
                    bundle = QStringLiteral("code");
                    document = folders[int(random() % folders.size())] + QStringLiteral("/file%1.txt").arg(random() % 20);
                    break;
                case 1:
                    app = QStringLiteral("Firefox");
                    bundle = QStringLiteral("firefox");
                    url = QStringLiteral("https://www.site%1.example/page/%2").arg(random() % 40).arg(random() % 500);
                    break;
                case 2:
                    app = QStringLiteral("Code");
                    bundle = QStringLiteral("code");
                    title = QStringLiteral("main.c - project%1 - Visual Studio Code").arg(random() % 30);
                    break;
                default:
                    app = QStringLiteral("App%1").arg(random() % 50);
                    bundle = QStringLiteral("org.example.app%1").arg(random() % 50);
                    break;
                }
                insert->reset();
                (void)insert->bind({app, bundle, sqliteValue(title), sqliteValue(document), sqliteValue(url), start,
                                    start + length});
                (void)insert->run();
                start += 14.0; // sessions overlap a little: about 100,000 over 17 days
            }
            (void)transaction->commit();
            return count;
        });
        written.waitForFinished();
        made.sessions = written.result();
        return made;
    }();
    return m;
}

LocalClock clock()
{
    LocalClock c;
    c.now = [] { return kNow; };
    c.zone = kZone;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return c;
}

void runTool(benchmark::State &state, const MivanTool &tool, const ToolArguments &arguments)
{
    QuietContext context;
    // One run first: the folder cache is filled once per process.
    (void)QCoro::waitFor(tool.run(arguments, context));
    qsizetype answer = 0;
    for (auto _ : state) {
        const auto reply = QCoro::waitFor(tool.run(arguments, context));
        answer = reply ? reply->text.size() : -1;
        benchmark::DoNotOptimize(answer);
    }
    state.counters["sessions"] = double(memory().sessions);
    state.counters["answer_chars"] = double(answer);
}

void BM_TimeReportThisMonthByProject(benchmark::State &state)
{
    Memory &m = memory();
    TimeReport tool(*m.store, clock(), *m.keys);
    runTool(state, tool, {{QStringLiteral("period"), QStringLiteral("this_month")}, {QStringLiteral("by"), QStringLiteral("project")}});
}
BENCHMARK(BM_TimeReportThisMonthByProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_TimeReportThisMonthByApp(benchmark::State &state)
{
    Memory &m = memory();
    TimeReport tool(*m.store, clock(), *m.keys);
    runTool(state, tool, {{QStringLiteral("period"), QStringLiteral("this_month")}});
}
BENCHMARK(BM_TimeReportThisMonthByApp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_Projects90Days(benchmark::State &state)
{
    Memory &m = memory();
    Projects tool(*m.store, clock(), *m.keys);
    runTool(state, tool, {{QStringLiteral("days"), 90}});
}
BENCHMARK(BM_Projects90Days)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
