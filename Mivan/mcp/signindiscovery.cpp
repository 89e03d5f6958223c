#include "mcp/signindiscovery.h"

#include "agent/engines/runhandle.h"

#include "mcp/oauthform.h"
#include "mcp/remotehttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace mivel::MCPSignIn {
namespace {

// A path as decoded text without a trailing "/"; "/" alone counts as empty.
QString pathTail(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

std::optional<QStringList> textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts << item.toString();
    }
    return texts;
}

std::optional<QUrl> urlOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

QString unsafeMessage(const QString &host)
{
    return QStringLiteral("%1 asks for the sign-in over an address that isn't safe (it must be https).").arg(host);
}

} // namespace

QString redirectAddress(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
}

QUrl resourceMetadataURL(const std::optional<QByteArray> &wwwAuthenticate, const QUrl &mcpAddress)
{
    if (wwwAuthenticate) {
        static const QRegularExpression quoted(QStringLiteral("resource_metadata=\"([^\"]+)\""));
        const QRegularExpressionMatch match = quoted.match(QString::fromUtf8(*wwwAuthenticate));
        if (match.hasMatch()) {
            const QUrl url(match.captured(1), QUrl::StrictMode);
            if (url.isValid() && !url.isRelative())
                return url;
        }
    }
    QUrl wellKnown = mcpAddress;
    wellKnown.setQuery(QString());
    wellKnown.setPath(QStringLiteral("/.well-known/oauth-protected-resource") + pathTail(mcpAddress), QUrl::DecodedMode);
    return wellKnown;
}

