#include "platform/portalrequest.h"

#include "platform/dbuscall.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>

#include <QCoro/QCoroSignal>

#include <memory>

namespace mivel::portal {

namespace {

const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// Receives one Request's Response signal.
class ResponseCatcher : public QObject
{
    Q_OBJECT
public:
    Response response;
public Q_SLOTS:
    void onResponse(uint responseCode, const QVariantMap &responseResults)
    {
        response = Response{responseCode, responseResults};
        Q_EMIT received();
    }
Q_SIGNALS:
    void received();
};

} // namespace

QCoro::Task<std::expected<Response, RequestFailure>> request(QDBusConnection bus, QString interface, QString method,
                                                             QVariantList arguments, QString token,
                                                             std::chrono::milliseconds callTimeout,
                                                             std::chrono::milliseconds answerTimeout)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    QString path = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    auto catcher = std::make_unique<ResponseCatcher>();
    const char *slot = SLOT(onResponse(uint, QVariantMap));
    bus.connect(kService, path, kRequest, kResponse, catcher.get(), slot);

    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    const auto reply = co_await dbus::call(bus, message, callTimeout);
    if (!reply) {
        bus.disconnect(kService, path, kRequest, kResponse, catcher.get(), slot);
        co_return std::unexpected(RequestFailure{RequestFailure::Kind::CallFailed, reply.error()});
    }
    if (auto handle = dbus::firstArgument(*reply); handle) {
        const QString answered = handle->value<QDBusObjectPath>().path();
        if (!answered.isEmpty() && answered != path) {
            bus.disconnect(kService, path, kRequest, kResponse, catcher.get(), slot);
            path = answered;
            bus.connect(kService, path, kRequest, kResponse, catcher.get(), slot);
        }
    }
    const auto got = co_await qCoro(catcher.get(), &ResponseCatcher::received, answerTimeout);
    bus.disconnect(kService, path, kRequest, kResponse, catcher.get(), slot);
    if (!got)
        co_return std::unexpected(RequestFailure{RequestFailure::Kind::NoAnswer, QStringLiteral("no answer in time")});
    co_return catcher->response;
}

} // namespace mivel::portal

#include "portalrequest.moc"
