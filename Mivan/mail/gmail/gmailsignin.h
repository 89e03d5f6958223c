#pragma once

// Signing Gmail accounts in and out: the OAuth authorization-code flow with PKCE (S256) through
// the user's own Desktop app client, the browser coming back to the app's one loopback wait
// (port 8789, path "/gmail"); further accounts without connecting one address twice; and the
// disconnect, which revokes the grant at Google.
//
// One sign-in waits for the browser at a time: a newer one ends the older one.

#include "mail/gmail/gmailkeys.h"
#include "signin/codewait.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace mivel::gmail {

class Connector;

// Google's client-ID suffix.
inline constexpr auto kClientIDSuffix = ".apps.googleusercontent.com";



// The wait for the browser's redirect, made over the app's one loopback wait of browser
// sign-ins (signin/codewait.h: 127.0.0.1 and ::1, the exact path, the whole request read, a
// wrong state ignored): a newer sign-in of any service ends this one, so there are never two
// listeners on the port.
class CodeWait : public QObject
{
    Q_OBJECT
public:
    CodeWait(quint16 port, std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~CodeWait() override;

    // Listens, opens `address` with `openBrowser` and waits for the redirect to `path`.
    QCoro::Task<Result<QString>> code(QUrl address, QString path, QString state, QString service,
                                      std::function<bool(const QUrl &)> openBrowser);
    // Ends the wait with `failure`.
    void end(Failure failure);

Q_SIGNALS:
    void ended();

private:
    signin::CodeWait *m_wait;
};

class GoogleSignIn : public QObject
{
    Q_OBJECT
public:
    // `openBrowser` opens an address in the user's browser (false when it could not).
    GoogleSignIn(Connector *connector, std::function<bool(const QUrl &)> openBrowser, quint16 port = 8789,
           std::chrono::milliseconds timeout = std::chrono::seconds(300), QObject *parent = nullptr);
    ~GoogleSignIn() override;

    [[nodiscard]] QString redirect() const;
    // The authorization address of a sign-in (the query in its fixed order).
    [[nodiscard]] QUrl authorizationAddress(const QString &clientID, const QString &challenge, const QString &state,
                                            const QString &loginHint, bool pickAccount) const;

    QCoro::Task<Result<void>> connect(QString account, bool pickAccount);
    // Connects the first account, or one more; an address connected already is refused.
    QCoro::Task<Result<QString>> connectAnother();
    // Forgets the account's sign-in and revokes it at Google (without waiting for Google).
    void disconnect(const QString &account);
    // Forgets the account's sign-in without revoking it: for a duplicate of a connected
    // account, whose grant is the same as the connected one's.
    void forget(const QString &account);
    // The address and history id of the account's mailbox; stores the address.
    QCoro::Task<Result<std::pair<QString, QString>>> readProfile(QString account);

private:
    // Whether the account's grant at Google can't be another connected account's as well: no
    // other account is connected, or this one's address is known and differs from each other's.
    [[nodiscard]] bool grantIsOnlyOf(const QString &account) const;

    Connector *m_connector;
    std::function<bool(const QUrl &)> m_openBrowser;
    quint16 m_port;
    std::chrono::milliseconds m_timeout;
    QPointer<CodeWait> m_wait;
};

} // namespace mivel::gmail
