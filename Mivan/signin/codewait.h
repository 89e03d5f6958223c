#pragma once

// The one wait of the app's browser sign-ins (WHOOP, Fitbit, Gmail) for the OAuth redirect:
// listeners on 127.0.0.1 and ::1, port 8789, that read each request whole (at most 16 KiB),
// take only the sign-in's exact path, and give its "code" when its "state" is the one the sign-in
// sent. A request with another state (an old tab, another page posing as the service) is answered
// and ignored: it never ends the sign-in, and nothing it carries is shown. Every text shown on
// the reply page is escaped. Other paths (the browser's favicon) get a 404.
//
// At most one wait exists in the process: a newer one ends the older one ("A newer sign-in took
// over from this one.") and closes its listeners before it listens, so there are never two
// listeners on the port. The wait ends after 300 s with the caller's advice; while it waits it may
// look at the page the browser shows (every 1.5 s, through `Hooks::frontPage`) and end at once
// when the service's own error page says why. Main thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace mivel::signin {

inline constexpr quint16 kSignInPort = 8789;
inline constexpr std::chrono::seconds kSignInTimeout{300};
inline constexpr std::chrono::milliseconds kBrowserCheckEvery{1500};

inline constexpr auto kNewerSignIn = "A newer sign-in took over from this one.";

// What one sign-in waits for.
struct WaitFor {
    QUrl address;  // the service's authorization page, opened in the browser
    QString path;  // the redirect's path, matched exactly ("/whoop")
    QString state; // the state the authorization request carries
    QString service; // "WHOOP": the name in every text
    // The failure after the time-out ("<service> didn't send you back to Mivel. <advice>").
    QString timeoutMessage;
    // The browser's page, read while the wait runs: the service's error page gives a message
    // that ends the wait; any other page none.
    std::function<std::optional<QString>(const QUrl &page)> problem;
};

// What the wait reaches outside.
struct WaitHooks {
    // Opens an address in the user's browser; false when it could not.
    std::function<bool(const QUrl &)> openBrowser;
    // The page the browser in front shows, where it can be told (Chromium serving its debug
    // port); none otherwise. None: the browser isn't watched.
    std::function<QCoro::Task<std::optional<QUrl>>()> frontPage;
};

// The failure text, or the code.
using CodeResult = std::expected<QString, QString>;

class CodeWait : public QObject
{
    Q_OBJECT
public:
    explicit CodeWait(quint16 port = kSignInPort, std::chrono::milliseconds timeout = kSignInTimeout,
                      std::chrono::milliseconds checkEvery = kBrowserCheckEvery, QObject *parent = nullptr);
    ~CodeWait() override;

    // Ends a wait still running elsewhere, listens, opens the address and waits for the code.
    // One call per object.
    QCoro::Task<CodeResult> code(WaitFor what, WaitHooks hooks);
    // Ends the wait with `failure` (nothing once it has ended).
    void end(QString failure);
    [[nodiscard]] bool waiting() const { return m_started && !m_result; }

    // The wait running in the process, if any.
    [[nodiscard]] static CodeWait *current();

Q_SIGNALS:
    void ended();

private:
    void finish(CodeResult result);
    void onConnection(QTcpServer *server);
    void answer(QTcpSocket *socket);
    QCoro::Task<void> watchBrowser();

    quint16 m_port;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_checkEvery;
    QList<QTcpServer *> m_servers;
    WaitFor m_what;
    WaitHooks m_hooks;
    bool m_started = false;
    std::optional<CodeResult> m_result;
};

// The reply page: "✅ <message>" or "⚠️ <message>", the message escaped.
[[nodiscard]] QByteArray replyPage(bool good, const QString &message);

} // namespace mivel::signin
