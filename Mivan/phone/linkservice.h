#pragma once

// The computer's end of the phone link: a TCP listener on every address (IPv4 and IPv6) whose
// connections run the handshake under its guards, pair a phone under the open offer, or hold a
// paired phone's session of requests; the link log ("link.log" in the data folder).
//
// Guards before a phone has proved anything: its Hello and Proof are read under 64 KiB, no more
// than kHandshakeReadBuffer of what it sends is buffered (the rest waits in the network), at most
// kMostHandshakes handshakes run at once, however the connection came (later connections, and
// calls to phones, are closed at once), only one of them
// may be a pairing (so parallel guesses can't outrun the miss that withdraws the offer), and a
// handshake still running after 10 s is hung up.
//
// Used on the main thread.

#include "phone/linkchannel.h"
#include "phone/linkguards.h"
#include "phone/linkhandshake.h"
#include "phone/linkmessages.h"
#include "phone/pairedphones.h"
#include "phone/pairingoffer.h"
#include "phone/phonedialer.h"
#include "platform/servicediscovery.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace mivel {
class SettingsStore;
}

namespace mivel::phone {

inline constexpr auto kLinkEnabledKey = "link.enabled";
// The port the link listened on last; it listens there again when it is free.
inline constexpr auto kLinkPortKey = "link.port";
inline constexpr auto kLinkServiceType = "_mivan-link._tcp";
inline constexpr int kMostHandshakes = 4;
// What a connection's socket buffers before the phone has proved its key.
inline constexpr qint64 kHandshakeReadBuffer = 2 * (kLargestHandshakeBody + 4);
inline constexpr std::chrono::seconds kListenRetry{5};

// The log text of a failed handshake.
[[nodiscard]] QString describeLinkFailure(const LinkFailure &failure);

// "link.enabled": on unless it holds false.
[[nodiscard]] bool linkEnabled(const SettingsStore &settings);

// Answers one request of a paired phone on its session's channel. Returns false when it has no
// answer for that kind of request (the service then tells the phone, where the request has an
// id, that this computer doesn't answer it).
using RequestHandler = std::function<QCoro::Task<bool>(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device)>;

// How long the latest health waits for the phone's health data.
inline constexpr std::chrono::seconds kHealthAskLimit{3};

// What asking the connected phones for their health data came to.
enum class HealthAsk {
    arrived,      // a batch was stored (whichever phone sent it, asked or not)
    notSaved,     // a batch came but couldn't be saved on this computer
    switchedOff,  // the link is switched off: nothing was asked
    noPhone,      // no phone is paired: nothing was asked
    notConnected, // no paired phone had a session, and no batch came in the time
    gone,         // every phone asked was gone before the ask reached it
    noAnswer,     // asked, and no batch came in the time
    stopped,      // the link stopped while waiting
};

// Why no fresh health data came from the phone, in the user's words; empty for `arrived`.
[[nodiscard]] QString describeHealthAsk(HealthAsk outcome, std::chrono::milliseconds limit = kHealthAskLimit);

class LinkService : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        SettingsStore &settings;
        PairedPhones &phones;
        std::optional<QString> logFile;   // none: log lines go nowhere
        QString computerName;             // the name phones see; "Computer" when empty
        quint16 port = 0;                 // 0: any free port
        std::chrono::milliseconds handshakeLimit = kHandshakeLimit;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Where the listener is announced as kLinkServiceType with the TXT "mac=<macID>" and
        // phones are looked for (kPhoneServiceType) to be called; none: neither.
        ServiceDiscovery *discovery = nullptr;
        // How long a call to a phone may take to connect.
        std::chrono::milliseconds dialLimit = std::chrono::seconds(8);
    };

    explicit LinkService(Parts parts, QObject *parent = nullptr);
    ~LinkService() override;

    // Listens when the link is switched on and no listener runs, and starts looking for phones
    // to call (with a discovery service); otherwise nothing.
    void start();
    // Stops listening, looking and calling and hangs up every connection; the sessions end as
    // their reads fail.
    void stop();

    // "link.enabled" as it is now.
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool listening() const;
    [[nodiscard]] quint16 port() const;
    // The name the link is announced under (another host's clash renames it); empty until then.
    [[nodiscard]] QString announcedName() const { return m_announcedName; }
    // Why phones can't reach this computer; empty when all is well.
    [[nodiscard]] QString problem() const { return m_problem; }
    // Handshakes running now.
    [[nodiscard]] int handshakes() const { return m_handshakes; }
    // Sessions past their handshake still running.
    [[nodiscard]] int connected() const { return m_connected; }
    // Whether a session with that phone is running.
    [[nodiscard]] bool isConnected(const QUuid &device) const;
    // A paired phone turned away since the start because the keyring answered without its key
    // (or with a damaged one): it must pair again.
    [[nodiscard]] bool lacksKey(const QUuid &device) const { return m_keyless.contains(device); }
    // The keyring is being asked whether it can keep a key for the open offer's phone (the
    // code isn't shown meanwhile).
    [[nodiscard]] bool checkingKeyring() const { return m_checkingKeyring; }
    // Why the phone that just proved the code couldn't be kept, or why no code can be shown;
    // empty otherwise.
    [[nodiscard]] QString pairingProblem() const { return m_pairingProblem; }

    [[nodiscard]] PairingOffer &offer() { return m_offer; }
    // The calls to the phones found on the network; none while the link is stopped or nothing
    // announces it.
    [[nodiscard]] PhoneDialer *dialer() const { return m_dialer.get(); }
    [[nodiscard]] QUuid macID() const;
    [[nodiscard]] QString computerName() const;

    // Opens a pairing offer (starting the service first); the code, or none when the link is
    // switched off or no code could be drawn (the reason is then the pairing problem).
    std::optional<QString> beginPairing();

    // Forgets a phone and hangs up its sessions at once.
    QCoro::Task<std::expected<void, QString>> removePhone(QUuid id);

    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }

    // Sends "pullHealth" to every phone with a session, one after the other, then waits until a
    // health batch from a phone was handled (healthArrived) or `limit` passed. With no phone in
    // a session it still waits, as a phone being called may connect and send its data.
    QCoro::Task<HealthAsk> askForHealth(std::chrono::milliseconds limit = kHealthAskLimit);
    // A health batch from a phone was handled (`saved`: it is in the health store): every
    // caller of askForHealth waiting now is released, each once.
    void healthArrived(bool saved);
    // Callers of askForHealth still waiting.
    [[nodiscard]] int healthWaiters() const { return int(m_healthWaiters.size()); }

    // Appends a line to the link log; returns at once.
    void log(const QString &message);
    // Waits until every log line so far is written (tests, shut-down).
    static void flushLog();

