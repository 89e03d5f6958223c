#include "mcp/signinrecords.h"

namespace mivel::MCPSignIn {

bool sameSignIn(const Saved &a, const Saved &b)
{
    const std::optional<QString> aClient = a.client ? std::optional(a.client->id) : std::nullopt;
    const std::optional<QString> bClient = b.client ? std::optional(b.client->id) : std::nullopt;
    return aClient == bClient && a.connected == b.connected;
}

Failure Failure::problem(QString message)
{
    return {Kind::Problem, std::move(message), 0, {}};
}

Failure Failure::tokenRefused(int status, const QByteArray &body)
{
    return {Kind::TokenRefused, QStringLiteral("The service turned the sign-in down (%1).").arg(status), status,
            leadingText(body, 200)};
}

Failure Failure::network(QString message)
{
    return {Kind::Network, std::move(message), 0, {}};
}

QString leadingText(const QByteArray &bytes, qsizetype count)
{
    return QString::fromUtf8(bytes.left(count));
}

QString hostOf(const QUrl &url, const QString &fallback)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? fallback : host;
}

} // namespace mivel::MCPSignIn
