#include "signin/wearableauth.h"

#include "app/httpexchange.h"
#include "app/settingsstore.h"
#include "platform/signalwait.h"
#include "signin/healthsynclog.h"
#include "signin/wearablesignins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>

namespace mivel::signin {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, UTC: the token record counts from the latter.
constexpr qint64 kSince2001 = 978307200;
constexpr qsizetype kMaxTokenAnswer = 256 * 1024;

QString trimmedField(const QString &typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && (typed[start] == u' ' || typed[start] == u'\t'))
        ++start;
    while (end > start && (typed[end - 1] == u' ' || typed[end - 1] == u'\t'))
        --end;
    return typed.mid(start, end - start);
}

QJsonObject objectOf(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

QString WearableTokens::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("access"), access);
    if (refresh)
        object.insert(QStringLiteral("refresh"), *refresh);
    object.insert(QStringLiteral("expires"), double(expires.toMSecsSinceEpoch()) / 1000.0 - double(kSince2001));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WearableTokens> WearableTokens::fromJson(const QString &text)
{
    const QJsonObject object = objectOf(text.toUtf8());
    const QJsonValue access = object.value(u"access");
    const QJsonValue expires = object.value(u"expires");
    if (!access.isString() || !expires.isDouble() || !std::isfinite(expires.toDouble())
        || std::abs(expires.toDouble()) > 1e11)
        return std::nullopt;
    WearableTokens tokens;
    tokens.access = access.toString();
    if (object.value(u"refresh").isString())
        tokens.refresh = object.value(u"refresh").toString();
    tokens.expires = QDateTime::fromMSecsSinceEpoch(qint64(std::llround((expires.toDouble() + double(kSince2001)) * 1000.0)),
                                                    QTimeZone::utc());
    return tokens;
}

QString oauthErrorCode(const QByteArray &body)
{
    const QJsonObject object = objectOf(body);
    QString code = object.value(u"error").toString();
    if (code.isEmpty()) {
        const QJsonArray errors = object.value(u"errors").toArray();
        if (!errors.isEmpty())
            code = errors.first().toObject().value(u"errorType").toString();
    }
    QString kept;
    for (const QChar c : code) {
        if (kept.size() >= 60)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.'
            || c == u'-')
            kept += c;
    }
    return kept;
}

QString oauthErrorText(const QByteArray &body)
{
    const QJsonObject object = objectOf(body);
    QString text = object.value(u"error_description").toString();
    if (text.isEmpty()) {
        const QJsonArray errors = object.value(u"errors").toArray();
        if (!errors.isEmpty())
            text = errors.first().toObject().value(u"message").toString();
    }
    QString plain;
    for (const QChar c : text)
        plain += c.isPrint() ? c : QChar(u' ');
    plain = plain.simplified();
    if (plain.size() > 200)
        plain = plain.left(200) + u'…';
    return plain;
}

QString freshSignInState()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(u'-');
}

bool hostIsIn(const QUrl &page, const QString &domain)
{
    const QString host = page.host().toLower();
    const QString wanted = domain.toLower();
    return !wanted.isEmpty() && (host == wanted || host.endsWith(u'.' + wanted));
}

// One refresh under way: its waiters hold it until its result is in.
struct WearableAuth::Flight : QObject {
    Q_OBJECT
public:
    std::optional<AccessTokenResult> result;
Q_SIGNALS:
    void done();
};

