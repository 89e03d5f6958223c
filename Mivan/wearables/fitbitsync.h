#pragma once

// Fitbit into the health store: eight GETs at once for the window (steps, resting heart rate,
// sleep, HRV, blood oxygen, weight, the activity list, calories), mapped (fitbitmapping.h) and
// stored in one locked step. The values of each answer that came replace that kind's Fitbit
// values of the window (a day Fitbit no longer reports goes); a kind the sign-in didn't allow
// (403) or calories that failed keep what is stored. The first six failing fails the sync with
// nothing stored; the activity list is read as one page of 100.

#include "wearables/wearablesync.h"

namespace mivel::wearables {

class FitbitSync final : public WearableSync
{
    Q_OBJECT
public:
    static constexpr auto kLastSyncKey = "fitbit.lastSync";
    static constexpr int kMostDays = 30;
    static constexpr int kToolDays = 14;

    explicit FitbitSync(SyncSetup setup, QObject *parent = nullptr);

private:
    static QCoro::Task<Result> run(std::shared_ptr<Shared> shared, int days);
};

} // namespace mivel::wearables