QList<QUrl> metadataURLs(const QString &issuer)
{
    const QUrl url(issuer, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    const QString tail = pathTail(url);
    QUrl originUrl = url;
    originUrl.setPath(QString());
    originUrl.setQuery(QString());
    QString origin = originUrl.toString(QUrl::FullyEncoded);
    if (origin.isEmpty())
        origin = issuer;
    QString trimmed = issuer;
    while (trimmed.startsWith(u'/'))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QStringList texts{origin + QStringLiteral("/.well-known/oauth-authorization-server") + tail,
                            origin + QStringLiteral("/.well-known/openid-configuration") + tail,
                            trimmed + QStringLiteral("/.well-known/openid-configuration")};
    QStringList seen;
    QList<QUrl> candidates;
    for (const QString &text : texts) {
        if (seen.contains(text))
            continue;
        seen << text;
        const QUrl candidate(text, QUrl::StrictMode);
        if (candidate.isValid() && !candidate.isRelative())
            candidates << candidate;
    }
    return candidates;
}

bool sameIssuer(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return (a.endsWith(u'/') && a.chopped(1) == b) || (b.endsWith(u'/') && b.chopped(1) == a);
}

bool resourceCovers(const QUrl &resource, const QUrl &mcpAddress)
{
    if (!resource.isValid() || resource.isRelative() || resource.hasFragment())
        return false;
    if (resource.scheme().compare(mcpAddress.scheme(), Qt::CaseInsensitive) != 0
        || resource.host().compare(mcpAddress.host(), Qt::CaseInsensitive) != 0
        || resource.port(resource.scheme() == u"https" ? 443 : 80)
               != mcpAddress.port(mcpAddress.scheme() == u"https" ? 443 : 80))
        return false;
    QString wanted = resource.path(QUrl::FullyEncoded);
    QString path = mcpAddress.path(QUrl::FullyEncoded);
    if (!wanted.endsWith(u'/'))
        wanted += u'/';
    if (!path.endsWith(u'/'))
        path += u'/';
    return path.startsWith(wanted);
}

std::expected<Server, Failure> makeServer(const QJsonObject &resourceMetadata, const QJsonObject &serverMetadata,
                                          const QUrl &mcpAddress, const QString &issuer)
{
    const QString host = hostOf(mcpAddress, QStringLiteral("The server"));
    Server server;

    const auto authorize = urlOf(serverMetadata.value(u"authorization_endpoint"));
    const auto token = urlOf(serverMetadata.value(u"token_endpoint"));
    if (!authorize || !token)
        return std::unexpected(Failure::problem(QStringLiteral("%1 doesn't say where to sign in.").arg(host)));
    const auto methods = textList(serverMetadata.value(u"code_challenge_methods_supported"));
    if (!methods || !methods->contains(QStringLiteral("S256")))
        return std::unexpected(Failure::problem(QStringLiteral("%1 doesn't support a safe sign-in (PKCE).").arg(host)));

    // RFC 9728 section 3.3: metadata that names another resource must not be used.
    if (const QJsonValue resource = resourceMetadata.value(u"resource"); resource.isString()) {
        if (!resourceCovers(QUrl(resource.toString(), QUrl::StrictMode), mcpAddress))
            return std::unexpected(Failure::problem(
                QStringLiteral("%1's sign-in details are for another address (%2).").arg(host, resource.toString())));
        server.resource = resource.toString();
    } else {
        server.resource = mcpAddress.toString(QUrl::FullyEncoded);
    }

    // RFC 8414 section 3.3: the metadata's issuer must be the one its address was made from.
    const QJsonValue named = serverMetadata.value(u"issuer");
    if (!named.isString() || !sameIssuer(named.toString(), issuer))
        return std::unexpected(Failure::problem(QStringLiteral("%1's sign-in server doesn't match the one it names.").arg(host)));
    server.issuer = named.toString();

    server.authorize = *authorize;
    server.token = *token;
    server.registration = urlOf(serverMetadata.value(u"registration_endpoint"));
    server.revoke = urlOf(serverMetadata.value(u"revocation_endpoint"));
    for (const std::optional<QUrl> &endpoint : {std::optional(server.authorize), std::optional(server.token),
                                                server.registration, server.revoke})
        if (endpoint && !isSafeEndpoint(*endpoint))
            return std::unexpected(Failure::problem(unsafeMessage(host)));

    if (auto scopes = textList(resourceMetadata.value(u"scopes_supported")))
        server.scopes = *scopes;
    else if (auto scopes = textList(serverMetadata.value(u"scopes_supported")))
        server.scopes = *scopes;
    const QJsonValue sendsIssuer = serverMetadata.value(u"authorization_response_iss_parameter_supported");
    server.sendsIssuer = sendsIssuer.isBool() && sendsIssuer.toBool();
    return server;
}

QCoro::Task<std::expected<QJsonObject, Failure>> fetchJSON(QNetworkAccessManager *network, QUrl address,
                                                           std::shared_ptr<RunHandle> stop)
{
    const QString nothing = QStringLiteral("Nothing to read at %1.").arg(address.toString(QUrl::FullyEncoded));
    if (!isSafeEndpoint(address))
        co_return std::unexpected(Failure::problem(unsafeMessage(hostOf(address, QStringLiteral("The server")))));
    HttpRequest request;
    request.url = address;
    request.verb = "GET";
    request.headers = {{"Accept", "application/json"}};
    request.deadline = kDiscoveryTimeout;
    request.maxBody = kMaxSignInAnswerBytes;
    request.redirects = HttpRequest::Redirects::SameOrigin;
    auto answer = co_await httpFetch(network, std::move(request), std::move(stop));
    if (!answer)
        co_return std::unexpected(Failure::network(answer.error().message()));
    if (answer->status != 200)
        co_return std::unexpected(Failure::problem(nothing));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer->body, &error);
    if (error.error != QJsonParseError::NoError)
        co_return std::unexpected(Failure::problem(
            QStringLiteral("The answer of %1 couldn't be read: %2.").arg(address.toString(QUrl::FullyEncoded), error.errorString())));
    if (!document.isObject())
        co_return std::unexpected(Failure::problem(nothing));
    co_return document.object();
}

