#include "wearables/wearablesyncs.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"
#include "wearables/fitbitsync.h"
#include "wearables/wearabletools.h"
#include "wearables/whoopsync.h"

#include <QDateTime>

namespace mivel::wearables {

namespace {

QCoro::Task<std::expected<int, QString>> syncDays(QPointer<WearableSync> sync, int days)
{
    if (!sync)
        co_return std::unexpected(QStringLiteral("The sync isn't available."));
    QCoro::Task<WearableSync::Result> syncing = sync->sync(days);
    co_return co_await std::move(syncing);
}

SyncSetup setupOf(const WearableParts &parts, const WearableService &service, const char *label, const char *lastSyncKey)
{
    SyncSetup s;
    s.link.label = QString::fromLatin1(label);
    s.link.network = parts.network;
    s.link.base = service.api;
    s.link.token = service.token;
    s.link.renewedToken = service.renewedToken;
    s.link.log = parts.log;
    // The store belongs to the area, which shuts the syncs down before it goes: held, not owned.
    std::function<health::HealthStore &()> store = parts.store;
    s.openStore = [store]() -> std::shared_ptr<health::HealthStore> {
        if (!store)
            return nullptr;
        return std::shared_ptr<health::HealthStore>(std::shared_ptr<health::HealthStore>(), &store());
    };
    s.settings = parts.settings;
    s.lastSyncKey = QString::fromLatin1(lastSyncKey);
    return s;
}

} // namespace

WearableSyncs::WearableSyncs(WearableParts parts)
    : m_parts(std::move(parts))
    , m_whoop(std::make_unique<WhoopSync>(setupOf(m_parts, m_parts.whoop, "WHOOP", WhoopSync::kLastSyncKey)))
    , m_fitbit(std::make_unique<FitbitSync>(setupOf(m_parts, m_parts.fitbit, "Fitbit", FitbitSync::kLastSyncKey)))
    , m_latest(std::make_unique<LatestHealth>())
{
    SettingsStore *settings = m_parts.settings;
    const auto attempted = [settings](const char *key) {
        return [settings, key] {
            if (settings)
                settings->setValue(QString::fromLatin1(key), QDateTime::currentDateTimeUtc());
        };
    };
    m_latest->setSources([this, attempted] {
        QList<LatestHealth::Source> sources;
        sources << LatestHealth::wearable(*m_whoop, m_parts.whoop.isOn, attempted(kWhoopAttemptKey));
        sources << LatestHealth::wearable(*m_fitbit, m_parts.fitbit.isOn, attempted(kFitbitAttemptKey));
        if (m_parts.otherSources)
            sources << m_parts.otherSources();
        return sources;
    });
    m_latest->setDone([this] {
        if (m_parts.pulled)
            m_parts.pulled();
    });
}

WearableSyncs::~WearableSyncs()
{
    shutDown();
}

bool WearableSyncs::busy() const
{
    return (m_whoop && m_whoop->running()) || (m_fitbit && m_fitbit->running());
}

QList<ToolPtr> WearableSyncs::tools()
{
    if (!m_whoop || !m_fitbit)
        return {};
    return wearableTools(*m_whoop, *m_fitbit);
}

QCoro::Task<void> WearableSyncs::backgroundSync()
{
    // Copied into the frame: the area may shut the syncs down while they run.
    SettingsStore *settings = m_parts.settings;
    const std::function<bool()> whoopOn = m_parts.whoop.isOn;
    const std::function<bool()> fitbitOn = m_parts.fitbit.isOn;
    QPointer<WearableSync> whoop(m_whoop.get());
    QPointer<WearableSync> fitbit(m_fitbit.get());
    const auto attempt = [settings](const char *key) {
        if (settings)
            settings->setValue(QString::fromLatin1(key), QDateTime::currentDateTimeUtc());
    };
    if (whoop && whoopOn && whoopOn()) {
        const bool full = settings && settings->doubleValue(QString::fromLatin1(kWhoopReadVersionKey)) < kWhoopReadVersion;
        attempt(kWhoopAttemptKey);
        QCoro::Task<std::expected<int, QString>> syncing = syncDays(whoop, full ? WhoopSync::kMostDays : kBackgroundDays);
        const std::expected<int, QString> synced = co_await std::move(syncing);
        if (synced && full && settings)
            settings->setValue(QString::fromLatin1(kWhoopReadVersionKey), kWhoopReadVersion);
    }
    if (fitbit && fitbitOn && fitbitOn()) {
        // A first sync that failed leaves the month to read here.
        const bool full = settings && settings->doubleValue(QString::fromLatin1(kFitbitReadVersionKey)) < kFitbitReadVersion;
        attempt(kFitbitAttemptKey);
        QCoro::Task<std::expected<int, QString>> syncing = syncDays(fitbit, full ? FitbitSync::kMostDays : kBackgroundDays);
        const std::expected<int, QString> synced = co_await std::move(syncing);
        if (synced && full && settings)
            settings->setValue(QString::fromLatin1(kFitbitReadVersionKey), kFitbitReadVersion);
    }
}

QCoro::Task<std::expected<int, QString>> WearableSyncs::firstSync(QString key)
{
    QPointer<WearableSync> sync;
    if (key == QLatin1String("whoop"))
        sync = m_whoop.get();
    else if (key == QLatin1String("fitbit"))
        sync = m_fitbit.get();
    SettingsStore *settings = m_parts.settings;
    QCoro::Task<std::expected<int, QString>> syncing = syncDays(sync, kFirstSyncDays);
    std::expected<int, QString> synced = co_await std::move(syncing);
    // Fitbit's whole history is these 30 days: read, the hourly sync needs only the last three.
    if (synced && settings && key == QLatin1String("fitbit") && kFirstSyncDays >= FitbitSync::kMostDays)
        settings->setValue(QString::fromLatin1(kFitbitReadVersionKey), kFitbitReadVersion);
    co_return synced;
}

void WearableSyncs::shutDown()
{
    // The pull's sources are the syncs: it goes first, then each sync stops and waits.
    m_latest.reset();
    m_whoop.reset();
    m_fitbit.reset();
}

} // namespace mivel::wearables
