#pragma once

// Live parcel tracking: a bounded pass over the orders on the way asks the carriers' public
// tracking endpoints (carriertracking.h) how each parcel is doing and moves the stored order
// on. At most 12 parcels a pass, one after another; a parcel out for delivery or due today at
// most every 45 minutes, any other every 3 hours; when each was last asked is kept in
// "tracking-checked.json" (order key to seconds since 1970, entries 60 days old dropped). The
// user's AI may put a carrier's event line into plain English; it sets a status only for the
// carriers whose answers carry none (Poste Italiane and SDA), so a carrier's own word is never
// overruled by text from outside. One pass at a time: a call while a pass runs returns 0 at once.

#include "app/privatestore.h"
#include "paperwork/carriertracking.h"
#include "paperwork/order.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

class ParcelTracking
{
public:
    using Checks = std::map<QString, double>;
    // The classifier: the "tracking" readings of these texts ("status", "english"), by text.
    using Classify = std::function<QCoro::Task<std::map<QString, std::map<QString, QString>>>(QStringList texts)>;

    struct Services {
        Orders *orders = nullptr;
        CarrierTransport *transport = nullptr;
        const SettingsStore *settings = nullptr;
        std::function<QString()> homeAddress;
        // Consent is yes and AI reading isn't paused.
        std::function<bool()> classifierAllowed;
        Classify classify;
        // A parcel newly delivered (main thread): the order as it was asked and the update.
        std::function<void(const Order &order, const LiveTracking::Update &update, const QDateTime &now)> delivered;
        // Orders moved on (main thread).
        std::function<void()> changed;
        // The pass's summary line (counts only).
        std::function<void(const QString &line)> log;
    };

    static constexpr int kMostPerPass = 12;
    static constexpr qint64 kSoonGap = 2700;    // 45 minutes
    static constexpr qint64 kUsualGap = 10'800; // 3 hours
    static constexpr qint64 kKeepChecks = 5'184'000; // 60 days

    // `checksFile`: "tracking-checked.json" in the data folder (none: in memory).
    ParcelTracking(Services services, std::optional<QString> checksFile);

    // One pass; how many orders moved on to a later status.
    QCoro::Task<int> refresh(QDateTime now);
    [[nodiscard]] bool running() const { return *m_running; }

    [[nodiscard]] Checks checks() const { return m_checks.value(); }

    [[nodiscard]] static bool isDue(const Order &order, const QDateTime &now, const Checks &checks,
                                    const std::optional<QString> &postcode);
    // Brings one order up to date; `moved` is set when its status moved forward.
    static void apply(Order &order, const LiveTracking::Update &update, bool &moved, const QDateTime &now);
    // Live tracking's switch ("life.liveTracking", on unless a Boolean false is stored).
    [[nodiscard]] static bool isOn(const SettingsStore &settings);

private:
    Services m_services;
    PrivateStore<Checks> m_checks;
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false);
};

} // namespace mivel