WearableAuth::WearableAuth(WearableAuthConfig config, Services services, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_services(std::move(services))
{
}

WearableAuth::~WearableAuth()
{
    if (m_wait)
        m_wait->end(QStringLiteral("Mivel is closing."));
}

QString WearableAuth::clientID() const
{
    return m_services.settings->stringValue(m_config.clientIDKey);
}

bool WearableAuth::hasSecret() const
{
    const auto secret = m_services.signIns->record(m_config.key).secret;
    return secret && !secret->isEmpty();
}

void WearableAuth::setClientID(const QString &typed)
{
    const QString id = trimmedField(typed);
    if (m_services.settings->stringValue(m_config.clientIDKey) == id && m_services.settings->contains(m_config.clientIDKey))
        return;
    m_services.settings->setValue(m_config.clientIDKey, id);
    Q_EMIT changed();
}

void WearableAuth::setSecret(const QString &typed)
{
    const QString secret = trimmedField(typed);
    WearableSignIn record = m_services.signIns->record(m_config.key);
    const std::optional<QString> wanted = secret.isEmpty() ? std::nullopt : std::optional<QString>(secret);
    if (record.secret == wanted)
        return;
    record.secret = wanted;
    m_services.signIns->save(m_config.key, record);
    Q_EMIT changed();
}

std::optional<WearableTokens> WearableAuth::storedTokens() const
{
    const auto text = m_services.signIns->record(m_config.key).tokens;
    if (!text)
        return std::nullopt;
    return WearableTokens::fromJson(*text);
}

void WearableAuth::saveTokens(const std::optional<WearableTokens> &tokens)
{
    WearableSignIn record = m_services.signIns->record(m_config.key);
    record.tokens = tokens ? std::optional<QString>(tokens->toJson()) : std::nullopt;
    m_services.signIns->save(m_config.key, record);
    Q_EMIT changed();
}

bool WearableAuth::signInRefused() const
{
    const auto tokens = storedTokens();
    const auto refused = m_services.signIns->record(m_config.key).refused;
    return tokens && tokens->refresh && refused && *refused == *tokens->refresh;
}

void WearableAuth::disconnect()
{
    cancelConnect();
    WearableSignIn record = m_services.signIns->record(m_config.key);
    record.tokens.reset();
    record.refused.reset();
    m_services.signIns->save(m_config.key, record);
    if (!m_config.lastSyncKey.isEmpty())
        m_services.settings->remove(m_config.lastSyncKey);
    healthSyncLog(m_config.label + QStringLiteral(" disconnected"), m_services.signIns->logFolder());
    Q_EMIT changed();
}

QString WearableAuth::notConnectedText() const
{
    return m_config.label + QStringLiteral(" isn't connected. Connect it in Mivel Settings → Health. ")
        + m_config.setup.redirectHint();
}

QUrl WearableAuth::authorizationAddress(const QString &clientID, const QString &challenge, const QString &state) const
{
    const QList<std::pair<QString, QString>> pairs{
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("redirect_uri"), m_config.redirect},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), m_config.scope},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
    };
    QString query;
    for (const auto &[name, value] : pairs) {
        if (!query.isEmpty())
            query += u'&';
        query += name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl address = m_config.authorize;
    address.setQuery(query, QUrl::StrictMode);
    return address;
}

void WearableAuth::cancelConnect()
{
    if (m_wait)
        m_wait->end(m_config.label + QStringLiteral(" sign-in stopped."));
}

