#pragma once

#include "platform/locationsource.h"

#include <QDBusConnection>

#include <chrono>

namespace mivel {

// GeoClue2 on the system bus (org.freedesktop.GeoClue2). One request starts the client, takes
// the first fix and stops it again. Authorization: no GeoClue on the bus is Restricted; the
// desktop's location switch off (AvailableAccuracyLevel 0), or a refused Start, is Denied;
// otherwise GeoClue's agent decides at Start, so the source counts as Authorized.
class GeoClueLocationSource final : public LocationSource
{
    Q_OBJECT
public:
    // `desktopId` names the app's desktop file, which GeoClue's agent shows and decides by.
    GeoClueLocationSource(QDBusConnection systemBus, QString desktopId, QObject *parent = nullptr);

    QCoro::Task<Authorization> authorization() override;
    void requestAuthorization() override;
    [[nodiscard]] std::optional<GeoFix> lastKnown() const override { return m_last; }
    void requestLocation() override;

    // GeoClue's accuracy levels; a kilometre or so is the neighbourhood level.
    static constexpr uint kNeighbourhoodAccuracy = 5;
    static constexpr std::chrono::milliseconds kCallTimeout{5000};
    // Start may wait for the agent to ask the user.
    static constexpr std::chrono::milliseconds kStartTimeout{30000};
    // A client that gives no fix by then is stopped, so nothing keeps locating in the background.
    static constexpr std::chrono::milliseconds kRequestLimit{30000};

private:
    QCoro::Task<void> runRequest();
    void finishFailed(const QString &reason);

    QDBusConnection m_bus;
    QString m_desktopId;
    std::optional<GeoFix> m_last;
    bool m_inFlight = false;
    bool m_refused = false;
};

} // namespace mivel
