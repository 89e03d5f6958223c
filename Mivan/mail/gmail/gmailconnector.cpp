#include "mail/gmail/gmailconnector.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmaillog.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/gmail/gmailtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "platform/signalwait.h"

#include <map>

namespace mivel::gmail {

namespace {

const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

QString firstAccount()
{
    return QString::fromLatin1(kFirstAccount);
}

QString textMember(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

bool hasText(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).isString();
}

QString pathWithoutQuery(const QString &path)
{
    const qsizetype mark = path.indexOf(u'?');
    return mark < 0 ? path : path.left(mark);
}

bool repeatable(int status, const QString &reason)
{
    return status == 429 || status == 500 || status == 502 || status == 503 || status == 504
        || (status == 403 && reason.toLower().contains(u"ratelimit"));
}

Failure networkFailure(const HttpError &error)
{
    return {Failure::Kind::Network, error.message(), 0};
}

} // namespace

QString encodeTokens(const Tokens &tokens)
{
    QJsonObject object;
    object.insert(QStringLiteral("access"), tokens.access);
    if (tokens.refresh)
        object.insert(QStringLiteral("refresh"), *tokens.refresh);
    object.insert(QStringLiteral("expires"), double(kReferenceDate.msecsTo(tokens.expires)) / 1000.0);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<Tokens> decodeTokens(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    if (!o.value(u"access").isString() || !o.value(u"expires").isDouble())
        return std::nullopt;
    const QJsonValue refresh = o.value(u"refresh");
    if (!refresh.isUndefined() && !refresh.isNull() && !refresh.isString())
        return std::nullopt;
    const double seconds = o.value(u"expires").toDouble();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    Tokens tokens;
    tokens.access = o.value(u"access").toString();
    if (refresh.isString())
        tokens.refresh = refresh.toString();
    tokens.expires = kReferenceDate.addMSecs(qint64(seconds * 1000.0));
    return tokens;
}

struct Connector::Renewal {
    WorkSignal signal;
    std::optional<Result<Tokens>> result;
};

Connector::Connector(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

Connector::~Connector() = default;

Hosts Connector::hosts() const
{
    return gmail::hosts(*m_services.settings);
}

// ---- tokens and accounts

std::optional<Tokens> Connector::savedTokens(const QString &account) const
{
    const SignIn record = m_services.signIns->record(account);
    if (!record.tokens)
        return std::nullopt;
    return decodeTokens(*record.tokens);
}

void Connector::saveTokens(const QString &account, const std::optional<Tokens> &tokens)
{
    SignIn record = m_services.signIns->record(account);
    record.tokens = tokens ? std::optional<QString>(encodeTokens(*tokens)) : std::nullopt;
    m_services.signIns->save(account, record);
}

void Connector::saveClientSecret(const QString &typed)
{
    SignIn record = m_services.signIns->record(firstAccount());
    record.secret = trimmedSecret(typed);
    m_services.signIns->save(firstAccount(), record);
}

bool Connector::signInRefused(const QString &account) const
{
    const SignIn record = m_services.signIns->record(account);
    if (!record.refused)
        return false;
    const auto tokens = savedTokens(account);
    if (!tokens || !tokens->refresh)
        return false;
    return *record.refused == *tokens->refresh;
}

QStringList Connector::accountIDs() const
{
    QStringList ids{firstAccount()};
    ids += listedAccounts(*m_services.settings);
    QStringList connected;
    for (const QString &id : ids)
        if (m_services.signIns->record(id).tokens)
            connected.push_back(id);
    return connected;
}

QStringList Connector::readableAccounts() const
{
    QStringList readable;
    for (const QString &id : accountIDs())
        if (!signInRefused(id))
            readable.push_back(id);
    return readable;
}

QStringList Connector::connectedAddresses() const
{
    QStringList addresses;
    for (const QString &id : accountIDs()) {
        const QString address = m_services.settings->stringValue(settingsKey(id, QStringLiteral("address")));
        if (!address.isEmpty())
            addresses.push_back(address);
    }
    return addresses;
}

void Connector::noteRenewalRefused(const QString &account, const QString &refreshToken)
{
    SignIn record = m_services.signIns->record(account);
    if (record.refused == refreshToken)
        return;
    record.refused = refreshToken;
    m_services.signIns->save(account, record);
    gmail::log(QStringLiteral("Google turned down the renewal of the sign-in: no more tries until Gmail is connected again")
               + accountSuffix(account));
    const QString address = m_services.settings->stringValue(settingsKey(account, QStringLiteral("address")));
    if (m_services.notify)
        m_services.notify(QStringLiteral("Gmail sign-in expired"),
                          QStringLiteral("Connect ") + (address.isEmpty() ? QStringLiteral("Gmail") : address)
                              + QStringLiteral(" again in Mivel Settings → Mail to keep reading it."));
}

QCoro::Task<Result<HttpAnswer>> Connector::send(HttpRequest request)
{
    auto answer = co_await httpFetch(m_services.network, std::move(request));
    if (!answer)
        co_return std::unexpected(networkFailure(answer.error()));
    co_return std::move(*answer);
}

QCoro::Task<Result<Tokens>> Connector::requestTokens(QList<std::pair<QString, QString>> fields)
{
    const QString clientID = m_services.settings->stringValue(QString::fromLatin1(kClientIDKey));
    const QString secret = m_services.signIns->record(firstAccount()).secret.value_or(QString());
    if (clientID.isEmpty() || secret.isEmpty())
        co_return std::unexpected(Failure::problem(QStringLiteral(
            "Mivel doesn't have your Google Client ID and Client Secret. Enter them again in Settings → Mail.")));

    std::map<QString, QString> form;
    for (const auto &[name, value] : fields)
        form.insert_or_assign(name, value);
    form.insert_or_assign(QStringLiteral("client_id"), clientID);
    form.insert_or_assign(QStringLiteral("client_secret"), secret);
    QList<std::pair<QString, QString>> sorted(form.begin(), form.end());
    const QString grantType = form.count(QStringLiteral("grant_type")) ? form.at(QStringLiteral("grant_type")) : QString();

    HttpRequest request;
    QUrl url = hosts().token;
    url.setPath(QStringLiteral("/token"));
    request.url = url;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = formEncoded(sorted).toUtf8();
    request.inactivity = std::chrono::seconds(30);
    request.deadline = std::chrono::seconds(120);
    request.maxBody = 256 * 1024;
    auto answer = co_await send(std::move(request));
    if (!answer)
        co_return std::unexpected(answer.error());

    const QJsonDocument document = QJsonDocument::fromJson(answer->body);
    const QJsonObject json = document.isObject() ? document.object() : QJsonObject();
    const int status = answer->status;
    if (status == 200 && hasText(json, "access_token")) {
        if (grantType == u"authorization_code" && hasText(json, "scope")) {
            const QStringList scopes = textMember(json, "scope").split(u' ', Qt::SkipEmptyParts);
            if (!scopes.contains(QString::fromLatin1(kReadOnlyScope)))
                co_return std::unexpected(Failure::problem(QStringLiteral(
                    "Google didn't give Mivel permission to read your mail. Connect again and, on Google's page, allow "
                    "Mivel to view your email messages.")));
        }
        Tokens tokens;
        tokens.access = textMember(json, "access_token");
        if (hasText(json, "refresh_token"))
            tokens.refresh = textMember(json, "refresh_token");
        else if (form.count(QStringLiteral("refresh_token")))
            tokens.refresh = form.at(QStringLiteral("refresh_token"));
        const QJsonValue expiresIn = json.value(u"expires_in");
        const double lifetime = expiresIn.isDouble() && std::isfinite(expiresIn.toDouble())
            ? std::clamp(expiresIn.toDouble(), 0.0, 1e9)
            : 3600.0;
        tokens.expires = QDateTime::currentDateTimeUtc().addMSecs(qint64((lifetime - 60.0) * 1000.0));
        co_return tokens;
    }

    const QString error = textMember(json, "error");
    QString detail = textMember(json, "error_description");
    if (!hasText(json, "error_description") && error.isEmpty())
        detail = leadingText(answer->body);
    gmail::log(QStringLiteral("token (") + grantType + QStringLiteral(") → ") + QString::number(status) + QStringLiteral(": ")
               + error + u' ' + detail);
    if (grantType == u"refresh_token") {
        if (status == 429 || status < 400 || status > 499)
            co_return std::unexpected(Failure::problem(
                QStringLiteral("Google couldn't renew the Gmail sign-in just now (error %1). Mivel tries again later.").arg(status),
                status));
        co_return std::unexpected(Failure::expired());
    }
    if (error == u"invalid_client" || status == 401)
        co_return std::unexpected(Failure::problem(
            QStringLiteral("Google didn't accept the Client ID and Secret. Copy both again from your Desktop app client (")
                + QString::fromLatin1(kConsoleAddress)
                + QStringLiteral(" → APIs & Services → Credentials), then connect again."),
            status));
    co_return std::unexpected(
        Failure::problem(QStringLiteral("Google refused the sign-in: ") + (detail.isEmpty() ? error : detail), status));
}

QCoro::Task<Result<Tokens>> Connector::renew(QString refreshToken)
{
    QList<std::pair<QString, QString>> fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                              {QStringLiteral("refresh_token"), refreshToken}};
    co_return co_await requestTokens(std::move(fields));
}

QCoro::Task<Result<QString>> Connector::accessToken(QString account)
{
    const auto tokens = savedTokens(account);
    if (!tokens)
        co_return std::unexpected(Failure::problem(QStringLiteral("Gmail isn't connected. Connect it in Mivel Settings → Mail.")));
    if (tokens->expires >= QDateTime::currentDateTimeUtc())
        co_return tokens->access;
    if (!tokens->refresh || tokens->refresh->isEmpty()) {
        saveTokens(account, std::nullopt);
        co_return std::unexpected(Failure::problem(QStringLiteral("Gmail needs connecting again (Settings → Mail).")));
    }
    const QString refresh = *tokens->refresh;
    if (m_services.signIns->record(account).refused == refresh)
        co_return std::unexpected(Failure::expired());
    co_return co_await renewFor(account, refresh);
}

QCoro::Task<Result<QString>> Connector::renewFor(QString account, QString refreshToken)
{
    if (auto running = m_renewals.value(account)) {
        while (!running->result) {
            SignalWait wait;
            wait.on(&running->signal, &WorkSignal::finished);
            co_await wait;
        }
        const Result<Tokens> shared = *running->result;
        if (!shared)
            co_return std::unexpected(shared.error());
        co_return shared->access;
    }

    // A temporary failure rests the renewals of the account for a while, doubling each time, so
    // that a token endpoint in trouble is not asked again by every call.
    if (m_rests.contains(account) && QDateTime::currentDateTimeUtc() < m_rests.value(account).until)
        co_return std::unexpected(m_rests.value(account).failure);

    auto renewal = std::make_shared<Renewal>();
    m_renewals.insert(account, renewal);
    auto result = co_await renew(refreshToken);
    if (result) {
        m_rests.remove(account);
        const auto stored = savedTokens(account);
        if (stored && stored->refresh == refreshToken)
            saveTokens(account, *result);
    } else if (result.error().kind == Failure::Kind::Expired) {
        m_rests.remove(account);
        noteRenewalRefused(account, refreshToken);
    } else {
        RenewalRest rest = m_rests.value(account);
        rest.length = rest.length.count() == 0 ? m_timing.renewalRest : std::min(rest.length * 2, m_timing.longestRenewalRest);
        rest.until = QDateTime::currentDateTimeUtc().addMSecs(rest.length.count());
        rest.failure = result.error();
        m_rests.insert(account, rest);
    }
    renewal->result = result;
    m_renewals.remove(account);
    Q_EMIT renewal->signal.finished();
    if (!result)
        co_return std::unexpected(result.error());
    co_return result->access;
}

// ---- the REST client

QCoro::Task<Result<Reply>> Connector::request(QString account, QString path, std::chrono::seconds timeout)
{
    bool renewed = false;
    int repeats = 0;
    for (;;) {
        auto token = co_await accessToken(account);
        if (!token)
            co_return std::unexpected(token.error());
        QUrl url = hosts().api;
        const QString base = url.path().endsWith(u'/') ? url.path().chopped(1) : url.path();
        const QUrl address(url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) + base
                           + QStringLiteral("/gmail/v1/users/me") + path, QUrl::StrictMode);
        if (!address.isValid() || !path.startsWith(u'/'))
            co_return std::unexpected(Failure::problem(QStringLiteral("That Gmail address isn't valid.")));
        HttpRequest request;
        request.url = address;
        request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Accept", "application/json"}};
        // The time-out is an idle one, as Google's clients have it; the whole answer gets more.
        request.inactivity = timeout;
        request.deadline = timeout * 4;
        request.maxBody = 64 * 1024 * 1024; // attachments of up to 15 MB as base64url, with room
        auto answer = co_await send(std::move(request));
        if (!answer)
            co_return std::unexpected(answer.error());
        const int status = answer->status;
        if (status == 200)
            co_return Reply{std::move(answer->body)};
        if (status == 404)
            co_return std::unexpected(Failure::notFound());
        if (status == 401 && !renewed) {
            // The token was refused: mark it run out (unless another call renewed it meanwhile).
            if (auto stored = savedTokens(account); stored && stored->access == *token) {
                stored->expires = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
                saveTokens(account, *stored);
            }
            renewed = true;
            continue;
        }
        const auto [reason, message] = googleError(answer->body);
        if (repeatable(status, reason) && repeats < 2) {
            const auto wait = repeats == 0 ? m_timing.firstRepeat : m_timing.secondRepeat;
            ++repeats;
            co_await sleepFor(wait);
            continue;
        }
        gmail::log(pathWithoutQuery(path) + QStringLiteral(" → ") + QString::number(status) + QStringLiteral(": ") + reason
                   + u' ' + message.left(200));
        co_return std::unexpected(apiProblem(status, reason, message));
    }
}

QCoro::Task<Result<QList<MailHeader>>> Connector::search(QString account, QString query, int limit)
{
    const int wanted = std::clamp(limit, 1, 500);
    QStringList ids;
    std::optional<QString> pageToken;
    for (int page = 0; page < 10; ++page) {
        QList<std::pair<QString, QString>> members{{QStringLiteral("q"), query},
                                                   {QStringLiteral("maxResults"),
                                                    QString::number(std::min<qsizetype>(500, wanted - ids.size()))}};
        if (pageToken)
            members.push_back({QStringLiteral("pageToken"), *pageToken});
        const QString path = QStringLiteral("/messages?") + formEncoded(members);
        auto body = co_await request(account, path, std::chrono::seconds(30));
        if (!body)
            co_return std::unexpected(body.error());
        auto listing = decodeListPage(body->body);
        if (!listing)
            co_return std::unexpected(listing.error());
        for (const auto &ref : listing->messages)
            if (!ids.contains(ref.id))
                ids.push_back(ref.id);
        pageToken = listing->nextPageToken;
        if (!pageToken || ids.size() >= wanted)
            break;
    }
    if (ids.size() > wanted)
        ids.resize(wanted);
    if (ids.isEmpty())
        co_return QList<MailHeader>();
    std::function<QCoro::Task<Result<std::optional<MailHeader>>>(QString)> fetch = [this, account](QString id) {
        return headerOrNothing(account, std::move(id));
    };
    co_return co_await concurrentMap<MailHeader, QString>(ids, 6, fetch, &m_mostInFlight);
}

QCoro::Task<Result<Message>> Connector::fetchMessage(QString account, QString id)
{
    const auto segment = pathSegment(id);
    if (!segment)
        co_return std::unexpected(segment.error());
    const QString path = QStringLiteral("/messages/") + *segment + QStringLiteral("?format=full");
    auto body = co_await request(account, path, std::chrono::seconds(30));
    if (!body) {
        if (body.error().kind == Failure::Kind::NotFound)
            co_return std::unexpected(Failure::problem(QStringLiteral("That email isn't in Gmail anymore."), 404));
        co_return std::unexpected(body.error());
    }
    co_return decodeMessage(body->body);
}

QCoro::Task<Result<QString>> Connector::fetchAttachment(QString account, QString messageID, QString attachmentID)
{
    const auto message = pathSegment(messageID);
    if (!message)
        co_return std::unexpected(message.error());
    const auto attachment = attachmentSegment(attachmentID);
    if (!attachment)
        co_return std::unexpected(attachment.error());
    const QString path = QStringLiteral("/messages/") + *message + QStringLiteral("/attachments/") + *attachment;
    auto body = co_await request(account, path, std::chrono::seconds(90));
    if (!body)
        co_return std::unexpected(body.error());
    co_return decodeAttachmentData(body->body);
}

QCoro::Task<Result<MailHeader>> Connector::fetchHeader(QString account, QString id)
{
    const auto segment = pathSegment(id);
    if (!segment)
        co_return std::unexpected(segment.error());
    const QString path = QStringLiteral("/messages/") + *segment + u'?'
        + formEncoded({{QStringLiteral("format"), QStringLiteral("metadata")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Subject")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("From")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Date")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Message-ID")}});
    auto body = co_await request(account, path, std::chrono::seconds(30));
    if (!body)
        co_return std::unexpected(body.error());
    auto message = decodeMessage(body->body);
    if (!message)
        co_return std::unexpected(message.error());
    co_return mailHeader(account, *message);
}

QCoro::Task<Result<std::optional<MailHeader>>> Connector::headerOrNothing(QString account, QString id)
{
    auto header = co_await fetchHeader(std::move(account), std::move(id));
    if (!header) {
        if (header.error().kind == Failure::Kind::NotFound)
            co_return std::optional<MailHeader>();
        co_return std::unexpected(header.error());
    }
    co_return std::optional<MailHeader>(std::move(*header));
}

QCoro::Task<Result<QString>> Connector::authenticationResults(QString account, QString id)
{
    const auto segment = pathSegment(id);
    if (!segment)
        co_return std::unexpected(segment.error());
    const QString path = QStringLiteral("/messages/") + *segment + u'?'
        + formEncoded({{QStringLiteral("format"), QStringLiteral("metadata")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Authentication-Results")}});
    auto body = co_await request(account, path, std::chrono::seconds(30));
    if (!body)
        co_return std::unexpected(body.error());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body->body, &error);
    if (error.error != QJsonParseError::NoError)
        co_return std::unexpected(Failure{Failure::Kind::Decoding, QStringLiteral("Gmail's answer could not be read."), 0});
    const QJsonObject payload = document.object().value(u"payload").toObject();
    QStringList lines;
    for (const QJsonValue &header : payload.value(u"headers").toArray()) {
        const QJsonValue value = header.toObject().value(u"value");
        if (value.isString())
            lines.push_back(QStringLiteral("Authentication-Results: ") + value.toString());
    }
    co_return lines.join(u'\n');
}

QCoro::Task<Result<Profile>> Connector::readProfile(QString account)
{
    auto body = co_await request(account, QStringLiteral("/profile"), std::chrono::seconds(30));
    if (!body)
        co_return std::unexpected(body.error());
    co_return decodeProfile(body->body);
}

QCoro::Task<Result<std::optional<QList<ThreadMessage>>>> Connector::fetchThread(QString account, QString threadID)
{
    const auto segment = pathSegment(threadID);
    if (!segment)
        co_return std::unexpected(segment.error());
    const QString path = QStringLiteral("/threads/") + *segment + u'?'
        + formEncoded({{QStringLiteral("format"), QStringLiteral("metadata")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("From")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Subject")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("Message-ID")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("List-Unsubscribe")},
                       {QStringLiteral("metadataHeaders"), QStringLiteral("List-Id")}});
    auto body = co_await request(account, path, std::chrono::seconds(30));
    if (!body)
        co_return std::optional<QList<ThreadMessage>>();
    auto page = decodeThreadPage(body->body);
    if (!page)
        co_return std::optional<QList<ThreadMessage>>();
    QList<ThreadMessage> messages;
    for (const Message &message : *page)
        messages.push_back(threadMessage(account, message));
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ThreadMessage &a, const ThreadMessage &b) { return a.date < b.date; });
    co_return std::optional(messages);
}

QCoro::Task<Result<QList<QList<ThreadMessage>>>> Connector::recentThreads(QString account, int days, int limit)
{
    const QString path = QStringLiteral("/messages?")
        + formEncoded({{QStringLiteral("q"), inboxQuery(days)}, {QStringLiteral("maxResults"), QStringLiteral("100")}});
    auto body = co_await request(account, path, std::chrono::seconds(30));
    if (!body)
        co_return std::unexpected(body.error());
    auto listing = decodeListPage(body->body);
    if (!listing)
        co_return std::unexpected(listing.error());
    QStringList threads;
    for (const auto &ref : listing->messages)
        if (ref.threadId && !threads.contains(*ref.threadId))
            threads.push_back(*ref.threadId);
    if (threads.size() > std::max(limit, 0))
        threads.resize(std::max(limit, 0));
    std::function<QCoro::Task<Result<std::optional<QList<ThreadMessage>>>>(QString)> fetch = [this, account](QString id) {
        return fetchThread(account, std::move(id));
    };
    co_return co_await concurrentMap<QList<ThreadMessage>, QString>(threads, 6, fetch);
}

QCoro::Task<Result<std::optional<File>>> Connector::fetchFile(QString account, Part part, QString messageID, qint64 limit)
{
    if (!part.body)
        co_return std::optional<File>();
    QString text;
    if (part.body->data) {
        text = *part.body->data;
    } else if (part.body->attachmentId) {
        auto data = co_await fetchAttachment(account, messageID, *part.body->attachmentId);
        if (!data) {
            if (data.error().kind == Failure::Kind::NotFound)
                co_return std::optional<File>();
            co_return std::unexpected(data.error());
        }
        text = *data;
    } else {
        co_return std::optional<File>();
    }
    const auto bytes = base64URLDecoded(text);
    if (!bytes || bytes->isEmpty() || bytes->size() > limit)
        co_return std::optional<File>();
    File file;
    file.name = fileName(part);
    file.claimedType = part.mimeType.value_or(QStringLiteral("application/octet-stream"));
    file.mimeType = sniffedType(*bytes, file.claimedType);
    file.data = *bytes;
    co_return std::optional(std::move(file));
}

QCoro::Task<Result<QList<File>>> Connector::fetchFiles(QString account, QString messageID, QStringList kinds, qint64 limit)
{
    auto message = co_await fetchMessage(account, messageID);
    if (!message)
        co_return std::unexpected(message.error());
    if (!message->payload)
        co_return QList<File>();
    const QSet<QString> wanted = normalisedKinds(kinds);
    QList<Part> candidates = fileParts(wanted, mimeTypes(wanted), limit, *message->payload);
    if (candidates.size() > 6)
        candidates.resize(6);
    std::function<QCoro::Task<Result<std::optional<File>>>(Part)> fetch = [this, account, messageID, limit](Part part) {
        return fetchFile(account, std::move(part), messageID, limit);
    };
    co_return co_await concurrentMap<File, Part>(candidates, 3, fetch);
}

namespace {

void detachedTextParts(const Part &part, QList<qsizetype> path, QList<std::pair<QList<qsizetype>, QString>> &out)
{
    if (path.size() > 64)
        return;
    const QString type = part.mimeType.value_or(QString()).toLower();
    if (!isAttachment(part) && (type == u"text/plain" || type == u"text/html") && part.body && !part.body->data
        && part.body->attachmentId)
        out.push_back({path, *part.body->attachmentId});
    for (qsizetype i = 0; i < part.parts.size(); ++i) {
        QList<qsizetype> child = path;
        child.push_back(i);
        detachedTextParts(part.parts[i], child, out);
    }
}

void setBodyData(Part &root, const QList<qsizetype> &path, const QString &data)
{
    Part *part = &root;
    for (qsizetype index : path) {
        if (index < 0 || index >= part->parts.size())
            return;
        part = &part->parts[index];
    }
    Body body;
    body.size = part->body ? part->body->size : std::nullopt;
    body.data = data;
    part->body = body;
}

} // namespace

QCoro::Task<Result<QString>> Connector::readMessage(QString account, QString id, bool whole)
{
    auto message = co_await fetchMessage(account, id);
    if (!message)
        co_return std::unexpected(message.error());
    if (!message->payload)
        co_return QString();
    QList<std::pair<QList<qsizetype>, QString>> detached;
    detachedTextParts(*message->payload, {}, detached);
    if (detached.size() > 3)
        detached.resize(3);
    for (const auto &[path, attachment] : detached) {
        auto data = co_await fetchAttachment(account, id, attachment);
        if (!data) {
            if (data.error().kind == Failure::Kind::NotFound)
                continue;
            co_return std::unexpected(data.error());
        }
        setBodyData(*message->payload, path, *data);
    }
    const QString text = partText(*message->payload);
    co_return whole ? text : leadingCharacters(text, 20000);
}

} // namespace mivel::gmail