QCoro::Task<std::expected<void, QString>> WearableAuth::connect()
{
    QPointer<WearableAuth> self(this);
    QCoro::Task<void> loading = m_services.signIns->ready();
    co_await std::move(loading);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    const QString id = clientID();
    if (id.isEmpty() || (m_config.secretRequired && !hasSecret()))
        co_return std::unexpected(m_config.missingClient);
    const auto pkce = MCPSignIn::pkce(48);
    if (!pkce)
        co_return std::unexpected(QStringLiteral("Mivel couldn't make a secure sign-in just now."));
    const QString state = freshSignInState();

    if (m_wait)
        m_wait->end(QString::fromLatin1(kNewerSignIn));
    auto *wait = new CodeWait(m_services.port, m_services.timeout, m_services.browserCheck, this);
    m_wait = wait;
    WaitFor what{authorizationAddress(id, pkce->challenge, state), m_config.path, state, m_config.label,
                 m_config.label + QStringLiteral(" didn't send you back to Mivel. ") + m_config.setup.redirectHint(),
                 m_config.problem};
    QCoro::Task<CodeResult> waiting = wait->code(std::move(what), m_services.hooks);
    const CodeResult code = co_await std::move(waiting);
    wait->deleteLater();
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    if (!code)
        co_return std::unexpected(code.error());

    MCPSignIn::Form form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                         {QStringLiteral("code"), *code},
                         {QStringLiteral("code_verifier"), pkce->verifier},
                         {QStringLiteral("redirect_uri"), m_config.redirect}};
    QCoro::Task<std::expected<WearableTokens, TokenFailure>> exchanging = requestTokens(std::move(form));
    const auto tokens = co_await std::move(exchanging);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    if (!tokens)
        co_return std::unexpected(tokens.error().message);
    WearableSignIn record = m_services.signIns->record(m_config.key);
    record.tokens = tokens->toJson();
    record.refused.reset();
    m_services.signIns->save(m_config.key, record);
    QCoro::Task<std::optional<QString>> flushing = m_services.signIns->flush();
    const std::optional<QString> failed = co_await std::move(flushing);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    Q_EMIT changed();
    if (failed)
        co_return std::unexpected(QStringLiteral("Mivel couldn't keep the ") + m_config.label
                                  + QStringLiteral(" sign-in in your keyring: ") + *failed
                                  + QStringLiteral(". Unlock the keyring and connect again."));
    healthSyncLog(m_config.label + QStringLiteral(" connected: a new sign-in"), m_services.signIns->logFolder());
    co_return std::expected<void, QString>();
}

