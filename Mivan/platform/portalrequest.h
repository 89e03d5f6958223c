#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>

namespace mivel::portal {

// The desktop portal's service and object.
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// What a portal request's Response signal carried: 0 = done, 1 = cancelled by the user, 2 = ended otherwise.
struct Response {
    uint code = 2;
    QVariantMap results;
};

struct RequestFailure {
    enum class Kind {
        CallFailed, // no portal, no back end behind it, or the call was refused
        NoAnswer,   // the request was made but no Response came in time
    };
    Kind kind = Kind::CallFailed;
    QString error;
};

// Calls `method` of `interface` on the portal with `arguments`, whose options carry
// "handle_token" = `token`, and waits up to `answerTimeout` for that request's Response. The
// request's path is listened on before asking, so a quick answer isn't missed, and moved to the
// handle the portal answers with when an older portal gives another one.
[[nodiscard]] QCoro::Task<std::expected<Response, RequestFailure>>
request(QDBusConnection bus, QString interface, QString method, QVariantList arguments, QString token,
        std::chrono::milliseconds callTimeout, std::chrono::milliseconds answerTimeout);

} // namespace mivel::portal
