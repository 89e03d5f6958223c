#pragma once

// Before signing in to a remote MCP service the app learns where and how: it asks the service
// who protects it (protected-resource metadata, RFC 9728), reads that authorization server's
// metadata (RFC 8414 or OpenID Connect discovery), checks that it offers PKCE with S256, and
// registers itself as a public client (RFC 7591). Nothing is kept between calls.
//
// The metadata is checked before it is used: the protected resource must be the service's own
// address (RFC 9728 section 3.3), the authorization server's "issuer" must be the one the
// resource named (RFC 8414 section 3.3), and every address the app will send a sign-in or a
// token to must be https, or plain http to this machine.

#include "mcp/signinrecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {
class RunHandle;
}

namespace mivel::MCPSignIn {

// The loopback address the browser comes back to; the same text goes into the registration,
// the authorization request and the code exchange.
inline constexpr quint16 kRedirectPort = 8790;
[[nodiscard]] QString redirectAddress(quint16 port = kRedirectPort);

// The product's web page, sent as "client_uri" at registration.
inline constexpr auto kClientUri = "https://mivel.app";

inline constexpr std::chrono::seconds kDiscoveryTimeout{20};
inline constexpr std::chrono::seconds kRegistrationTimeout{60};

// Finds the service's authorization server from its MCP address.
[[nodiscard]] QCoro::Task<std::expected<Server, Failure>> discover(QNetworkAccessManager *network, QUrl mcpAddress,
                                                                   std::shared_ptr<RunHandle> stop = nullptr);

// Registers the app with the server as a public client that comes back to `redirectPort`.
[[nodiscard]] QCoro::Task<std::expected<Client, Failure>>
registerClient(QNetworkAccessManager *network, Server server, quint16 redirectPort = kRedirectPort,
               std::shared_ptr<RunHandle> stop = nullptr);

// The address of the protected-resource metadata: the quoted resource_metadata of a
// "WWW-Authenticate" value when it names one, otherwise the well-known address under the
// service's host followed by its path.
[[nodiscard]] QUrl resourceMetadataURL(const std::optional<QByteArray> &wwwAuthenticate, const QUrl &mcpAddress);

// The candidate addresses of an issuer's metadata, in the order they are tried.
[[nodiscard]] QList<QUrl> metadataURLs(const QString &issuer);

// A GET for a JSON object (status 200), with its deadline and size cap.
[[nodiscard]] QCoro::Task<std::expected<QJsonObject, Failure>> fetchJSON(QNetworkAccessManager *network, QUrl address,
                                                                         std::shared_ptr<RunHandle> stop = nullptr);

// Builds the server from the protected-resource metadata, the authorization server's metadata
// and the MCP address, checking them as described above. `issuer` is the authorization server
// the resource named (whose metadata `serverMetadata` is).
[[nodiscard]] std::expected<Server, Failure> makeServer(const QJsonObject &resourceMetadata,
                                                        const QJsonObject &serverMetadata, const QUrl &mcpAddress,
                                                        const QString &issuer);

// Whether the protected resource `resource` covers `mcpAddress`: same scheme, host and port,
// and its path is the address's path or a parent of it (the query is not part of the match).
[[nodiscard]] bool resourceCovers(const QUrl &resource, const QUrl &mcpAddress);

// Whether two issuer identifiers are the same, allowing only one trailing "/" to differ.
[[nodiscard]] bool sameIssuer(const QString &a, const QString &b);

} // namespace mivel::MCPSignIn
