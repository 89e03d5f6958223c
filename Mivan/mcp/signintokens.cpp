#include "mcp/signintokens.h"

#include "mcp/oauthform.h"
#include "mcp/signinstore.h"
#include "platform/signalwait.h"

namespace mivel {

using MCPSignIn::Failure;
using MCPSignIn::Saved;
using MCPSignIn::Tokens;

// One renewal request, shared by every caller that needs it.
class TokenRenewal : public QObject
{
    Q_OBJECT
public:
    Saved saved; // the sign-in being renewed
    std::optional<std::expected<Tokens, Failure>> result;

Q_SIGNALS:
    void done();
};

namespace {

// A copy of a renewal's result for one of its callers. (co_return of a shared lvalue would
// move it away from the callers after this one.)
std::expected<Tokens, Failure> sharedResult(const TokenRenewal &renewal)
{
    return *renewal.result;
}

} // namespace

MCPTokens::MCPTokens(std::shared_ptr<MCPSignIn::Store> store, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_network(network)
{
}

MCPTokens::~MCPTokens() = default;

QString MCPTokens::notConnectedMessage()
{
    return QStringLiteral("Not connected — connect it in Settings → Connections.");
}

QString MCPTokens::expiredMessage()
{
    return QStringLiteral("The sign-in has expired — connect it again in Settings → Connections.");
}

bool MCPTokens::isRenewing(const QString &id) const
{
    return m_renewing.contains(id);
}

QCoro::Task<std::expected<QString, Failure>> MCPTokens::token(QString id, QDateTime now, std::shared_ptr<RunHandle> stop)
{
    const std::optional<Saved> saved = m_store->entry(id);
    if (!saved || !saved->tokens)
        co_return std::unexpected(Failure::problem(notConnectedMessage()));
    const Tokens &tokens = *saved->tokens;
    if (!tokens.expires || *tokens.expires >= now.addSecs(kExpiryMargin.count()))
        co_return tokens.access;
    auto renewed = co_await refresh(id, std::move(stop));
    if (!renewed)
        co_return std::unexpected(renewed.error());
    co_return renewed->access;
}

QCoro::Task<std::expected<Tokens, Failure>> MCPTokens::refresh(QString id, std::shared_ptr<RunHandle> stop)
{
    (void)stop; // a renewal is shared by its callers, so no one caller stops it; it has its own deadline
    const std::optional<Saved> saved = m_store->entry(id);
    std::shared_ptr<TokenRenewal> renewal = m_renewing.value(id);
    // A renewal in flight is joined when it renews this very sign-in (or the entry is gone).
    if (renewal && (!saved || MCPSignIn::sameSignIn(renewal->saved, *saved))) {
        while (!renewal->result) {
            SignalWait wait;
            wait.on(renewal.get(), &TokenRenewal::done);
            co_await wait;
        }
        co_return sharedResult(*renewal);
    }
    if (!saved || !saved->server || !saved->client || !saved->tokens || !saved->tokens->refresh
        || saved->isExpired())
        co_return std::unexpected(Failure::problem(expiredMessage()));

    renewal = std::make_shared<TokenRenewal>();
    renewal->saved = *saved;
    m_renewing.insert(id, renewal);
    (void)renew(id, *saved, renewal); // runs on its own; every caller waits for its result below
    while (!renewal->result) {
        SignalWait wait;
        wait.on(renewal.get(), &TokenRenewal::done);
        co_await wait;
    }
    co_return sharedResult(*renewal);
}

QCoro::Task<void> MCPTokens::renew(QString id, Saved saved, std::shared_ptr<TokenRenewal> renewal)
{
    MCPSignIn::Form form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                         {QStringLiteral("refresh_token"), *saved.tokens->refresh}};
    auto tokens = co_await MCPSignIn::requestTokens(m_network, *saved.server, saved.client->id, saved.client->secret,
                                                    std::move(form));
    std::expected<Tokens, Failure> result = tokens;
    bool changed = false;
    if (tokens) {
        // Written back only over the sign-in it renewed: a disconnect or a newer connect wins.
        m_store->modify([&](MCPSignIn::SavedEntries &entries) {
            auto it = entries.find(id);
            if (it != entries.end() && MCPSignIn::sameSignIn(it->second, saved)) {
                it->second.tokens = *tokens;
                changed = true;
            }
        });
    } else if (tokens.error().kind == Failure::Kind::TokenRefused && tokens.error().status >= 400
               && tokens.error().status <= 499 && tokens.error().status != 429) {
        m_store->modify([&](MCPSignIn::SavedEntries &entries) {
            auto it = entries.find(id);
            if (it != entries.end() && MCPSignIn::sameSignIn(it->second, saved)) {
                it->second.expired = true;
                changed = true;
            }
        });
        result = std::unexpected(Failure::problem(expiredMessage()));
    }
    if (changed)
        co_await m_store->save();
    if (m_renewing.value(id) == renewal)
        m_renewing.remove(id);
    renewal->result = std::move(result);
    Q_EMIT renewal->done();
}

} // namespace mivel

#include "signintokens.moc"
