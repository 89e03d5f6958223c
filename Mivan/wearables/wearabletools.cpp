#include "wearables/wearabletools.h"

#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "wearables/fitbitsync.h"
#include "wearables/whoopsync.h"

#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThread>

namespace mivel::wearables {

namespace {

QCoro::Task<void> syncInto(QPointer<WearableSync> sync, int days, std::shared_ptr<QPromise<WearableSync::Result>> promise)
{
    WearableSync::Result result = std::unexpected(QStringLiteral("The sync isn't available."));
    if (sync) {
        QCoro::Task<WearableSync::Result> syncing = sync->sync(days);
        result = co_await std::move(syncing);
    }
    promise->addResult(result);
    promise->finish();
}

QCoro::Task<WearableSync::Result> syncOnItsThread(QPointer<WearableSync> sync, int days)
{
    if (!sync)
        co_return std::unexpected(QStringLiteral("The sync isn't available."));
    if (QThread::currentThread() == sync->thread()) {
        QCoro::Task<WearableSync::Result> syncing = sync->sync(days);
        co_return co_await std::move(syncing);
    }
    auto promise = std::make_shared<QPromise<WearableSync::Result>>();
    QFuture<WearableSync::Result> answer = promise->future();
    promise->start();
    QMetaObject::invokeMethod(sync.data(), [sync, days, promise] { syncInto(sync, days, promise); }, Qt::QueuedConnection);
    co_await answer;
    if (answer.resultCount() == 0)
        co_return std::unexpected(QStringLiteral("The sync isn't available."));
    co_return answer.result();
}

} // namespace

WearableSyncTool::WearableSyncTool(ToolTraits traits, WearableSync &sync, int defaultDays, int mostDays)
    : MivanTool(std::move(traits))
    , m_sync(&sync)
    , m_defaultDays(defaultDays)
    , m_mostDays(mostDays)
{
}

QJsonObject WearableSyncTool::schema() const
{
    return objectSchema(QJsonObject{{QStringLiteral("days"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}}});
}

int WearableSyncTool::daysOf(const ToolArguments &arguments) const
{
    const std::optional<qint64> days = wholeNumberArg(QStringLiteral("days"), arguments, 1, m_mostDays);
    return days ? int(*days) : m_defaultDays;
}

QCoro::Task<std::expected<ToolReply, ToolError>> WearableSyncTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)context;
    const int days = daysOf(arguments);
    QCoro::Task<WearableSync::Result> syncing = syncOnItsThread(m_sync, days);
    const WearableSync::Result result = co_await std::move(syncing);
    if (!result)
        co_return std::unexpected(ToolError{result.error()});
    co_return jsonReply(QJsonObject{{QStringLiteral("values"), *result}});
}

ToolPtr syncWhoopTool(WearableSync &whoop)
{
    return std::make_shared<WearableSyncTool>(
        listedTraits(WearableSyncTool::kWhoopName,
                 u"Fetch the latest WHOOP recovery, HRV, resting heart rate, sleep, strain and workouts."),
        whoop, WhoopSync::kToolDays, WhoopSync::kMostDays);
}

ToolPtr syncFitbitTool(WearableSync &fitbit)
{
    return std::make_shared<WearableSyncTool>(
        listedTraits(WearableSyncTool::kFitbitName,
                 u"Fetch the latest Fitbit steps, resting heart rate, HRV, sleep, blood oxygen and weight."),
        fitbit, FitbitSync::kToolDays, FitbitSync::kMostDays);
}

QList<ToolPtr> wearableTools(WearableSync &whoop, WearableSync &fitbit)
{
    return {syncWhoopTool(whoop), syncFitbitTool(fitbit)};
}

} // namespace mivel::wearables