QCoro::Task<std::expected<WearableTokens, TokenFailure>> WearableAuth::requestTokens(MCPSignIn::Form form)
{
    const QString grant = form.contains(QStringLiteral("grant_type")) ? form.at(QStringLiteral("grant_type")) : QString();
    const QString id = clientID();
    const auto secret = m_services.signIns->record(m_config.key).secret;
    const bool hasSecretNow = secret && !secret->isEmpty();
    const QString folder = m_services.signIns->logFolder();
    if (id.isEmpty() || (m_config.secretRequired && !hasSecretNow)) {
        healthSyncLog(m_config.label + QStringLiteral(" token (") + grant + QStringLiteral("): not sent — client ID ")
                          + (id.isEmpty() ? QStringLiteral("blank") : QStringLiteral("set")) + QStringLiteral(", secret ")
                          + (hasSecretNow ? QStringLiteral("set") : QStringLiteral("blank")),
                      folder);
        co_return std::unexpected(TokenFailure{QStringLiteral("Mivel doesn't have your ") + m_config.label
                                                   + QStringLiteral(" app's Client ID")
                                                   + (m_config.secretRequired ? QStringLiteral(" and Secret") : QString())
                                                   + QStringLiteral(". Enter ")
                                                   + (m_config.secretRequired ? QStringLiteral("them") : QStringLiteral("it"))
                                                   + QStringLiteral(" again in Settings → Health."),
                                               false});
    }
    const std::optional<QString> sentRefresh =
        form.contains(QStringLiteral("refresh_token")) ? std::optional<QString>(form.at(QStringLiteral("refresh_token")))
                                                       : std::nullopt;
    form[QStringLiteral("client_id")] = id;
    HttpRequest request;
    request.url = m_config.token;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    if (hasSecretNow) {
        if (m_config.basicAuth)
            request.headers.append({"Authorization", "Basic " + (id + u':' + *secret).toUtf8().toBase64()});
        else
            form[QStringLiteral("client_secret")] = *secret;
    }
    request.body = MCPSignIn::formBody(form);
    request.deadline = std::chrono::seconds(60);
    request.maxBody = kMaxTokenAnswer;
    request.redirects = HttpRequest::Redirects::None;
    QCoro::Task<std::expected<HttpAnswer, HttpError>> fetching = httpFetch(m_services.network, std::move(request));
    const std::expected<HttpAnswer, HttpError> answer = co_await std::move(fetching);
    if (!answer)
        co_return std::unexpected(TokenFailure{answer.error().message(), false});

    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (answer->status == 200) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer->body, &error);
        const QJsonObject object = document.object();
        if (document.isObject() && object.value(u"access_token").isString()) {
            WearableTokens tokens;
            tokens.access = object.value(u"access_token").toString();
            if (object.value(u"refresh_token").isString())
                tokens.refresh = object.value(u"refresh_token").toString();
            else
                tokens.refresh = sentRefresh; // a renewal without a new refresh token keeps the old one
            const QJsonValue lifetime = object.value(u"expires_in");
            const double seconds = lifetime.isDouble() ? lifetime.toDouble() : std::nan("");
            if (std::isfinite(seconds) && seconds >= 0 && seconds < 10.0 * 365 * 86400)
                tokens.expires = now.addSecs(qint64(seconds) - 60);
            else
                tokens.expires = now.addSecs(m_config.defaultLifetime.count());
            co_return tokens;
        }
    }
    const QString code = oauthErrorCode(answer->body);
    healthSyncLog(m_config.label + QStringLiteral(" token (") + grant + QStringLiteral(") → ")
                      + QString::number(answer->status) + QStringLiteral(": ")
                      + (code.isEmpty() ? QStringLiteral("no OAuth error") : code) + QStringLiteral(" [refresh token ")
                      + (sentRefresh && !sentRefresh->isEmpty() ? QStringLiteral("set") : QStringLiteral("blank")) + u']',
                  folder);
    const bool refusal = grant == QLatin1String("refresh_token") && (answer->status == 400 || answer->status == 401)
        && (code.isEmpty() || code == QLatin1String("invalid_grant") || code == QLatin1String("invalid_token"));
    if (refusal)
        co_return std::unexpected(TokenFailure{refusedText(m_config.label), true});
    QString why = oauthErrorText(answer->body);
    if (why.isEmpty())
        why = code;
    if (why.isEmpty())
        why = answer->status == 200 ? QStringLiteral("its answer had no token")
                                    : QStringLiteral("it answered with status ") + QString::number(answer->status);
    if (code == QLatin1String("invalid_client"))
        why += QStringLiteral(" (check the Client ID") + (m_config.secretRequired || hasSecretNow ? QStringLiteral(" and Secret") : QString())
            + QStringLiteral(" in Settings → Health)");
    co_return std::unexpected(TokenFailure{m_config.label + QStringLiteral(" refused the sign-in: ") + why, false});
}

QCoro::Task<AccessTokenResult> WearableAuth::accessToken()
{
    QPointer<WearableAuth> self(this);
    QCoro::Task<void> loading = m_services.signIns->ready();
    co_await std::move(loading);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    // A keyring that couldn't be read at launch is read again before the sign-in counts as none.
    QCoro::Task<void> reading = m_services.signIns->readAgain(m_config.key);
    co_await std::move(reading);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    if (m_services.signIns->unread(m_config.key))
        co_return std::unexpected(QStringLiteral("The keyring couldn't be read, so the %1 sign-in isn't there right now.")
                                      .arg(m_config.label));
    const std::optional<WearableTokens> tokens = storedTokens();
    if (!tokens)
        co_return std::unexpected(notConnectedText());
    if (QDateTime::currentDateTimeUtc() <= tokens->expires) {
        const QString access = tokens->access;
        co_return access;
    }
    QCoro::Task<AccessTokenResult> renewing = renew(*tokens);
    AccessTokenResult renewed = co_await std::move(renewing);
    co_return renewed;
}

