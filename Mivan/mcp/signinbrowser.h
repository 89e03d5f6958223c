#pragma once

// The browser sign-in of a remote MCP service: the OAuth authorization-code flow with PKCE
// (S256), a random state, the resource indicator (RFC 8707) and the issuer check of the reply
// (RFC 9207). The browser comes back to Qt's HTTP server bound to 127.0.0.1 only at the redirect
// port (Qt 6.4's OAuth reply handler would listen on every address); the listener hands the reply's query items to the sign-in, which checks them and
// exchanges the code for tokens. Only then does the browser get its page, so the page says
// "connected" only for a sign-in that really connected.
//
// One browser sign-in waits at a time: a newer one ends the older one. Everything here runs on
// the thread that made the BrowserSignIn (the main thread).

#include "mcp/oauthform.h"
#include "mcp/signinrecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <memory>

class QNetworkAccessManager;

namespace mivel::MCPSignIn {

// Opens the sign-in page in the user's browser.
class SignInBrowser
{
public:
    virtual ~SignInBrowser() = default;
    // False when no browser could be asked to open it.
    virtual bool open(const QUrl &address) = 0;
};

// The desktop's default browser (QDesktopServices).
class DesktopSignInBrowser final : public SignInBrowser
{
public:
    bool open(const QUrl &address) override;
};

class SignInWait;
struct BrowserPage;

class BrowserSignIn : public QObject
{
    Q_OBJECT
public:
    inline static constexpr std::chrono::seconds kDefaultTimeout{300};

    BrowserSignIn(QNetworkAccessManager *network, std::shared_ptr<SignInBrowser> browser,
                  quint16 redirectPort = 8790, std::chrono::milliseconds timeout = kDefaultTimeout,
                  QObject *parent = nullptr);
    ~BrowserSignIn() override;

    [[nodiscard]] quint16 redirectPort() const { return m_port; }

    // Lets the user sign in to `service` (its display name) in the browser and answers the
    // tokens of the code exchange. Ends a sign-in that is still waiting.
    [[nodiscard]] QCoro::Task<std::expected<Tokens, Failure>> signIn(QString service, Server server, Client client);

    // Whether a sign-in is waiting for the browser.
    [[nodiscard]] bool isWaiting() const;

    // The authorization address: the server's address with its own query items, then
    // response_type, client_id, redirect_uri, code_challenge, code_challenge_method, state,
    // resource and (when the server has scopes) scope.
    [[nodiscard]] static QUrl authorizationAddress(const Server &server, const Client &client, const QString &challenge,
                                                   const QString &state, const QString &redirect);

    // The code of a browser reply, or why it can't be used.
    [[nodiscard]] static std::expected<QString, Failure> checkReply(const QList<QueryItem> &items,
                                                                    const QString &expectedState, const Server &server);

    // The page the browser gets: one line with a mark and a headline, and a line of detail when
    // there is one.
    [[nodiscard]] static QByteArray page(bool good, const QString &headline, const QString &detail = {});

    // The browser's reply: its query items and the connection that waits for its page.
    struct Reply;

private:
    QCoro::Task<std::expected<Reply, Failure>> wait(QUrl address, QString state, QString service);
    void answerBrowser(const std::shared_ptr<SignInWait> &wait, const QUrl &target, std::shared_ptr<BrowserPage> browser);
    // Takes its own reference: `wait` may be the pending one that finishing clears.
    void finishWait(std::shared_ptr<SignInWait> wait, std::expected<Reply, Failure> result);
    static void sendPage(const std::shared_ptr<BrowserPage> &browser, const QByteArray &page);

    QNetworkAccessManager *m_network;
    std::shared_ptr<SignInBrowser> m_browser;
    quint16 m_port;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<SignInWait> m_pending; // the wait in progress, if any
};

} // namespace mivel::MCPSignIn
