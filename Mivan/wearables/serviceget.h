#pragma once

// One GET of a wearable service's API, as both syncs make it: a bearer token asked for anew,
// a 60-second deadline, no redirects, a capped body. A 401 asks the sign-in for a renewed token
// once and tries again; a 429 waits as long as the service asks (up to 10 seconds, twice at
// most) and tries again, else fails saying when to try. Failures are told in the app's words with
// at most the service's own short message; a body is never written to a log.

#include "agent/engines/runhandle.h"
#include "app/httpexchange.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace mivel::wearables {

// A service's access token, or why there is none (not connected, refused, the network).
using AccessTokenCall = std::function<QCoro::Task<std::expected<QString, QString>>()>;
// Appends one line to the health sync log.
using SyncLog = std::function<void(const QString &line)>;

// How to reach one service. Copied into every request.
struct ServiceLink {
    QString label; // "WHOOP", "Fitbit"
    QNetworkAccessManager *network = nullptr;
    QUrl base; // the API's origin (the sign-in's hosts: WHOOP's or Fitbit's own, a stand-in in a test run)
    AccessTokenCall token;
    // A fresh token after the service turned `rejected` down (a 401): the sign-in renews it
    // whatever its expiry says. None: a 401 fails.
    std::function<QCoro::Task<std::expected<QString, QString>>(QString rejected)> renewedToken;
    SyncLog log;
    std::chrono::milliseconds longestWait{std::chrono::seconds(10)}; // for a 429's Retry-After
    int waits = 2;                                                   // 429s waited out per request
};

// The answer of a GET that reached the service: its status and, for a 200, its JSON.
struct ServiceAnswer {
    int status = 0;
    QJsonValue json; // a 200's object or array
    QByteArray body; // never logged
};

// A query as sent: each value percent-encoded (every byte but A-Z a-z 0-9 - . _ ~), in order.
[[nodiscard]] QString queryText(const QList<std::pair<QString, QString>> &items);

// GETs `path` with `query` (as queryText makes it) under the link's base. An answer of any status but 401 and 429 is
// given back (a 200's body read as JSON: one that isn't fails); a failure gives the message.
[[nodiscard]] QCoro::Task<std::expected<ServiceAnswer, QString>> serviceGet(ServiceLink link, QString path,
                                                                            QString query,
                                                                            std::shared_ptr<RunHandle> stop);

// "<label> said (<path>): <status>" and the service's own short message when it gave one.
[[nodiscard]] QString statusFailure(const QString &label, const QString &path, const ServiceAnswer &answer);

// The seconds a 429's Retry-After asks for (a number of seconds or an HTTP date); none when
// absent or unreadable.
[[nodiscard]] std::optional<std::chrono::seconds> retryAfter(const HttpAnswer &answer, const QDateTime &now);

} // namespace mivel::wearables
