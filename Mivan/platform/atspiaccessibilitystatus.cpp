#include "platform/atspiaccessibilitystatus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcA11y, "mivel.platform.accessibility")

constexpr auto kService = "org.a11y.Bus";
constexpr auto kPath = "/org/a11y/bus";
constexpr auto kInterface = "org.a11y.Status";
constexpr auto kProperty = "IsEnabled";
// The bus launcher is started on demand by D-Bus activation; give it a moment, not more.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage propertiesCall(const char *method)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QLatin1String(method));
    m << QLatin1String(kInterface) << QLatin1String(kProperty);
    return m;
}

} // namespace

AtSpiAccessibilityStatus::AtSpiAccessibilityStatus(const QDBusConnection &bus, QObject *parent)
    : AccessibilityStatus(parent)
    , m_bus(bus)
{
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this, SLOT(refresh()));
    refresh();
}

void AtSpiAccessibilityStatus::refresh()
{
    if (!m_bus.isConnected())
        return;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(propertiesCall("Get"), kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // No accessibility bus on this desktop counts as off.
        setEnabled(!reply.isError() && reply.value().variant().toBool());
    });
}

void AtSpiAccessibilityStatus::requestEnable()
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage set = propertiesCall("Set");
    set << QVariant::fromValue(QDBusVariant(true));
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(set, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            qCWarning(lcA11y).noquote() << "Couldn't turn on the accessibility layer:" << w->error().message();
        refresh();
    });
}

void AtSpiAccessibilityStatus::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed(enabled);
}

} // namespace mivel
