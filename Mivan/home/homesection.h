#pragma once

// The dashboard's Home page as a model for its views: the page's state (Home on or off, the
// last scan, the picked room, the device waiting for the lock confirmation, what everything-off
// switched off, the one problem line), what it shows worked out once per change of the hub's
// devices (rooms, tiles, each device's line and controls, the subtitle), and its actions. Every
// change goes through the hub and the page shows what came of it: the device's error in its
// own words, or what the device did instead of what was asked. Lives on the main thread;
// waiting work runs in coroutines that suspend while the hub, the scan or a program works, so
// the page never blocks.

#include "home/homedevice.h"
#include "home/homenow.h"
#include "home/scan/found.h"
#include "home/views/modesrow.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {

class FoundCardModel;
class HomeConnectSheet;
class HomeHub;
class HomeRoomEditor;
class SettingsStore;
class WifiInfo;

class HomeSection : public QObject
{
    Q_OBJECT
    // The page's state.
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(bool scanned READ scanned NOTIFY changed)
    Q_PROPERTY(bool canScan READ canScan CONSTANT)
    Q_PROPERTY(QVariantList found READ foundList NOTIFY changed)
    Q_PROPERTY(QString picked READ picked NOTIFY pickedChanged)
    Q_PROPERTY(QString active READ active NOTIFY changed)
    Q_PROPERTY(bool canPutBack READ canPutBack NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString said READ said NOTIFY changed)
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY changed)
    Q_PROPERTY(QVariantMap locking READ locking NOTIFY changed)
    Q_PROPERTY(bool out READ isOut NOTIFY changed)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY changed)
    // What the page shows, worked out once per change of the devices.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY roomsChanged)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY roomsChanged)
    Q_PROPERTY(QStringList shortcuts READ shortcuts NOTIFY changed)
    Q_PROPERTY(QVariantList rooms READ roomList NOTIFY roomsChanged)
    Q_PROPERTY(int gridRows READ gridRows NOTIFY roomsChanged)
    Q_PROPERTY(QVariantMap pickedRoom READ pickedRoom NOTIFY pickedChanged)
    Q_PROPERTY(QStringList roomNames READ roomNames NOTIFY roomsChanged)
    // Every device's view in the hub's order, and when the hub last read them (for the cards
    // beside the house card).
    Q_PROPERTY(QVariantList devices READ deviceViews NOTIFY roomsChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY updatedChanged)
    // The instrument cards under the house card (power now, the air, the doors).
    Q_PROPERTY(QVariantMap instruments READ instruments NOTIFY instrumentsChanged)
    // The views the page hosts: the found card and the modes row (always there), the connect
    // sheet while one is open, the room editor while one is open.
    Q_PROPERTY(QObject *foundCard READ foundCardObject CONSTANT)
    Q_PROPERTY(QObject *modesRow READ modesRowObject CONSTANT)
    Q_PROPERTY(QObject *connecting READ connectingObject NOTIFY sheetsChanged)
    Q_PROPERTY(QObject *editing READ editingObject NOTIFY sheetsChanged)

