#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailtext.h"

#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>

namespace mivel::gmail {

namespace {

QUrl hostSetting(const SettingsStore &settings, const QString &overridden, const char *key, const char *fallback)
{
    const QUrl url(overridden.isEmpty() ? settings.stringValue(QString::fromLatin1(key)).trimmed() : overridden);
    if (url.isValid() && !url.host().isEmpty() && (url.scheme() == u"https" || url.scheme() == u"http"))
        return url;
    return QUrl(QString::fromLatin1(fallback));
}

QString consoleText()
{
    return QString::fromLatin1(kConsoleAddress);
}

bool onlyCharacters(const QString &id, bool base64url)
{
    return std::all_of(id.begin(), id.end(), [base64url](QChar c) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            return true;
        return base64url && (u == '-' || u == '_');
    });
}

const QString kNotAMessage = QStringLiteral("That isn't a Gmail message.");

} // namespace

Hosts hosts(const SettingsStore &settings, const OutsideAddresses &outside)
{
    return {hostSetting(settings, outside.gmailApiHost, kApiHostKey, "https://gmail.googleapis.com"),
            hostSetting(settings, outside.gmailTokenHost, kTokenHostKey, "https://oauth2.googleapis.com"),
            hostSetting(settings, outside.gmailAuthHost, kAuthHostKey, "https://accounts.google.com")};
}

Failure Failure::expired()
{
    return {Kind::Expired,
            QStringLiteral("Gmail needs you to connect again — Settings → Mail → Connect Gmail. (Google ended the "
                           "sign-in. In Testing mode it does that after 7 days; publishing your Google app “In "
                           "production” stops it.)"),
            0};
}

bool isAccountID(const QString &id)
{
    if (id == QLatin1String(kFirstAccount))
        return true;
    static const QRegularExpression further(QStringLiteral("^gmail-([1-9][0-9]?)$"));
    const auto match = further.match(id);
    if (!match.hasMatch())
        return false;
    const int number = match.captured(1).toInt();
    return number >= 2 && number <= kMaxAccountNumber;
}

QString settingsKey(const QString &account, const QString &name)
{
    if (account == QLatin1String(kFirstAccount))
        return QStringLiteral("gmail.") + name;
    return account + u'.' + name;
}

QString qualifiedID(const QString &account, const QString &id)
{
    if (account == QLatin1String(kFirstAccount))
        return id;
    return account + u'/' + id;
}

std::pair<QString, QString> splitQualifiedID(const QString &qualified)
{
    const qsizetype slash = qualified.indexOf(u'/');
    if (slash > 0) {
        const QString account = qualified.left(slash);
        if (isAccountID(account) && account != QLatin1String(kFirstAccount))
            return {account, qualified.mid(slash + 1)};
    }
    return {QString::fromLatin1(kFirstAccount), qualified};
}

void saveClientID(SettingsStore &settings, const QString &typed)
{
    settings.setValue(QString::fromLatin1(kClientIDKey), typed.trimmed());
}

std::optional<QString> trimmedSecret(const QString &typed)
{
    QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void setAddress(SettingsStore &settings, const QString &account, const QString &address)
{
    const QString key = settingsKey(account, QStringLiteral("address"));
    if (address.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, address);
}

QStringList listedAccounts(const SettingsStore &settings)
{
    QStringList ids;
    const auto stored = settings.object(QString::fromLatin1(kAccountsKey));
    if (!stored)
        return ids;
    for (const QVariant &item : stored->toList()) {
        const QString id = item.toString();
        if (id != QLatin1String(kFirstAccount) && isAccountID(id) && !ids.contains(id))
            ids.push_back(id);
    }
    return ids;
}

QString leadingText(const QByteArray &bytes, qsizetype n)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes.left(n));
}

std::pair<QString, QString> googleError(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject() && document.object().value(u"error").isObject()) {
        const QJsonObject error = document.object().value(u"error").toObject();
        QList<QJsonObject> entries;
        for (const char *list : {"errors", "details"}) {
            const QJsonValue value = error.value(QLatin1String(list));
            if (!value.isArray())
                continue;
            for (const QJsonValue &entry : value.toArray())
                if (entry.isObject())
                    entries.push_back(entry.toObject());
        }
        QString reason;
        bool found = false;
        for (const QJsonObject &entry : entries) {
            if (entry.value(u"reason").isString()) {
                reason = entry.value(u"reason").toString();
                found = true;
                break;
            }
        }
        if (!found && error.value(u"status").isString())
            reason = error.value(u"status").toString();
        const QString message = error.value(u"message").isString() ? error.value(u"message").toString() : QString();
        return {reason, message};
    }
    return {QString(), leadingText(body)};
}

