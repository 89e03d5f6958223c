// The text classifier's instant paths: the key of a text (folding), a cached lookup in a full
// cache of 5000 answers (hit and miss), opening that cache from its file, and one batch of 40
// new answers stored at the cap (the oldest dropped, the whole file written again).

#include "mail/understanding/textsense.h"

#include "agent/engines/backgroundaiturns.h"
#include "app/settingsstore.h"
#include "mail/understanding/understandingstatus.h"
#include "privatehome.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

using namespace mivel;

namespace {

const QStringList &sampleTexts()
{
    static const QStringList texts{
        QStringLiteral("ESSELUNGA MILANO VIA WASHINGTON 0042"), QStringLiteral("Café Déjà Vu — Brera"),
        QStringLiteral("PAYPAL *SPOTIFYAB 35314369001"),        QStringLiteral("McDonald’s Stazione Centrale"),
        QStringLiteral("Straßenbahn Ticket München"),           QStringLiteral("Weekly sync (Zoom)"),
    };
    return texts;
}

// Writes a cache of `count` shop answers and returns its path.
QString writeFullCache(int count)
{
    const QString folder = bench::usePrivateHome("textsense") + QStringLiteral("/data");
    const QString path = folder + QStringLiteral("/text-readings.json");
    TextSense::Cache cache;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        cache.emplace(TextSense::key(TextSense::Kind::Shop, QStringLiteral("Shop name number %1 Via Roma").arg(i)),
                      TextSense::Answer{{{QStringLiteral("name"), QStringLiteral("Shop %1").arg(i)}}, base.addSecs(i)});
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(*json::encode(cache));
    return path;
}

struct Rig {
    QString home = bench::usePrivateHome("textsense");
    QString path = writeFullCache(TextSense::kMaxAnswers);
    SettingsStore settings{home + QStringLiteral("/config"), QStringLiteral("textsense-bench")};
    BackgroundAITurns turns;
    std::unique_ptr<TextSense> sense;
};

QCoro::Task<std::optional<QString>> allNamed([[maybe_unused]] QString prompt)
{
    QString answer = QStringLiteral("{");
    for (int i = 1; i <= TextSense::kBatchSize; ++i)
        answer += QStringLiteral("\"%1\":\"Shop\",").arg(i);
    answer.chop(1);
    co_return answer + QLatin1Char('}');
}

} // namespace

static void BM_Key(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &text = sampleTexts().at(i++ % sampleTexts().size());
        benchmark::DoNotOptimize(TextSense::key(TextSense::Kind::Merchant, text));
    }
}
BENCHMARK(BM_Key);

static void BM_CachedInFullCache(benchmark::State &state)
{
    Rig rig;
    rig.sense = std::make_unique<TextSense>(rig.settings, rig.turns, rig.path);
    const bool hit = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        const QString text = hit ? QStringLiteral("SHOP NAME NUMBER %1 VIA ROMA").arg(i++ % 5000)
                                 : QStringLiteral("Nowhere to be found %1").arg(i++);
        benchmark::DoNotOptimize(rig.sense->cached(TextSense::Kind::Shop, text));
    }
    state.SetLabel(hit ? "hit" : "miss");
}
BENCHMARK(BM_CachedInFullCache)->Arg(1)->Arg(0);

static void BM_OpenFullCache(benchmark::State &state)
{
    Rig rig;
    for (auto _ : state) {
        auto sense = std::make_unique<TextSense>(rig.settings, rig.turns, rig.path);
        benchmark::DoNotOptimize(sense->count());
    }
    state.counters["bytes"] = double(QFile(rig.path).size());
}
BENCHMARK(BM_OpenFullCache)->Unit(benchmark::kMillisecond);

static void BM_StoreBatchAtCap(benchmark::State &state)
{
    Rig rig;
    rig.settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), QStringLiteral("yes"));
    rig.sense = std::make_unique<TextSense>(rig.settings, rig.turns, rig.path,
                                            [](QString prompt, std::shared_ptr<RunHandle>) { return allNamed(std::move(prompt)); });
    int round = 0;
    for (auto _ : state) {
        QStringList texts;
        for (int i = 0; i < TextSense::kBatchSize; ++i)
            texts.append(QStringLiteral("New shop %1 of round %2").arg(i).arg(round));
        ++round;
        const auto result = QCoro::waitFor(rig.sense->read(TextSense::Kind::Shop, texts));
        if (result.size() != std::size_t(TextSense::kBatchSize))
            state.SkipWithError("the batch was not stored");
    }
    state.counters["cached"] = double(rig.sense->count());
}
BENCHMARK(BM_StoreBatchAtCap)->Unit(benchmark::kMillisecond);
