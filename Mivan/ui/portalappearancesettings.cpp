#include "ui/portalappearancesettings.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

namespace mivel {

namespace {

Q_LOGGING_CATEGORY(lcAppearance, "mivel.ui.appearance")

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kInterface = "org.freedesktop.portal.Settings";
constexpr auto kAppearance = "org.freedesktop.appearance";
constexpr auto kColorScheme = "color-scheme";
constexpr auto kGnomeInterface = "org.gnome.desktop.interface";
constexpr auto kEnableAnimations = "enable-animations";
// The portal is started on demand by D-Bus activation: allow for that, not more.
constexpr int kReadTimeoutMs = 3000;

} // namespace

PortalAppearanceSettings::PortalAppearanceSettings(const QDBusConnection &bus, QObject *parent)
    : AppearanceSettings(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // A portal that starts (or starts again) later is read afresh.
    auto *watcher = new QDBusServiceWatcher(QLatin1String(kService), m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &PortalAppearanceSettings::refresh);
    refresh();
}

void PortalAppearanceSettings::follow()
{
    if (m_following)
        return;
    // Subscribed once the portal has answered: the portal is started on demand, and a
    // subscription made while its name had no owner would never see its signals.
    // The slot's argument types are matched by name: make sure QDBusVariant has its name.
    qRegisterMetaType<QDBusVariant>();
    m_following = m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                QStringLiteral("SettingChanged"), this,
                                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!m_following)
        qCWarning(lcAppearance).noquote() << "Couldn't follow the settings portal's changes:" << m_bus.lastError().message();
}

void PortalAppearanceSettings::refresh()
{
    read(QLatin1String(kAppearance), QLatin1String(kColorScheme));
    read(QLatin1String(kGnomeInterface), QLatin1String(kEnableAnimations));
}

void PortalAppearanceSettings::read(const QString &ns, const QString &key)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(kInterface), QStringLiteral("Read"));
    message << ns << key;
    // Parented to this object, so a reply after it is gone is dropped with the watcher.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ns, key](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // The portal answered (a setting it doesn't have is an answer too): follow its changes.
        const QString error = reply.isError() ? reply.error().name() : QString();
        if (!reply.isError() || error.startsWith(QLatin1String("org.freedesktop.portal.Error")))
            follow();
        if (reply.isError()) {
            // An unknown key (a desktop without that setting) is normal; say so only in debug.
            qCDebug(lcAppearance).noquote() << "No" << ns << key << "from the settings portal:" << reply.error().message();
            return;
        }
        apply(ns, key, unwrap(reply.value().variant()));
    });
}

void PortalAppearanceSettings::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    apply(ns, key, unwrap(value.variant()));
}

void PortalAppearanceSettings::apply(const QString &ns, const QString &key, const QVariant &value)
{
    if (ns == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme))
        setScheme(schemeFrom(value));
    else if (ns == QLatin1String(kGnomeInterface) && key == QLatin1String(kEnableAnimations)
             && value.metaType().id() == QMetaType::Bool)
        setReduceMotion(!value.toBool());
}

QVariant PortalAppearanceSettings::unwrap(const QVariant &value)
{
    QVariant v = value;
    // A bounded loop: a peer can't make us spin on a self-nesting value.
    for (int depth = 0; depth < 8 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        // A variant inside a variant arrives as a QDBusArgument holding the inner variant.
        const auto arg = v.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            arg >> inner;
            return unwrap(inner.variant());
        }
    }
    return v;
}

AppearanceSettings::ColorScheme PortalAppearanceSettings::schemeFrom(const QVariant &value)
{
    bool ok = false;
    const uint n = value.toUInt(&ok);
    if (!ok)
        return ColorScheme::NoPreference;
    switch (n) {
    case 1:
        return ColorScheme::PreferDark;
    case 2:
        return ColorScheme::PreferLight;
    default:
        return ColorScheme::NoPreference;
    }
}

void PortalAppearanceSettings::setScheme(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT colorSchemeChanged();
}

void PortalAppearanceSettings::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

} // namespace mivel
