#pragma once

// WHOOP into the health store: the four collections (recoveries, sleeps, cycles, workouts) read
// page by page at the same time, mapped (whoopmapping.h), and stored in one locked step that
// replaces the cycle values of the window, merges the rest and the workouts and marks the day
// WHOOP still has open, so a second sync of the same days adds nothing.
//
// Pages: 25 records each, followed by "next_token" until 500 records or 20 pages. A failed
// recovery, sleep or cycle collection fails the sync with nothing stored; a failed workout
// collection is logged and the sync goes on without workouts.

#include "wearables/wearablesync.h"

#include <QJsonObject>

namespace mivel::wearables {

namespace whoop {
inline constexpr auto kRecoveryPath = "/developer/v2/recovery";
inline constexpr auto kSleepPath = "/developer/v2/activity/sleep";
inline constexpr auto kCyclePath = "/developer/v2/cycle";
inline constexpr auto kWorkoutPath = "/developer/v2/activity/workout";
inline constexpr int kPageSize = 25;
inline constexpr int kEnoughRecords = 500;
inline constexpr int kMostPages = 20;

// The records of one collection from `since` on, in the order WHOOP sent them.
[[nodiscard]] QCoro::Task<std::expected<QList<QJsonObject>, QString>>
pages(ServiceLink link, QString path, QDateTime since, std::shared_ptr<RunHandle> stop);
} // namespace whoop

class WhoopSync final : public WearableSync
{
    Q_OBJECT
public:
    static constexpr auto kLastSyncKey = "whoop.lastSync";
    // The most days the sync tool reads, and its default.
    static constexpr int kMostDays = 90;
    static constexpr int kToolDays = 14;

    explicit WhoopSync(SyncSetup setup, QObject *parent = nullptr);

private:
    static QCoro::Task<Result> run(std::shared_ptr<Shared> shared, int days);
};

} // namespace mivel::wearables
