// The notice queue with a long memory: a post and a delivery of one notice (told, so the 10,000
// told keys are read and written back) over a real settings store on disk, and a night's
// delivery that holds 30 notices. Each delivery runs on the main thread.
#include "app/settingsstore.h"
#include "proactive/notices.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

void fill(SettingsStore &settings, const QDateTime &now, int told)
{
    QVariantMap keys;
    for (int i = 0; i < told; ++i)
        keys.insert(QStringLiteral("bill:%1:2026-03").arg(i), double(now.toSecsSinceEpoch() - i * 600));
    settings.setValue(QLatin1String(Notices::kToldKey), keys);
}

void BM_PostAndDeliverWithToldKeys(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0));
    fill(settings, now, int(state.range(0)));
    int sent = 0;
    Notices queue(settings, [&sent](const Notice &, Notices::Shown shown) {
        ++sent;
        shown(true);
    });
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settings.remove(QLatin1String(Notices::kInfoKey));
        state.ResumeTiming();
        Notice n;
        n.key = QStringLiteral("info:%1").arg(++i);
        n.kind = Notice::Kind::Info;
        n.title = QStringLiteral("A parcel arrives today");
        if (queue.post(n, now))
            queue.deliver(now);
    }
    if (sent != i)
        state.SkipWithError("not every notice was sent");
}
BENCHMARK(BM_PostAndDeliverWithToldKeys)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NightDeliveryHoldingThirty(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    const QDateTime night(QDate(2026, 3, 10), QTime(23, 0));
    fill(settings, night, 10000);
    Notices queue(settings, [](const Notice &, Notices::Shown shown) { shown(true); });
    for (int i = 0; i < 30; ++i) {
        Notice n;
        n.key = QStringLiteral("held:%1").arg(i);
        n.title = QStringLiteral("Held");
        queue.post(n, night);
    }
    queue.deliver(night);
    for (auto _ : state)
        queue.deliver(night);
}
BENCHMARK(BM_NightDeliveryHoldingThirty)->Unit(benchmark::kMillisecond);

} // namespace
