// Streaming an answer into the chat: a 20 KB answer in 20-character deltas must be applied with
// constant work per delta (nothing re-reads the whole answer), so no delta stalls the main
// thread. Reports the time of one delta at several answer lengths, and the longest main-thread
// stall while a whole answer streams through Chat::send.

#include "benchmain.h"
#include "agent/chat/chat.h"
#include "agent/chatdoubles.h"
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "platform/signalwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace mivel;

namespace {

constexpr int kDelta = 20;
constexpr int kAnswer = 20 * 1024;

QString piece(int n)
{
    return QString(kDelta, QChar(u'a' + n % 26));
}

struct Environment {
    mivel::test::ChatDoubles doubles;
    UndoJournal journal{std::nullopt};
    Environment() { doubles.environment.testRun = true; }
    [[nodiscard]] ChatPorts ports() { return doubles.ports(false); }
};

// Applying one delta to a text block that already holds `state.range(0)` characters.
void BM_ApplyDelta(benchmark::State &state)
{
    Environment env;
    Chat chat(nullptr, env.journal, QString(), env.ports());
    auto turn = std::make_shared<Turn>(QStringLiteral("q"));
    chat.setTurns({turn});
    qsizetype seen = 0; // a view listening to every change, as QML does
    const EngineEvent first = EngineEvent::text(QString(int(state.range(0)), u'x') + QStringLiteral("x"));
    chat.apply(first, turn);
    QObject::connect(turn->items().last().textBlock(), &TextBlock::appended,
                     [&seen](const QString &piece) { seen += piece.size(); });
    const EngineEvent delta = EngineEvent::text(piece(1));
    for (auto _ : state) {
        chat.apply(delta, turn);
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyDelta)->Arg(0)->Arg(kAnswer)->Arg(10 * kAnswer)->Arg(100 * kAnswer);

// The longest time the consumer (the chat on the main thread) held one delta, from the engine's
// side: the gap between handing a delta over and being asked for the next.
struct StallLog {
    qint64 maxNs = 0;
    qint64 totalNs = 0;
    int deltas = 0;
};

EngineStream streamAnswer(std::shared_ptr<StallLog> log)
{
    QElapsedTimer clock;
    for (int n = 0; n < kAnswer / kDelta; ++n) {
        if (n % 32 == 0)
            co_await SignalWait::nextTurn(); // deltas arrive over many turns of the event loop
        EngineResult result = EngineEvent::text(piece(n));
        clock.start();
        co_yield result;
        const qint64 held = clock.nsecsElapsed();
        log->maxNs = std::max(log->maxNs, held);
        log->totalNs += held;
        ++log->deltas;
    }
    EngineResult done = EngineEvent::finished(QStringLiteral("bench"));
    co_yield done;
}

class StreamingEngine final : public Engine
{
public:
    explicit StreamingEngine(std::shared_ptr<StallLog> log)
        : m_log(std::move(log))
    {
    }
    QString id() const override { return QStringLiteral("bench"); }
    QString name() const override { return QStringLiteral("Bench"); }
    QList<EngineModel> models() const override { return {}; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override { return ready(); }
    EngineStream stream(EngineRequest, std::shared_ptr<RunHandle>) const override { return streamAnswer(m_log); }

private:
    static QCoro::Task<EngineHealth> ready() { co_return EngineHealth{true, {}, {}}; }
    std::shared_ptr<StallLog> m_log;
};

void BM_StreamWholeAnswer(benchmark::State &state)
{
    Environment env;
    qint64 worstNs = 0;
    double meanNs = 0;
    for (auto _ : state) {
        auto log = std::make_shared<StallLog>();
        Chat chat(std::make_shared<StreamingEngine>(log), env.journal, QString(), env.ports());
        qsizetype characters = 0;
        QObject::connect(&chat, &Chat::turnsChanged, [&chat, &characters] {
            Turn *turn = chat.turns().last().get();
            QObject::connect(turn, &Turn::itemsChanged, turn, [turn, &characters] {
                if (TextBlock *block = turn->items().last().textBlock())
                    QObject::connect(block, &TextBlock::appended, block,
                                     [&characters](const QString &p) { characters += p.size(); });
            });
        });
        chat.send(QStringLiteral("Write me a long answer"));
        while (chat.isRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QString &text = chat.turns().last()->items().first().textBlock()->text();
        if (text.size() != kAnswer || characters != kAnswer - kDelta)
            state.SkipWithError("the answer did not arrive whole");
        worstNs = std::max(worstNs, log->maxNs);
        meanNs = double(log->totalNs) / std::max(1, log->deltas);
    }
    state.counters["worst_delta_us"] = double(worstNs) / 1000.0;
    state.counters["mean_delta_us"] = meanNs / 1000.0;
    state.counters["deltas"] = kAnswer / kDelta;
}
BENCHMARK(BM_StreamWholeAnswer)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