Q_SIGNALS:
    void listeningChanged();
    void problemChanged();
    void connectedChanged();
    void pairingProblemChanged();
    void keylessChanged();
    void keyringCheckedChanged();

private:
    struct Served;
    struct HealthWaiter;
    void releaseHealthWaiters(HealthAsk outcome);
    void accept();
    void listen();
    void setProblem(const QString &problem);
    void announce();
    void published(const PublishedState &state);
    void setPairingProblem(const QString &problem);
    void startDialer();
    QCoro::Task<void> checkKeyring(QString code);
    // Runs the handshake and session of a connection, either way it came; true when the phone
    // paired or held a session.
    QCoro::Task<bool> serve(QTcpSocket *socket);
    QCoro::Task<std::optional<QByteArray>> keyFor(handshake::Hello hello, std::shared_ptr<Served> served);
    QCoro::Task<handshake::Welcome> welcomeFor(handshake::Hello hello, std::shared_ptr<Served> served);
    QCoro::Task<void> session(std::shared_ptr<Served> served, handshake::Accepted accepted);
    QCoro::Task<void> handle(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device);

    Parts m_parts;
    PairingOffer m_offer;
    std::unique_ptr<QTcpServer> m_server;
    QTimer m_retry;
    QString m_problem;
    QString m_announcedName;
    std::unique_ptr<ServicePublication> m_publication;
    bool m_announceFailed = false;
    std::unique_ptr<PhoneDialer> m_dialer;
    QString m_pairingProblem;
    int m_connected = 0;
    int m_handshakes = 0;
    bool m_pairingHandshake = false;
    QHash<Served *, std::shared_ptr<Served>> m_served;
    RequestHandler m_handler;
    QHash<QUuid, std::shared_ptr<HealthWaiter>> m_healthWaiters;
    QSet<QUuid> m_keyless;
    bool m_checkingKeyring = false;
};

} // namespace mivel::phone
