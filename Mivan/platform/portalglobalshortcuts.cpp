#include "platform/portalglobalshortcuts.h"

#include "platform/dbuscall.h"
#include "platform/portalrequest.h"

#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>


namespace mivel {
namespace {
Q_LOGGING_CATEGORY(lcPortal, "mivel.platform.hotkeys")

using portal::kPath;
using portal::kService;
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QString shortcutName(quint32 id)
{
    return QStringLiteral("mivel-%1").arg(id);
}

QVariantList createArguments(const QString &token, const QString &sessionToken)
{
    return {QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), sessionToken}}};
}

QVariantList bindArguments(const QString &session, quint32 id, const KeyChord &chord, const QString &description,
                           const QString &token)
{
    const PortalShortcutList shortcuts{
        {shortcutName(id),
         {{QStringLiteral("description"), description}, {QStringLiteral("preferred_trigger"), chord.triggerText()}}}};
    return {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString(),
            QVariantMap{{QStringLiteral("handle_token"), token}}};
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QString KeyChord::triggerText() const
{
    QStringList parts;
    if (modifiers & Control)
        parts << QStringLiteral("CTRL");
    if (modifiers & Alt)
        parts << QStringLiteral("ALT");
    if (modifiers & Shift)
        parts << QStringLiteral("SHIFT");
    parts << QStringLiteral("space");
    return parts.join(QLatin1Char('+'));
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection sessionBus, QObject *parent)
    : GlobalShortcuts(parent)
    , m_bus(std::move(sessionBus))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
    // The slots are found by their types' names, which must be known by then.
    qRegisterMetaType<QDBusObjectPath>();
    const bool connected = m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                                         SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)))
        && m_bus.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                         SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!connected)
        qCWarning(lcPortal) << "can't listen to the portal's shortcut signals";
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    for (const QString &session : std::as_const(m_sessions))
        closeSession(session);
}

QCoro::Task<bool> PortalGlobalShortcuts::isOffered(QDBusConnection sessionBus)
{
    // The portal exports the interface only when a back end implements it. Activation of the
    // portal itself may take a moment at login.
    auto version = co_await dbus::property(sessionBus, kService, kPath, kInterface, QStringLiteral("version"),
                                           std::chrono::milliseconds(3000));
    co_return version.has_value() && version->toUInt() >= 1;
}

QCoro::Task<std::optional<PortalGlobalShortcuts::Answer>>
PortalGlobalShortcuts::request(QString method, QVariantList arguments, QString token)
{
    QPointer self(this);
    const auto answer = co_await portal::request(m_bus, kInterface, method, arguments, token, kCallTimeout, kAnswerTimeout);
    if (!self)
        co_return std::nullopt;
    if (!answer) {
        qCInfo(lcPortal) << method << "failed:" << answer.error().error;
        co_return std::nullopt;
    }
    co_return Answer{answer->code, answer->results};
}

QCoro::Task<bool> PortalGlobalShortcuts::registerShortcut(quint32 id, KeyChord chord, QString description)
{
    QPointer self(this);
    unregisterShortcut(id);
    const QString prefix = QString::fromLatin1("mivel%1").arg(QRandomGenerator::global()->generate());

    const QString createToken = prefix + QString::fromLatin1("r%1").arg(++m_tokens);
    const QString sessionToken = prefix + QString::fromLatin1("s%1").arg(++m_tokens);
    auto created = co_await request(QString::fromLatin1("CreateSession"), createArguments(createToken, sessionToken),
                                   createToken);
    if (!self || !created || created->code != 0)
        co_return false;
    const QVariant handle = created->results.value(QString::fromLatin1("session_handle"));
    const QString session = handle.canConvert<QDBusObjectPath>() && !handle.value<QDBusObjectPath>().path().isEmpty()
        ? handle.value<QDBusObjectPath>().path()
        : handle.toString();
    if (session.isEmpty())
        co_return false;

    const QString bindToken = prefix + QString::fromLatin1("r%1").arg(++m_tokens);
    auto bound = co_await request(QString::fromLatin1("BindShortcuts"),
                                  bindArguments(session, id, chord, description, bindToken), bindToken);
    if (!self)
        co_return false;
    bool ok = bound && bound->code == 0;
    if (ok) {
        // The answer lists the shortcuts the desktop accepted.
        PortalShortcutList accepted;
        const QVariant list = bound->results.value(QString::fromLatin1("shortcuts"));
        if (list.canConvert<QDBusArgument>())
            list.value<QDBusArgument>() >> accepted;
        ok = std::any_of(accepted.cbegin(), accepted.cend(),
                         [&](const PortalShortcut &s) { return s.id == shortcutName(id); });
    }
    if (!ok) {
        closeSession(session);
        co_return false;
    }
    m_sessions.insert(id, session);
    co_return true;
}

void PortalGlobalShortcuts::unregisterShortcut(quint32 id)
{
    if (auto it = m_sessions.find(id); it != m_sessions.end()) {
        closeSession(*it);
        m_sessions.erase(it);
    }
}

void PortalGlobalShortcuts::closeSession(const QString &session)
{
    // Nobody waits for the answer: the session ends either way when we leave the bus.
    auto message = QDBusMessage::createMethodCall(kService, session, QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close"));
    m_bus.asyncCall(message, int(kCallTimeout.count()));
}

std::optional<quint32> PortalGlobalShortcuts::idOf(const QDBusObjectPath &session, const QString &shortcutId) const
{
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it.value() == session.path() && shortcutId == shortcutName(it.key()))
            return it.key();
    }
    return std::nullopt;
}

void PortalGlobalShortcuts::onActivated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong,
                                        const QVariantMap &)
{
    if (auto id = idOf(session, shortcutId))
        Q_EMIT pressed(*id);
}

void PortalGlobalShortcuts::onDeactivated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong,
                                          const QVariantMap &)
{
    if (auto id = idOf(session, shortcutId))
        Q_EMIT released(*id);
}

} // namespace mivel

