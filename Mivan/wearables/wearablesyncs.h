#pragma once

// The wearables as the health area holds them: the WHOOP and Fitbit syncs over the area's
// store, the pull of the latest health from every connected source, the two sync tools and the
// first sync after a connect (30 days). Made by the area on the main thread; `shutDown` stops
// the syncs' requests and waits for a store change under way.
//
//   WearableSyncs syncs(parts);
//   catalogue.addTools([&] { return syncs.tools(); });
//   area.useFirstSync([&](QString key) { return syncs.firstSync(key); });

#include "agent/tools/mivantool.h"
#include "wearables/latesthealth.h"
#include "wearables/serviceget.h"

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace mivel {
class SettingsStore;
namespace health {
class HealthStore;
}
} // namespace mivel

namespace mivel::wearables {

class FitbitSync;
class WhoopSync;

// One service as its sign-in gives it.
struct WearableService {
    QUrl api;              // the API's origin (the sign-in's hosts)
    AccessTokenCall token; // an access token, refreshed by its expiry
    std::function<QCoro::Task<std::expected<QString, QString>>(QString rejected)> renewedToken;
    std::function<bool()> isOn; // connected (tokens held) and not refused
};

struct WearableParts {
    QNetworkAccessManager *network = nullptr;
    // The area's one store, opened at the first sync (the syncs never outlive the area).
    std::function<health::HealthStore &()> store;
    SettingsStore *settings = nullptr;
    SyncLog log; // the health sync log
    WearableService whoop;
    WearableService fitbit;
    // Further sources of the latest health (the paired phone, once the phone link is in).
    std::function<QList<LatestHealth::Source>()> otherSources;
    // After every pull of the latest health (the dashboard and health views reload).
    std::function<void()> pulled;
};

class WearableSyncs
{
public:
    static constexpr int kFirstSyncDays = 30;
    static constexpr auto kWhoopAttemptKey = "whoop.lastAttempt";
    static constexpr auto kFitbitAttemptKey = "fitbit.lastAttempt";

    explicit WearableSyncs(WearableParts parts);
    ~WearableSyncs();
    WearableSyncs(const WearableSyncs &) = delete;
    WearableSyncs &operator=(const WearableSyncs &) = delete;

    [[nodiscard]] WhoopSync &whoop() { return *m_whoop; }
    [[nodiscard]] FitbitSync &fitbit() { return *m_fitbit; }
    [[nodiscard]] LatestHealth &latest() { return *m_latest; }
    // True while a sync runs (the area is busy then).
    [[nodiscard]] bool busy() const;

    // "sync_whoop" and "sync_fitbit".
    [[nodiscard]] QList<ToolPtr> tools();
    // The hourly sync of each connected service (the area's refresh): three days, or 90 for WHOOP
    // until one such sync stored them ("whoop.readVersion" below 2), 30 for Fitbit until 30 days
    // were stored once, by it or by the first sync ("fitbit.readVersion" below 2). Failures are
    // in the log.
    [[nodiscard]] QCoro::Task<void> backgroundSync();
    static constexpr auto kWhoopReadVersionKey = "whoop.readVersion";
    static constexpr int kWhoopReadVersion = 2;
    static constexpr auto kFitbitReadVersionKey = "fitbit.readVersion";
    static constexpr int kFitbitReadVersion = 2;
    static constexpr int kBackgroundDays = 3;

    // The first sync after a connect: 30 days of `key`'s service ("whoop", "fitbit"); how many
    // values and workouts it stored.
    [[nodiscard]] QCoro::Task<std::expected<int, QString>> firstSync(QString key);

    // Stops the syncs and waits for a store change under way; nothing syncs afterwards.
    void shutDown();

private:
    WearableParts m_parts;
    std::unique_ptr<WhoopSync> m_whoop;
    std::unique_ptr<FitbitSync> m_fitbit;
    std::unique_ptr<LatestHealth> m_latest;
};

} // namespace mivel::wearables
