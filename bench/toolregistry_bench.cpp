// The tool registry's own cost per call: a trivial tool run through ToolRegistry::run against
// the same tool awaited directly, one call at a time and 32 calls in flight at once, with the
// context's undo journal holding its full 100 entries. The difference is the registry's
// overhead (look-up, confirmation step, journal snapshots, undo-window bookkeeping).
#include "agent/tools/toolregistry.h"
#include "app/undojournal.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <benchmark/benchmark.h>

#include <vector>

using namespace mivel;

namespace {

// Opened once all calls of a batch are in flight.
class Gate : public QObject
{
    Q_OBJECT
public:
    bool open = false;
    void release()
    {
        open = true;
        Q_EMIT released();
    }
Q_SIGNALS:
    void released();
};

class TrivialTool final : public MivanTool
{
public:
    explicit TrivialTool(QString name = QStringLiteral("echo"))
        : MivanTool({std::move(name), QStringLiteral("Answers at once."), Risk::Safe, true})
    {
    }
    Gate *gate = nullptr; // when set and closed, the run waits for it
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        if (gate && !gate->open)
            co_await qCoro(gate, &Gate::released);
        co_return ToolReply{QStringLiteral("ok"), false};
    }
};

class Context final : public ToolContext
{
public:
    Context()
        : m_journal(std::nullopt)
    {
        for (int i = 0; i < int(UndoJournal::kMaxEntries); ++i)
            m_journal.recordSettings(QStringLiteral("Change %1").arg(i), {{QStringLiteral("volume"), QStringLiteral("40")}});
    }
    QCoro::Task<void> show(Card) override { co_return; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return true; }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("bench"); }

private:
    UndoJournal m_journal;
};

struct Setup {
    std::shared_ptr<TrivialTool> tool = std::make_shared<TrivialTool>();
    std::shared_ptr<Context> context = std::make_shared<Context>();
    ToolRegistry registry;
    Setup()
        : registry(makeBase(tool), ToolRegistry::Connection::Connected,
                   {[] { return QList<ToolPtr>{}; },
                    [](const QString &, const ToolArguments &) { return std::optional<QString>(); }, nullptr})
    {
    }
    static QList<ToolPtr> makeBase(const std::shared_ptr<TrivialTool> &tool)
    {
        // The trivial tool sits last of a full-size list.
        QList<ToolPtr> base;
        for (int i = 0; i < 135; ++i)
            base << std::make_shared<TrivialTool>(QStringLiteral("tool_%1").arg(i));
        base << tool;
        return base;
    }
};

QCoro::Task<void> oneAtATimeThroughRegistry(Setup &setup, benchmark::State &state)
{
    for (auto _ : state) {
        ToolReply reply = co_await setup.registry.run(QStringLiteral("echo"), {}, setup.context);
        benchmark::DoNotOptimize(reply);
    }
}

QCoro::Task<void> oneAtATimeDirect(Setup &setup, benchmark::State &state)
{
    for (auto _ : state) {
        auto reply = co_await setup.tool->run({}, *setup.context);
        benchmark::DoNotOptimize(reply);
    }
}

// Starts `count` calls with `start`, all waiting at the gate, then lets them finish.
template<class Start>
QCoro::Task<void> batch(Gate &gate, int count, Start start)
{
    std::vector<decltype(start())> calls;
    calls.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        calls.push_back(start());
    gate.release();
    for (auto &call : calls) {
        auto reply = co_await call;
        benchmark::DoNotOptimize(reply);
    }
}

template<class Start>
void runBatches(benchmark::State &state, Setup &setup, Start start)
{
    for (auto _ : state) {
        Gate gate;
        setup.tool->gate = &gate;
        QCoro::waitFor(batch(gate, 32, start));
        setup.tool->gate = nullptr;
    }
}

void BM_RunThroughRegistry(benchmark::State &state)
{
    Setup setup;
    QCoro::waitFor(oneAtATimeThroughRegistry(setup, state));
}
BENCHMARK(BM_RunThroughRegistry)->Unit(benchmark::kMicrosecond);

void BM_RunToolDirectly(benchmark::State &state)
{
    Setup setup;
    QCoro::waitFor(oneAtATimeDirect(setup, state));
}
BENCHMARK(BM_RunToolDirectly)->Unit(benchmark::kMicrosecond);

// 32 calls in flight at once on one journal; time per batch of 32.
void BM_32ConcurrentThroughRegistry(benchmark::State &state)
{
    Setup setup;
    runBatches(state, setup, [&setup] { return setup.registry.run(QStringLiteral("echo"), {}, setup.context); });
}
BENCHMARK(BM_32ConcurrentThroughRegistry)->Unit(benchmark::kMicrosecond);

void BM_32ConcurrentDirect(benchmark::State &state)
{
    Setup setup;
    runBatches(state, setup, [&setup] { return setup.tool->run({}, *setup.context); });
}
BENCHMARK(BM_32ConcurrentDirect)->Unit(benchmark::kMicrosecond);

} // namespace


#include "toolregistry_bench.moc"
