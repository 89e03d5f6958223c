#include "agent/engines/apierrors.h"

#include <QJsonDocument>

namespace mivel {

std::optional<QString> apiErrorMessage(const QJsonObject &object)
{
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QLatin1String("message"));
        if (message.isString())
            return message.toString();
    }
    const QJsonValue message = object.value(QLatin1String("message"));
    if (message.isString())
        return message.toString();
    return std::nullopt;
}

QString apiFailureText(int status, const QString &body)
{
    QString detail;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    std::optional<QString> message;
    if (doc.isObject())
        message = apiErrorMessage(doc.object());
    detail = message ? *message : body.left(300);

    const QString code = QString::number(status);
    if (status == 401 || status == 403)
        return QStringLiteral("The API key was refused (") + code
            + QStringLiteral("). Check the key in your keyring. ") + detail;
    if (status == 429)
        return QStringLiteral("The API is rate-limiting this key (429). Try again shortly. ") + detail;
    return QStringLiteral("The API answered ") + code + QStringLiteral(": ") + detail;
}

EngineFailure failureForStatus(int status, const QString &body)
{
    const QString text = apiFailureText(status, body);
    if (status == 401 || status == 403)
        return EngineFailure::notSignedIn(text);
    if (status == 429)
        return EngineFailure::rateLimited(text);
    return EngineFailure::failed(text);
}

EngineFailure transportFailure(QNetworkReply::NetworkError error, const QString &errorString)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return EngineFailure::offline(errorString);
    default:
        return EngineFailure::failed(errorString);
    }
}

EngineFailure namedUnreachable(const QString &engineName, const QString &address, EngineFailure failure)
{
    if (failure.kind != EngineFailure::Kind::Offline)
        return failure;
    QString reason = failure.message.trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    // "Connection refused" reads as the end of a sentence; an acronym keeps its capitals.
    if (reason.size() > 1 && reason.at(0).isUpper() && !reason.at(1).isUpper())
        reason[0] = reason.at(0).toLower();
    if (reason.isEmpty())
        reason = QStringLiteral("no answer");
    failure.message = QStringLiteral("Couldn't reach %1 at %2: %3.").arg(engineName, address, reason);
    return failure;
}

EngineFailure timedOutFailure()
{
    return EngineFailure::offline(QStringLiteral("The request timed out."));
}

} // namespace mivel