public:
    static constexpr auto kWifiKey = "home.wifi";
    static constexpr auto kShortcutsKey = "home.shortcuts";
    static constexpr std::chrono::seconds kRefreshEvery{15};
    static constexpr double kScanSeconds = 4;

    enum class Part { Rooms, Bills, Upkeep };

    struct Services {
        HomeHub *hub = nullptr;
        SettingsStore *settings = nullptr;
        WifiInfo *wifi = nullptr; // none: never away from home
        // Looks on the home network for that many seconds; empty: the page can't look.
        std::function<QCoro::Task<QList<HomeScan::Found>>(double seconds)> scan;
        std::chrono::milliseconds refreshEvery = kRefreshEvery;
        // The hosts this computer already controls (the found card leaves them out).
        std::function<QSet<QString>()> knownHosts;
        // The connect sheet for one found thing and the room editor for one room, owned by the
        // section; none: the page offers neither.
        std::function<HomeConnectSheet *(const HomeScan::Found &, const QStringList &rooms, QObject *owner)> connectSheet;
        std::function<HomeRoomEditor *(const QString &room, const QList<HomeDevice> &, const QStringList &rooms,
                                       QObject *owner)>
            roomEditor;
        // The user's modes that work the home, and what runs one (its problem in words, none
        // when it ran); without both the modes row offers the shortcuts only.
        ModeSource *modes = nullptr;
        std::function<QCoro::Task<std::optional<QString>>(QUuid mode)> runMode;
    };

    explicit HomeSection(Services services, QObject *parent = nullptr);
    ~HomeSection() override;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] bool scanning() const { return m_scanning; }
    [[nodiscard]] bool scanned() const { return m_found.has_value(); }
    [[nodiscard]] bool canScan() const { return bool(m_services.scan); }
    [[nodiscard]] const std::optional<QList<HomeScan::Found>> &found() const { return m_found; }
    [[nodiscard]] QVariantList foundList() const;
    [[nodiscard]] QString picked() const { return m_picked; }
    [[nodiscard]] QString active() const { return m_active; }
    [[nodiscard]] bool canPutBack() const { return !m_switchedOff.isEmpty(); }
    [[nodiscard]] const QList<HomeDevice> &switchedOff() const { return m_switchedOff; }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] QString said() const { return m_said; }
    [[nodiscard]] QString part() const;
    void setPart(const QString &part);
    [[nodiscard]] QVariantMap locking() const;
    [[nodiscard]] bool isOut() const { return m_out; }
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    [[nodiscard]] bool flat() const { return m_flat; }
    void setFlat(bool flat);

    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool hasDevices() const;
    [[nodiscard]] QStringList shortcuts() const;
    [[nodiscard]] const QList<HomeNow::Room> &rooms() const { return m_rooms; }
    [[nodiscard]] QVariantList roomList() const { return m_roomList; }
    [[nodiscard]] int gridRows() const;
    [[nodiscard]] QVariantMap pickedRoom() const;
    [[nodiscard]] QStringList roomNames() const;
    [[nodiscard]] QVariantList deviceViews() const { return m_deviceViews; }
    [[nodiscard]] QDateTime updated() const;
    [[nodiscard]] QVariantMap instruments() const { return m_instruments; }
    [[nodiscard]] FoundCardModel *foundCard() const { return m_foundCard; }
    [[nodiscard]] HomeModesRow *modesRow() const { return m_modesRow; }
    [[nodiscard]] HomeConnectSheet *connecting() const;
    [[nodiscard]] HomeRoomEditor *editing() const;
    [[nodiscard]] QObject *foundCardObject() const;
    [[nodiscard]] QObject *modesRowObject() const;
    [[nodiscard]] QObject *connectingObject() const;
    [[nodiscard]] QObject *editingObject() const;

    // A device as its mark, row and controls show it.
    [[nodiscard]] static QVariantMap deviceView(const HomeDevice &device);
    // "Couldn't reach A, B and C."
    [[nodiscard]] static QString reachProblem(const QStringList &names);
    // Whether a current network name means the computer is away from the home one.
    [[nodiscard]] static bool awayFrom(const QString &home, const std::optional<QString> &current);

    // Actions. Each returns at once; what it waits for runs in a coroutine on the main thread.
    Q_INVOKABLE void turnOn();
    Q_INVOKABLE void scan();
    Q_INVOKABLE void pick(const QString &room);
    Q_INVOKABLE void askToLock(const QString &deviceId);
    Q_INVOKABLE void cancelLock();
    Q_INVOKABLE void lock();
    Q_INVOKABLE void toggle(const QString &deviceId);
    Q_INVOKABLE void setLevel(const QString &deviceId, double fraction);
    Q_INVOKABLE void setTarget(const QString &deviceId, double degrees);
    Q_INVOKABLE void setVolume(const QString &deviceId, double fraction);
    Q_INVOKABLE void stepVolume(const QString &deviceId, int steps);
    Q_INVOKABLE void setInput(const QString &deviceId, const QString &input);
    Q_INVOKABLE void allOff();
    Q_INVOKABLE void putBack();
    Q_INVOKABLE void runShortcut(const QString &name);
    Q_INVOKABLE void runMode(const QString &modeId);
    // Opens the connect sheet for one found thing, the room editor for one room of the page.
    void connectTo(const HomeScan::Found &found);
    Q_INVOKABLE void edit(const QString &room);

    // The same actions for a caller that waits for them (the views don't).
    QCoro::Task<void> change(HomeDevice device, HomeChange change);
    QCoro::Task<void> lockConfirmed();
    QCoro::Task<void> switchAllOff();
    QCoro::Task<void> switchBackOn();
    QCoro::Task<void> shortcut(QString name);
    QCoro::Task<void> mode(QUuid id);
    QCoro::Task<void> look();
    // Runs one turn of the refresh: the network name checked, the hub refreshed unless away.
    QCoro::Task<void> freshen();

Q_SIGNALS:
    // The page's state.
    void changed();
    // The rooms, their tiles and rows (once per change of the devices), and the subtitle.
    void roomsChanged();
    void pickedChanged();
    void updatedChanged();
    void instrumentsChanged();
    void sheetsChanged();

private:
    void rebuild();
    void showFound();
    void showModes();
    void reckonInstruments();
    void closeSheet(QObject *sheet);
    void screenChanged();
    void startKeepingFresh();
    QCoro::Task<void> keepFresh(quint64 run);
    [[nodiscard]] std::optional<HomeDevice> device(const QString &id) const;
    void send(const QString &id, HomeChange change);

    Services m_services;
    bool m_enabled = false;
    bool m_scanning = false;
    std::optional<QList<HomeScan::Found>> m_found;
    std::optional<HomeDevice> m_locking;
    QString m_picked;
    QString m_active;
    QList<HomeDevice> m_switchedOff;
    QString m_problem;
    QString m_said;
    Part m_part = Part::Rooms;
    bool m_out = false;
    bool m_onScreen = false;
    bool m_flat = false;
    bool m_shown = false;
    quint64 m_freshRun = 0;

    QList<HomeNow::Room> m_rooms;
    QVariantList m_roomList;
    QVariantList m_deviceViews;
    QString m_summary;
    QVariantMap m_instruments;
    FoundCardModel *m_foundCard = nullptr;
    HomeModesRow *m_modesRow = nullptr;
    QPointer<HomeConnectSheet> m_connecting;
    QPointer<HomeRoomEditor> m_editing;
};

} // namespace mivel
