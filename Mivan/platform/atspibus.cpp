#include "platform/atspibus.h"

#include "platform/dbuscall.h"

#include <QDBusMessage>
#include <QUuid>

namespace mivel {

struct AtspiBus::State {
    QDBusConnection session;
    QString name;
    std::chrono::milliseconds timeout;
    bool connected = false;
    bool gone = false;
};

AtspiBus::AtspiBus(QDBusConnection sessionBus, const QString &prefix, std::chrono::milliseconds callTimeout)
    : m_state(std::make_shared<State>(State{std::move(sessionBus),
                                            prefix + QUuid::createUuid().toString(QUuid::WithoutBraces), callTimeout}))
{
}

AtspiBus::~AtspiBus()
{
    m_state->gone = true;
    if (m_state->connected)
        QDBusConnection::disconnectFromBus(m_state->name);
}

QCoro::Task<std::optional<QDBusConnection>> AtspiBus::connection()
{
    // The state outlives this object across the wait; nothing of `this` is read after it.
    const std::shared_ptr<State> state = m_state;
    if (state->connected) {
        QDBusConnection existing(state->name);
        if (existing.isConnected())
            co_return existing;
        QDBusConnection::disconnectFromBus(state->name);
        state->connected = false;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    auto address = co_await dbus::call(state->session, ask, state->timeout);
    if (state->gone || !address)
        co_return std::nullopt;
    const QString text = dbus::firstArgument(*address).value_or(QVariant()).toString();
    // Another call may have connected while this one waited.
    if (text.isEmpty() || state->connected)
        co_return state->connected ? std::optional(QDBusConnection(state->name)) : std::nullopt;
    QDBusConnection connection = QDBusConnection::connectToBus(text, state->name);
    state->connected = true;
    if (!connection.isConnected())
        co_return std::nullopt;
    co_return connection;
}

} // namespace mivel
