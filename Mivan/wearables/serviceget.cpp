#include "wearables/serviceget.h"

#include "platform/signalwait.h"
#include "wearables/wearablevalues.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace mivel::wearables {

namespace {

constexpr qsizetype kMaxBody = 8 * 1024 * 1024;

QString minutesText(std::chrono::seconds wait)
{
    const qint64 minutes = std::max<qint64>(1, (wait.count() + 59) / 60);
    return minutes == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(minutes);
}

void logLine(const ServiceLink &link, const QString &line)
{
    if (link.log)
        link.log(line);
}

} // namespace

std::optional<std::chrono::seconds> retryAfter(const HttpAnswer &answer, const QDateTime &now)
{
    const auto header = answer.header("Retry-After");
    if (!header)
        return std::nullopt;
    const QByteArray text = header->trimmed();
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (ok && seconds >= 0 && seconds < 10LL * 365 * 86400)
        return std::chrono::seconds(seconds);
    const QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(text).replace(QLatin1String("GMT"), QLatin1String("+0000")),
                                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"));
    if (at.isValid())
        return std::chrono::seconds(std::max<qint64>(0, now.secsTo(at)));
    return std::nullopt;
}

QString statusFailure(const QString &label, const QString &path, const ServiceAnswer &answer)
{
    const QString said = serviceMessage(answer.body);
    QString text = QStringLiteral("%1 said (%2): %3").arg(label, path).arg(answer.status);
    if (!said.isEmpty())
        text += QStringLiteral(" ") + said;
    return text;
}

QString queryText(const QList<std::pair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[key, value] : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<std::expected<ServiceAnswer, QString>> serviceGet(ServiceLink link, QString path, QString query,
                                                              std::shared_ptr<RunHandle> stop)
{
    if (!link.token)
        co_return std::unexpected(QStringLiteral("%1 isn't connected.").arg(link.label));
    QCoro::Task<std::expected<QString, QString>> asking = link.token();
    std::expected<QString, QString> token = co_await std::move(asking);
    if (!token)
        co_return std::unexpected(token.error());
    if (stop && stop->isCancelled())
        co_return std::unexpected(QStringLiteral("The %1 sync was stopped.").arg(link.label));

    QUrl url = link.base;
    url.setPath(url.path() + path);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    const QString where = query.isEmpty() ? path : path + QStringLiteral(" [") + query + QStringLiteral("]");
    bool renewed = false;
    int waited = 0;
    for (;;) {
        HttpRequest request;
        request.url = url;
        request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Accept", "application/json"}};
        request.deadline = std::chrono::seconds(60);
        request.maxBody = kMaxBody;
        request.redirects = HttpRequest::Redirects::None;
        QCoro::Task<std::expected<HttpAnswer, HttpError>> fetching = httpFetch(link.network, request, stop);
        std::expected<HttpAnswer, HttpError> answer = co_await std::move(fetching);
        if (!answer)
            co_return std::unexpected(answer.error().message());
        if (answer->status == 401 && !renewed && link.renewedToken) {
            renewed = true;
            logLine(link, QStringLiteral("%1 %2 → 401, renewing the sign-in once").arg(link.label, where));
            QCoro::Task<std::expected<QString, QString>> renewing = link.renewedToken(*token);
            token = co_await std::move(renewing);
            if (!token)
                co_return std::unexpected(token.error());
            continue;
        }
        if (answer->status == 429) {
            const auto asked = retryAfter(*answer, QDateTime::currentDateTimeUtc());
            const std::chrono::seconds wait = asked.value_or(std::chrono::seconds(2));
            if (waited < link.waits && wait <= link.longestWait) {
                ++waited;
                logLine(link, QStringLiteral("%1 %2 → 429, trying again in %3 s").arg(link.label, where).arg(wait.count()));
                co_await sleepFor(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(200)));
                if (stop && stop->isCancelled())
                    co_return std::unexpected(QStringLiteral("The %1 sync was stopped.").arg(link.label));
                continue;
            }
            logLine(link, QStringLiteral("%1 %2 → 429").arg(link.label, where));
            co_return std::unexpected(QStringLiteral("%1 is limiting how often Mivel may ask. Try again in %2.")
                                          .arg(link.label, minutesText(std::max(wait, std::chrono::seconds(1)))));
        }
        ServiceAnswer out;
        out.status = answer->status;
        out.body = std::move(answer->body);
        if (out.status == 200) {
            const std::optional<QJsonDocument> doc = readAnswer(out.body);
            if (!doc) {
                logLine(link, QStringLiteral("%1 %2 → 200 with an answer that isn't JSON").arg(link.label, where));
                co_return std::unexpected(
                    QStringLiteral("%1 sent an answer Mivel couldn't read (%2).").arg(link.label, path));
            }
            out.json = doc->isObject() ? QJsonValue(doc->object()) : QJsonValue(doc->array());
        } else {
            logLine(link, QStringLiteral("%1 %2 → %3%4")
                              .arg(link.label, where)
                              .arg(out.status)
                              .arg(out.status == 403 ? QStringLiteral(" (not allowed at sign-in)") : QString()));
        }
        co_return out;
    }
}

} // namespace mivel::wearables
