#include "mcp/oauthform.h"

#include "agent/engines/runhandle.h"

#include "app/hashing.h"
#include "mcp/remotehttp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <openssl/rand.h>

#include <cmath>

namespace mivel::MCPSignIn {

QByteArray formBody(const Form &form)
{
    QByteArray body;
    for (const auto &[name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString pkceChallenge(const QString &verifier)
{
    return QString::fromLatin1(base64Url(sha256(verifier.toUtf8())));
}

std::optional<Pkce> pkce(int randomBytes)
{
    QByteArray random(randomBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(random.data()), int(random.size())) != 1)
        return std::nullopt;
    Pkce pair;
    pair.verifier = QString::fromLatin1(base64Url(random));
    pair.challenge = pkceChallenge(pair.verifier);
    return pair;
}

QString freshState()
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QString::fromLatin1(base64Url(uuid.toUtf8()));
}

QList<QueryItem> queryItems(const QByteArray &target)
{
    QList<QueryItem> items;
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return items;
    QByteArray query = target.mid(question + 1);
    if (const qsizetype hash = query.indexOf('#'); hash >= 0)
        query.truncate(hash);
    auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    for (const QByteArray &piece : query.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            items.append({decode(piece), std::nullopt});
        else
            items.append({decode(piece.left(equals)), decode(piece.mid(equals + 1))});
    }
    return items;
}

std::optional<QString> queryValue(const QList<QueryItem> &items, const QString &name)
{
    for (const QueryItem &item : items)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

bool hasQueryItem(const QList<QueryItem> &items, const QString &name)
{
    return std::any_of(items.begin(), items.end(), [&](const QueryItem &item) { return item.name == name; });
}

std::optional<Tokens> readTokens(const QByteArray &body, const Form &sent, const QDateTime &now)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(u"access_token").isString())
        return std::nullopt;
    Tokens tokens;
    tokens.access = object.value(u"access_token").toString();
    if (object.value(u"refresh_token").isString()) {
        tokens.refresh = object.value(u"refresh_token").toString();
    } else if (auto it = sent.find(QStringLiteral("refresh_token")); it != sent.end()) {
        tokens.refresh = it->second;
    }
    if (const QJsonValue lifetime = object.value(u"expires_in"); lifetime.isDouble()) {
        // Bounded so that a nonsensical lifetime cannot overflow the date: at most ten years.
        const double seconds = std::clamp(lifetime.toDouble(), 0.0, 10.0 * 365 * 86400);
        tokens.expires = now.addMSecs(qint64(std::llround(seconds * 1000.0)));
    }
    if (object.value(u"scope").isString())
        tokens.scope = object.value(u"scope").toString();
    return tokens;
}

QCoro::Task<std::expected<Tokens, Failure>> requestTokens(QNetworkAccessManager *network, Server server,
                                                          QString clientId, std::optional<QString> clientSecret,
                                                          Form form, std::shared_ptr<RunHandle> stop)
{
    form[QStringLiteral("client_id")] = clientId;
    form[QStringLiteral("resource")] = server.resource;
    if (clientSecret)
        form[QStringLiteral("client_secret")] = *clientSecret;
    if (!isSafeEndpoint(server.token))
        co_return std::unexpected(Failure::problem(
            QStringLiteral("%1 asks for the sign-in over an address that isn't safe.").arg(hostOf(server.token, QStringLiteral("The server")))));

    HttpRequest request;
    request.url = server.token;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = formBody(form);
    request.deadline = kTokenRequestTimeout;
    request.maxBody = kMaxSignInAnswerBytes;
    auto answer = co_await httpFetch(network, std::move(request), std::move(stop));
    if (!answer)
        co_return std::unexpected(Failure::network(answer.error().message()));
    if (answer->status == 200)
        if (auto tokens = readTokens(answer->body, form, QDateTime::currentDateTimeUtc()))
            co_return *tokens;
    co_return std::unexpected(Failure::tokenRefused(answer->status, answer->body));
}

} // namespace mivel::MCPSignIn
