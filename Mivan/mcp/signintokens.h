#pragma once

// MCPTokens hands out the access token of a connected remote MCP service and renews it with
// the refresh token: ahead of time when it is about to expire, and when the service refuses a
// call (401). Callers that need a renewal of the same sign-in at the same time share one
// renewal request. A renewal that ends after the user connected the service again (a newer
// sign-in) is not written over the newer entry.
//
// Runs on the thread of its store and network access manager (the main thread).

#include "mcp/signinrecords.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <memory>

class QNetworkAccessManager;

namespace mivel {
class RunHandle;
}

namespace mivel::MCPSignIn {
class Store;
}

namespace mivel {

class TokenRenewal;

class MCPTokens : public QObject
{
    Q_OBJECT
public:
    // A token counts as due when it expires within this margin.
    inline static constexpr std::chrono::seconds kExpiryMargin{60};

    MCPTokens(std::shared_ptr<MCPSignIn::Store> store, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~MCPTokens() override;

    // The access token of connection `id` at `now`, renewed first when it is due.
    [[nodiscard]] QCoro::Task<std::expected<QString, MCPSignIn::Failure>> token(QString id, QDateTime now,
                                                                              std::shared_ptr<RunHandle> stop = nullptr);

    // Renews the tokens of `id` and saves them; joins a renewal of the same sign-in in flight.
    [[nodiscard]] QCoro::Task<std::expected<MCPSignIn::Tokens, MCPSignIn::Failure>>
    refresh(QString id, std::shared_ptr<RunHandle> stop = nullptr);

    // Whether a renewal of `id` is in flight.
    [[nodiscard]] bool isRenewing(const QString &id) const;

    [[nodiscard]] static QString notConnectedMessage();
    [[nodiscard]] static QString expiredMessage();

private:
    QCoro::Task<void> renew(QString id, MCPSignIn::Saved saved, std::shared_ptr<TokenRenewal> renewal);

    std::shared_ptr<MCPSignIn::Store> m_store;
    QNetworkAccessManager *m_network;
    QHash<QString, std::shared_ptr<TokenRenewal>> m_renewing;
};

} // namespace mivel
