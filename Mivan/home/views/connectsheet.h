#pragma once

// The connect sheet: one thing the network scan found, turned into devices the home controls.
// It works out how to reach the thing, guides the user through the one act it asks for (Allow on
// the TV, the code the TV shows, the Hue bridge's button, the Nanoleaf's held button), lets the
// user name it and give it a room, and on Done keeps the connection with its backend and the
// devices in the hub. Nothing is kept before Done; Cancel and Not now keep nothing.
//
// Steps: "asking" (something runs; `message` says what), "firstStep" (the device needs the user
// first; Connect goes on), "failed" (`message` says why; Try again starts over), "code" (the TV
// shows a code to type), "naming". A failure to keep the connection or the devices is told in the
// naming step, and nothing is left half kept.

#include "home/homedevice.h"
#include "home/localbackend.h"
#include "home/scan/found.h"
#include "home/tv/tvmodel.h"
#include "home/tv/tvtransport.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

// A paired TV: its connection, the pass phrase that opens its client identity (kept with the TV
// in the secret store on Done), and its own name when it tells it (Roku).
struct HomeConnectTV {
    tv::TVConnection connection;
    std::optional<QString> passphrase;
    std::optional<QString> name;
};

// A TV pairing that waits for the code the TV shows (Android TV).
class TVCodePairing
{
public:
    virtual ~TVCodePairing() = default;
    // The connection with what the pairing gave it, or why the code was refused.
    virtual QCoro::Task<std::expected<HomeConnectTV, QString>> finish(QString code) = 0;
    // Closes the pairing's connection.
    virtual void cancel() = 0;
};

// A code pairing under way (held in a struct: a bare shared pointer inside std::expected trips
// g++ 12 in a coroutine's return).
struct TVCodeStarted {
    std::shared_ptr<TVCodePairing> pairing;
};

class HomeConnectSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY changed)
    Q_PROPERTY(QStringList rooms READ offeredRooms CONSTANT)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(bool canAct READ canAct NOTIFY changed)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY changed)

public:
    struct Services {
        // The local road: the pairing alone, then keeping what was paired.
        std::function<QCoro::Task<std::expected<LocalBackend::Paired, LocalError>>(LocalConnection)> pairLocal;
        std::function<QCoro::Task<std::expected<void, ToolError>>(LocalConnection)> keepLocal;
        // The id of the connection already kept for this host and brand, so that connecting a
        // device again keeps its devices (and their names and rooms) instead of adding copies.
        // The id of the connection kept for this device: the one at its host, else the one found
        // under its service name (the device moved to another address).
        std::function<std::optional<QString>(const QString &host, LocalBrand brand, const std::optional<QString> &service)>
            storedLocalID;
        // The TV road.
        std::function<QCoro::Task<std::optional<tv::TVBrand>>(QString host)> probe;
        std::function<std::optional<QString>(const QString &host)> hardwareAddress;
        // LG and Samsung (Allow on the TV), Roku (answers as it is); Cancel ends it through the stop.
        std::function<QCoro::Task<std::expected<HomeConnectTV, QString>>(tv::TVConnection, std::shared_ptr<tv::PairingStop>)> pairTV;
        // Android TV: asks the TV for its code.
        std::function<QCoro::Task<std::expected<TVCodeStarted, QString>>(tv::TVConnection)> startCode;
        std::function<QCoro::Task<std::expected<void, QString>>(HomeConnectTV)> keepTV;
        // Keeps a device under its name and room in the home.
        std::function<std::expected<void, QString>(HomeDevice)> keepDevice;
        std::function<void()> refresh;
    };

    HomeConnectSheet(HomeScan::Found found, QStringList rooms, Services services, QObject *parent = nullptr);
    ~HomeConnectSheet() override;

    [[nodiscard]] QString step() const { return m_step; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString title() const { return QStringLiteral("Connect ") + m_found.shortName(); }
    [[nodiscard]] QString label() const { return HomeScan::title(m_found.what); }
    [[nodiscard]] QString symbol() const { return HomeScan::symbol(m_found.what); }
    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString room() const { return m_room; }
    void setRoom(const QString &room);
    [[nodiscard]] QStringList offeredRooms() const { return m_rooms.mid(0, 5); }
    [[nodiscard]] int deviceCount() const { return int(m_devices.size()); }
    [[nodiscard]] const QList<HomeDevice> &devices() const { return m_devices; }
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] QString actionTitle() const;
    [[nodiscard]] bool canAct() const;
    [[nodiscard]] QString closeTitle() const;

    // Looks at the thing again from the start (when the sheet is shown, and Try again).
    Q_INVOKABLE void look();
    // The step's button: Connect, Try again or Done.
    Q_INVOKABLE void act();
    // Return in the code field: submits what is typed.
    Q_INVOKABLE void submitCode();
    // Cancel and Not now: keeps nothing, closes.
    Q_INVOKABLE void cancel();

    // The instruction of a brand that needs the user first; empty for the others.
    [[nodiscard]] static QString instruction(LocalBrand brand);
    // The local brand of a found kind, none for the other kinds.
    [[nodiscard]] static std::optional<LocalBrand> localBrand(HomeScan::What what);

Q_SIGNALS:
    void changed();
    void closed();

private:
    QCoro::Task<void> lookAtTV(int run);
    void lookAtDevice();
    void connectLocal();
    void showNaming(const HomeConnectTV &tv);
    void save();
    QCoro::Task<void> keep();
    void go(const QString &step, const QString &message = {});

    HomeScan::Found m_found;
    QStringList m_rooms;
    Services m_services;
    QString m_step = QStringLiteral("asking");
    QString m_message = QStringLiteral("Looking at the device…");
    QString m_code, m_name, m_room;
    std::shared_ptr<TVCodePairing> m_pairing;
    std::shared_ptr<tv::PairingStop> m_stop; // the LG or Samsung pairing waiting for Allow
    std::optional<HomeConnectTV> m_tv;
    std::optional<LocalConnection> m_local;
    QList<HomeDevice> m_devices;
    bool m_working = false;
    int m_run = 0; // each look counts up, so an older look's answers change nothing
};

} // namespace mivel