QCoro::Task<std::expected<Server, Failure>> discover(QNetworkAccessManager *network, QUrl mcpAddress,
                                                     std::shared_ptr<RunHandle> stop)
{
    const QString host = hostOf(mcpAddress, QStringLiteral("The server"));
    if (!isSafeEndpoint(mcpAddress))
        co_return std::unexpected(Failure::problem(unsafeMessage(host)));

    // 1. Probe: the service's refusal names its metadata; a failed probe goes on without it.
    std::optional<QByteArray> challenge;
    {
        HttpRequest probe;
        probe.url = mcpAddress;
        probe.verb = "POST";
        probe.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json, text/event-stream"}};
        probe.body = R"({"jsonrpc":"2.0","id":0,"method":"ping"})";
        probe.deadline = kDiscoveryTimeout;
        probe.maxBody = kMaxSignInAnswerBytes;
        // The body is not looked at: a successful answer (a stream, perhaps) ends with its
        // first bytes; a refusal is short and read to its end.
        auto answer = co_await httpFetch(network, std::move(probe), stop, [](QByteArrayView, const HttpAnswer &soFar) {
            return soFar.status >= 200 && soFar.status <= 299;
        });
        if (answer)
            challenge = answer->header("WWW-Authenticate");
    }

    // 2-3. The protected-resource metadata.
    const QUrl metadataAddress = resourceMetadataURL(challenge, mcpAddress);
    auto resourceMetadata = co_await fetchJSON(network, metadataAddress, stop);
    if (!resourceMetadata)
        co_return std::unexpected(resourceMetadata.error());

    // 4-5. Who signs in.
    const auto servers = textList(resourceMetadata->value(u"authorization_servers"));
    if (!servers || servers->isEmpty())
        co_return std::unexpected(Failure::problem(QStringLiteral("%1 doesn't name where to sign in.").arg(host)));
    const QString issuer = servers->first();
    const QList<QUrl> candidates = metadataURLs(issuer);
    if (candidates.isEmpty())
        co_return std::unexpected(Failure::problem(QStringLiteral("%1's sign-in couldn't be found.").arg(host)));
    const QUrl issuerUrl(issuer, QUrl::StrictMode);
    if (!isSafeEndpoint(issuerUrl) || issuerUrl.hasQuery() || issuerUrl.hasFragment())
        co_return std::unexpected(Failure::problem(unsafeMessage(host)));

    // 6. The first candidate that answers with a JSON object.
    std::optional<QJsonObject> serverMetadata;
    for (const QUrl &candidate : candidates) {
        auto fetched = co_await fetchJSON(network, candidate, stop);
        if (fetched) {
            serverMetadata = std::move(*fetched);
            break;
        }
    }
    if (!serverMetadata)
        co_return std::unexpected(Failure::problem(QStringLiteral("%1's sign-in couldn't be found.").arg(host)));

    co_return makeServer(*resourceMetadata, *serverMetadata, mcpAddress, issuer);
}

QCoro::Task<std::expected<Client, Failure>> registerClient(QNetworkAccessManager *network, Server server,
                                                           quint16 redirectPort, std::shared_ptr<RunHandle> stop)
{
    if (!server.registration)
        co_return std::unexpected(Failure::problem(
            QStringLiteral("This service doesn't let apps register themselves yet, so Mivel can't sign in to it.")));
    if (!isSafeEndpoint(*server.registration))
        co_return std::unexpected(Failure::problem(unsafeMessage(hostOf(*server.registration, QStringLiteral("The server")))));

    QJsonObject body{
        {QStringLiteral("client_name"), QStringLiteral("Mivel")},
        {QStringLiteral("client_uri"), QString::fromLatin1(kClientUri)},
        {QStringLiteral("redirect_uris"), QJsonArray{redirectAddress(redirectPort)}},
        {QStringLiteral("grant_types"), QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}},
        {QStringLiteral("response_types"), QJsonArray{QStringLiteral("code")}},
        {QStringLiteral("token_endpoint_auth_method"), QStringLiteral("none")},
    };
    if (!server.scopes.isEmpty())
        body.insert(QStringLiteral("scope"), server.scopes.join(u' '));

    HttpRequest request;
    request.url = *server.registration;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.deadline = kRegistrationTimeout;
    request.maxBody = kMaxSignInAnswerBytes;
    auto answer = co_await httpFetch(network, std::move(request), std::move(stop));
    if (!answer)
        co_return std::unexpected(Failure::network(answer.error().message()));
    const QString refused = QStringLiteral("The service didn't let Mivel register: ") + leadingText(answer->body, 160);
    if (answer->status < 200 || answer->status > 299)
        co_return std::unexpected(Failure::problem(refused));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer->body, &error);
    if (error.error != QJsonParseError::NoError)
        co_return std::unexpected(Failure::problem(
            QStringLiteral("The service's registration answer couldn't be read: %1.").arg(error.errorString())));
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(u"client_id").isString())
        co_return std::unexpected(Failure::problem(refused));
    Client client;
    client.id = object.value(u"client_id").toString();
    if (object.value(u"client_secret").isString())
        client.secret = object.value(u"client_secret").toString();
    co_return client;
}

} // namespace mivel::MCPSignIn
