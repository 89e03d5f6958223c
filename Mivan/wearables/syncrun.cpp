#include "wearables/syncrun.h"

namespace mivel::wearables {

std::optional<QString> requestsEnded(const std::shared_ptr<WearableSync::Shared> &shared,
                                     const std::shared_ptr<RunHandle> &stop, const std::optional<QString> &failure)
{
    if (stop->isCancelled()) {
        shared->stop = RunHandle::inPlace();
        if (shared->gone)
            shared->stop->cancel();
    }
    if (shared->gone)
        return QStringLiteral("The %1 sync was stopped.").arg(shared->setup.link.label);
    return failure;
}

QCoro::Task<WearableSync::Result> storeRead(std::shared_ptr<WearableSync::Shared> shared,
                                            std::function<health::Merged(health::HealthEdit &)> edit, int days,
                                            qsizetype values, qsizetype workouts)
{
    const ServiceLink link = shared->setup.link;
    QCoro::Task<std::expected<health::Merged, QString>> storing = WearableSync::storeChange(shared, std::move(edit));
    const std::expected<health::Merged, QString> stored = co_await std::move(storing);
    if (!stored)
        co_return std::unexpected(QStringLiteral("Mivel couldn't save the %1 data: %2").arg(link.label, stored.error()));
    if (link.log)
        link.log(link.label + QStringLiteral(" synced %1 days: %2 values, %3 workouts").arg(days).arg(values).arg(workouts));
    const int count = int(values + workouts);
    WearableSync::finished(shared, count);
    co_return count;
}

} // namespace mivel::wearables