QCoro::Task<AccessTokenResult> WearableAuth::renewedToken(QString rejected)
{
    QPointer<WearableAuth> self(this);
    QCoro::Task<void> loading = m_services.signIns->ready();
    co_await std::move(loading);
    if (!self)
        co_return std::unexpected(QStringLiteral("Mivel is closing."));
    const std::optional<WearableTokens> tokens = storedTokens();
    if (!tokens)
        co_return std::unexpected(notConnectedText());
    if (tokens->access != rejected) {
        // Renewed already (another caller's 401, or the expiry): the new one is tried.
        QCoro::Task<AccessTokenResult> current = accessToken();
        AccessTokenResult token = co_await std::move(current);
        co_return token;
    }
    QCoro::Task<AccessTokenResult> renewing = renew(*tokens);
    AccessTokenResult renewed = co_await std::move(renewing);
    co_return renewed;
}

AccessTokenCall WearableAuth::tokenCall()
{
    QPointer<WearableAuth> self(this);
    return [self]() -> QCoro::Task<AccessTokenResult> {
        if (!self)
            co_return std::unexpected(QStringLiteral("Mivel is closing."));
        QCoro::Task<AccessTokenResult> asking = self->accessToken();
        AccessTokenResult token = co_await std::move(asking);
        co_return token;
    };
}

QCoro::Task<AccessTokenResult> WearableAuth::renew(WearableTokens current)
{
    QPointer<WearableAuth> self(this);
    if (m_flight) {
        // One renewal for every caller: this one waits for the one under way.
        std::shared_ptr<Flight> flight = m_flight;
        while (!flight->result) {
            SignalWait wait(std::chrono::seconds(90));
            wait.on(flight.get(), &Flight::done);
            const SignalWait::Result waited = co_await wait;
            if (waited == SignalWait::Result::TimedOut)
                break;
        }
        if (!flight->result)
            co_return std::unexpected(m_config.label + QStringLiteral(" didn't answer the renewal of the sign-in."));
        const AccessTokenResult result = *flight->result;
        co_return result;
    }
    if (!current.refresh || current.refresh->isEmpty()) {
        saveTokens(std::nullopt);
        co_return std::unexpected(m_config.label + QStringLiteral(" needs signing in again (Settings → Health)."));
    }
    const QString refresh = *current.refresh;
    if (m_services.signIns->record(m_config.key).refused == refresh)
        co_return std::unexpected(refusedText(m_config.label));

    auto flight = std::make_shared<Flight>();
    m_flight = flight;
    MCPSignIn::Form form = m_config.refreshExtras;
    form[QStringLiteral("grant_type")] = QStringLiteral("refresh_token");
    form[QStringLiteral("refresh_token")] = refresh;
    QCoro::Task<std::expected<WearableTokens, TokenFailure>> asking = requestTokens(std::move(form));
    const auto tokens = co_await std::move(asking);
    AccessTokenResult result;
    if (!self) {
        result = std::unexpected(QStringLiteral("Mivel is closing."));
    } else if (tokens) {
        saveTokens(*tokens);
        result = tokens->access;
        // The renewed sign-in the keyring refused is lost at the next start: the user is told now.
        QCoro::Task<std::optional<QString>> flushing = m_services.signIns->flush();
        const std::optional<QString> refused = co_await std::move(flushing);
        if (self && refused && m_services.notify)
            m_services.notify(m_config.label + QStringLiteral(" sign-in not kept"),
                              QStringLiteral("The keyring didn't take the renewed %1 sign-in (%2), so %1 will need "
                                             "connecting again after Mivel restarts — Settings → Health.")
                                  .arg(m_config.label, *refused));
    } else {
        if (tokens.error().refused) {
            m_services.signIns->markRefused(m_config.key, m_config.label, refresh, m_services.notify);
            Q_EMIT changed();
        }
        result = std::unexpected(tokens.error().message);
    }
    if (self && m_flight == flight)
        m_flight.reset();
    flight->result = result;
    Q_EMIT flight->done();
    co_return result;
}

} // namespace mivel::signin

#include "wearableauth.moc"