Failure apiProblem(int status, const QString &reason, const QString &message)
{
    const QString lower = message.toLower();
    if (reason == u"accessNotConfigured" || reason == u"SERVICE_DISABLED" || lower.contains(u"has not been used in project")
        || lower.contains(u"it is disabled")) {
        return Failure::problem(QStringLiteral("The Gmail API is off in your Google Cloud project. Turn it on (") + consoleText()
                                    + QStringLiteral(" → APIs & Services → Library → Gmail API → Enable), wait a minute, then try again."),
                                status);
    }
    if (reason == u"insufficientPermissions" || reason == u"ACCESS_TOKEN_SCOPE_INSUFFICIENT" || lower.contains(u"insufficient")) {
        return Failure::problem(QStringLiteral("Mivel wasn't allowed to read your mail at sign-in. Connect Gmail again "
                                               "(Settings → Mail) and allow Mivel to view your email messages."),
                                status);
    }
    const QString slowDown = QStringLiteral("Gmail asked Mivel to slow down. Try again in a minute.");
    if (status == 429)
        return Failure::problem(slowDown, status);
    if (status == 401)
        return Failure::problem(QStringLiteral("Google didn't accept the Gmail sign-in. Connect Gmail again in Settings → Mail."), status);
    if (reason.toLower().contains(u"ratelimit"))
        return Failure::problem(slowDown, status);
    // Cut between characters: half of an emoji's pair would show as a broken sign.
    const QString detail = message.isEmpty() ? QStringLiteral("no details") : leadingCharacters(message, 200);
    return Failure::problem(QStringLiteral("Gmail said (%1): ").arg(status) + detail, status);
}

namespace {

// Reads one varint of at most ten bytes that fits 64 bits; none when it runs past the end or
// overflows.
std::optional<std::uint64_t> readVarint(const QByteArray &bytes, qsizetype &at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (at >= bytes.size())
            return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        if (i == 9 && (byte & 0x7e) != 0)
            return std::nullopt; // more than 64 bits
        value |= std::uint64_t(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::pair<QString, QString> authErrorFields(const QString &value)
{
    const auto bytes = base64URLDecoded(value);
    if (!bytes)
        return {};
    std::optional<QString> fields[2];
    qsizetype at = 0;
    while (at < bytes->size()) {
        const auto key = readVarint(*bytes, at);
        if (!key)
            break;
        const std::uint64_t wireType = *key % 8;
        const std::uint64_t field = *key / 8;
        if (wireType == 0) {
            if (!readVarint(*bytes, at))
                break;
            continue;
        }
        if (wireType != 2)
            break;
        const auto length = readVarint(*bytes, at);
        if (!length || *length > std::uint64_t(bytes->size() - at))
            break;
        const auto size = qsizetype(*length);
        if ((field == 1 || field == 2) && !fields[field - 1]) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            fields[field - 1] = decoder.decode(bytes->mid(at, size));
        }
        at += size;
    }
    return {fields[0].value_or(QString()), fields[1].value_or(QString())};
}

std::optional<QString> signInProblem(const QUrl &page, const QString &authHost)
{
    const QString host = page.host().toLower();
    const QString expected = authHost.toLower();
    if (expected.isEmpty() || !(host == expected || host.endsWith(u'.' + expected)))
        return std::nullopt;
    if (!page.path().contains(u"/oauth/error"))
        return std::nullopt;
    QString value;
    for (const QString &item : page.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != u"authError")
            continue;
        if (equals >= 0)
            value = QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
        break;
    }
    const auto [code, description] = authErrorFields(value);
    if (code == u"invalid_client" || code == u"deleted_client" || code == u"unauthorized_client")
        return QStringLiteral("Google doesn't know that Client ID. Copy the Client ID of your Desktop app client again "
                              "(APIs & Services → Credentials), then connect again.");
    if (code == u"redirect_uri_mismatch")
        return QStringLiteral("Google refused Mivel's address on this computer: the OAuth client isn't a Desktop app. Create "
                              "one with Application type Desktop app (APIs & Services → Credentials) and use its Client "
                              "ID and Secret.");
    if (code == u"access_denied")
        return QStringLiteral("Google blocked the sign-in. Add your address under OAuth consent screen → Audience → Test "
                              "users (or click Publish app there), then connect again.");
    if (code == u"org_internal")
        return QStringLiteral("Your OAuth consent screen is for your organization only. Set its Audience to External, "
                              "then connect again.");
    if (code == u"admin_policy_enforced")
        return QStringLiteral("Your Google Workspace administrator doesn't let apps like this one read Gmail.");
    const QString detail = description.isEmpty() ? code : description;
    return QStringLiteral("Google couldn't sign you in") + (detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail)
        + QStringLiteral(" Check that the OAuth client is a Desktop app (") + consoleText()
        + QStringLiteral(" → APIs & Services → Credentials) and that your address is a test user or the app is In "
                         "production, then connect again.");
}

std::optional<QByteArray> base64URLDecoded(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 3);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == ' ' || u == '=')
            continue;
        if (u > 0x7f)
            return std::nullopt;
        bytes.push_back(u == '-' ? '+' : u == '_' ? '/' : char(u));
    }
    while (bytes.size() % 4 != 0)
        bytes.push_back('=');
    auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString formEncoded(const QList<std::pair<QString, QString>> &pairs)
{
    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto &[name, value] : pairs)
        parts.push_back(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                        + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return parts.join(u'&');
}

Result<QString> pathSegment(const QString &id)
{
    if (id.isEmpty() || !onlyCharacters(id, false))
        return std::unexpected(Failure::problem(kNotAMessage));
    return id;
}

Result<QString> attachmentSegment(const QString &id)
{
    if (id.isEmpty() || !onlyCharacters(id, true))
        return std::unexpected(Failure::problem(kNotAMessage));
    return id;
}

} // namespace mivel::gmail
