// The network side of the remote MCP client, for the fuzz target of its answers: the readers
// being fuzzed never reach it (the sign-in tokens' QObject needs moc, the HTTP exchange's
// coroutines Qt Network's event loop). Reaching any of these is a fault: the run stops there.
#include "app/httpexchange.h"
#include "mcp/remotehttp.h"
#include "mcp/signintokens.h"

#include <cstdlib>

namespace mivel {

std::optional<QByteArray> HttpAnswer::header(QByteArrayView) const { std::abort(); }
QString HttpError::message() const { std::abort(); }
bool isSafeEndpoint(const QUrl &) { std::abort(); }
QCoro::Task<std::expected<HttpAnswer, HttpError>> httpFetch(QNetworkAccessManager *, HttpRequest,
                                                            std::shared_ptr<StopSource>, HttpBodyReader)
{
    std::abort();
}
QCoro::Task<std::expected<QString, MCPSignIn::Failure>> MCPTokens::token(QString, QDateTime, std::shared_ptr<RunHandle>)
{
    std::abort();
}
QCoro::Task<std::expected<MCPSignIn::Tokens, MCPSignIn::Failure>> MCPTokens::refresh(QString, std::shared_ptr<RunHandle>)
{
    std::abort();
}

} // namespace mivel
