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
            + QStringLiteral("). Check it in Mivel Settings \u2192 AI. ") + detail;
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

EngineFailure engineFailure(const HttpError &error)
{
    switch (error.kind) {
    case HttpError::Kind::Closed:
        return EngineFailure::offline(error.message());
    case HttpError::Kind::Stopped:
        return EngineFailure::cancelled();
    case HttpError::Kind::TimedOut:
        return timedOutFailure();
    case HttpError::Kind::Unreachable: // the server could not be reached or went away
        return EngineFailure::offline(error.detail);
    case HttpError::Kind::Transport:
        return EngineFailure::failed(error.detail);
    case HttpError::Kind::TooLarge:
    case HttpError::Kind::Redirect:
        break;
    }
    return EngineFailure::failed(error.message());
}

HttpRequest apiRequest(const QUrl &url, QByteArray body, std::chrono::milliseconds inactivity)
{
    HttpRequest request;
    request.url = url;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    request.deadline = std::chrono::milliseconds::zero();
    request.inactivity = inactivity;
    request.redirects = HttpRequest::Redirects::None;
    return request;
}

} // namespace mivel
