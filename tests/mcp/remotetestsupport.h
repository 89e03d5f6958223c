#pragma once

// Shared pieces of the remote MCP client's tests: a sign-in store over a folder and an
// in-memory secret store, sample records, browsers that stand in for the user's, a free
// loopback port, and a node peer process.

#include "mcp/signinbrowser.h"
#include <QTimer>
#include "mcp/signinrecords.h"
#include "mcp/signinstore.h"
#include "platform/memorysecretstore.h"
#include "support/loopbackserver.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace mivel::test {

inline const QString kSecretService = QStringLiteral("mivel-test");

// A whole JSON answer of a loopback server.
[[nodiscard]] LoopbackServer::Script jsonAnswer(int status, const QJsonObject &body,
                                                const QList<std::pair<QByteArray, QByteArray>> &headers = {});

// A server record whose endpoints live on `base`.
[[nodiscard]] MCPSignIn::Server sampleServer(const QUrl &base);
// A connected sign-in: server on `base`, client "client-1", tokens "access-1"/"refresh-1"
// that expire in an hour.
[[nodiscard]] MCPSignIn::Saved sampleSaved(const QUrl &base);

// A sign-in store on `folder`/connections.json with its own in-memory secret store.
struct StoreFixture {
    explicit StoreFixture(const QString &folder);
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<MCPSignIn::Store> store;
    QString file;
    // Puts `saved` under `id`, saves and waits.
    void put(const QString &id, const MCPSignIn::Saved &saved);
};

// A browser that does what the user's would after signing in: it loads the authorization
// address (without following redirects), then the address the service redirects it to (our
// loopback listener), and keeps that page.
class FollowingBrowser : public MCPSignIn::SignInBrowser
{
public:
    bool open(const QUrl &address) override;
    QList<QUrl> opened;
    QList<QByteArray> pages; // the pages the loopback listener answered
    bool waitForPage(int timeoutMs = 10000);

private:
    QNetworkAccessManager m_network;
};

// A browser that answers the sign-in itself: for each opened address it calls `reply` with the
// state of the address and sends the browser to the loopback listener at `port` with the
// query `reply` gives ("code=abc&state=..."); pages are kept.
class ReplyingBrowser : public MCPSignIn::SignInBrowser
{
public:
    ReplyingBrowser(quint16 port, std::function<QByteArray(const QString &state)> reply);
    bool open(const QUrl &address) override;
    QList<QUrl> opened;
    QList<QByteArray> pages;
    bool refuse = false; // open() answers false, as without a browser

private:
    quint16 m_port;
    std::function<QByteArray(const QString &)> m_reply;
};

// Sends one raw request to 127.0.0.1:`port` and answers what came back (empty on failure).
[[nodiscard]] QByteArray rawRequest(quint16 port, const QByteArray &request, int timeoutMs = 10000);

// A TCP port on 127.0.0.1 that was free a moment ago.
[[nodiscard]] quint16 freePort();

// Runs the event loop until `done` or `timeoutMs`; answers `done()`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// A node program started for one test and ended (by its process id) when the object goes.
class NodePeer
{
public:
    NodePeer() = default;
    ~NodePeer();
    NodePeer(const NodePeer &) = delete;
    NodePeer &operator=(const NodePeer &) = delete;

    // Starts `script` with `arguments` in `folder` and waits until a line of its output (or
    // standard error) contains `ready`; false when it does not start or time runs out.
    bool start(const QString &folder, const QStringList &arguments, const QByteArray &ready,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 20000);
    [[nodiscard]] QByteArray output() const { return m_output; }
    [[nodiscard]] QByteArray readyLine() const { return m_readyLine; }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QByteArray m_readyWanted;
    QByteArray m_readyLine;
};

} // namespace mivel::test
