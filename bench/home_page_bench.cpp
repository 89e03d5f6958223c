// The Home page's work per change of the device list: the home model (rooms, summary, the
// metered list) and the page's whole rebuild (every room's tile and every device's row) over
// 10, 100 and 1,000 devices in rooms of ten.

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homenow.h"
#include "home/homesection.h"
#include "home/homestore.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace mivel;

namespace {

const char *const kKinds[] = {"light", "plug", "thermostat", "tv", "sensor", "lock", "fan", "blinds"};

QList<HomeDevice> devices(int n)
{
    QList<HomeDevice> list;
    for (int i = 0; i < n; ++i) {
        HomeDevice d{QStringLiteral("local:d%1:0").arg(i), QStringLiteral("Device %1").arg(i), QStringLiteral("Room %1").arg(i / 10),
                     QString::fromLatin1(kKinds[i % 8]), QStringLiteral("local")};
        d.state = HomeState{};
        d.state->on = i % 3 != 0;
        d.state->level = 0.4;
        d.state->power = i % 5 == 0 ? 12.5 : 0;
        d.state->targetTemp = 21;
        list.append(d);
    }
    return list;
}

void ModelPerChange(benchmark::State &state)
{
    const QList<HomeDevice> list = devices(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(HomeNow::rooms(list));
        benchmark::DoNotOptimize(HomeNow::summary(list));
        benchmark::DoNotOptimize(HomeNow::metered(list));
    }
}
BENCHMARK(ModelPerChange)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

class Silent : public HomeBackend
{
public:
    QString id() const override { return QStringLiteral("local"); }
    QCoro::Task<QList<HomeDevice>> devices() override { co_return QList<HomeDevice>{}; }
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice, HomeChange) override { co_return HomeDone{}; }
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice) override { co_return {}; }
};

void PageRebuildPerChange(benchmark::State &state)
{
    QTemporaryDir folder;
    SettingsStore settings(folder.path(), QStringLiteral("bench"));
    settings.setValue(QStringLiteral("home.enabled"), true);
    HomeStore store(folder.filePath(QStringLiteral("home-devices.json")));
    store.merge(devices(int(state.range(0))));
    Silent backend;
    HomeHub hub(store, settings, {&backend}, HomeHub::Shortcuts{folder.filePath(QStringLiteral("s"))});
    HomeSection::Services services;
    services.hub = &hub;
    services.settings = &settings;
    for (auto _ : state) {
        // The page's own rebuild is what a change of the hub's list costs it.
        HomeSection section(services);
        benchmark::DoNotOptimize(section.roomList().size());
    }
}
BENCHMARK(PageRebuildPerChange)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
