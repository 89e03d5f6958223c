// A 90-day WHOOP sync against the loopback stand-in (tests/wearables/fake_wearables.py): the four
// collections paged 25 records at a time, mapped and stored in one locked step into a health
// store on disk. Target: under 5 s for the whole sync. Each round starts from an empty store.
#include "benchmain.h"

#include "wearables/whoopsync.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace mivel;
using namespace mivel::wearables;

namespace {

constexpr double kSyncTargetSeconds = 5.0;

QCoro::Task<std::expected<QString, QString>> token()
{
    co_return QStringLiteral("bench-token");
}

void BM_WhoopSyncNinetyDays(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        QFile scenario(dir.filePath(QStringLiteral("scenario.json")));
        scenario.open(QIODevice::WriteOnly);
        scenario.write(QJsonDocument(QJsonObject{
                                         {QStringLiteral("tokens"), QJsonArray{QStringLiteral("bench-token")}},
                                         {QStringLiteral("generate"),
                                          QJsonObject{{QStringLiteral("days"), 90},
                                                      {QStringLiteral("end"), QStringLiteral("2026-03-06T07:00:00Z")}}}})
                           .toJson());
    }
    const QString portFile = dir.filePath(QStringLiteral("port"));
    QProcess fake;
    fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fake.start(QStringLiteral("python3"), {QStringLiteral(MIVEL_FAKE_WEARABLES), portFile, dir.filePath(QStringLiteral("scenario.json")),
                                           dir.filePath(QStringLiteral("requests.jsonl"))});
    for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
        QThread::msleep(25);
    QFile port(portFile);
    if (!port.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the WHOOP stand-in didn't start");
        return;
    }
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(port.readAll().trimmed().toInt()));
    QNetworkAccessManager network;
    std::vector<double> seconds;
    int values = 0;
    int round = 0;
    for (auto _ : state) {
        auto store = std::make_shared<health::HealthStore>(dir.filePath(QStringLiteral("health-%1.json").arg(++round)));
        SyncSetup setup;
        setup.link.label = QStringLiteral("WHOOP");
        setup.link.network = &network;
        setup.link.base = base;
        setup.link.token = [] { return token(); };
        setup.store = store;
        setup.now = [] { return QDateTime::fromString(QStringLiteral("2026-03-06T12:00:00Z"), Qt::ISODate); };
        WhoopSync sync(setup);
        const auto begin = std::chrono::steady_clock::now();
        const auto result = QCoro::waitFor(sync.sync(90));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!result) {
            state.SkipWithError(qPrintable(result.error()));
            break;
        }
        values = *result;
    }
    fake.kill();
    fake.waitForFinished(5000);
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["sync_s"] = seconds[seconds.size() / 2];
    state.counters["sync_max_s"] = seconds.back();
    state.counters["values"] = values;
    bench::setTarget(state, "sync_s", kSyncTargetSeconds);
}
BENCHMARK(BM_WhoopSyncNinetyDays)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
