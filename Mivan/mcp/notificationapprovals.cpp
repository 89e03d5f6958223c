#include "mcp/notificationapprovals.h"

#include "mcp/mcplog.h"
#include "platform/dbuscall.h"

#include <QCoro/QCoroSignal>

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace mivel {
namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";

// Tells the one task waiting for a notice its answer. A signal of its own, sent once: a waiter
// on a signal sent again and again could be woken twice.
class Waiter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered(bool approved);
};

QDBusMessage methodCall(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                          QLatin1String(method));
}

} // namespace

NotificationApprovals::NotificationApprovals(const QDBusConnection &bus, std::shared_ptr<Approvals> fallback,
                                             QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_fallback(std::move(fallback))
{
    // Naming the service makes the bus library take these signals only from its current owner.
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<bool> NotificationApprovals::askFallback(QString title, QString body, std::chrono::seconds timeout)
{
    if (!m_fallback)
        co_return false;
    co_return co_await m_fallback->ask(std::move(title), std::move(body), timeout);
}

QCoro::Task<bool> NotificationApprovals::ask(QString title, QString body, std::chrono::seconds timeout)
{
    // Asked every time: the desktop's notification server may change while the app runs.
    // (Messages are named, not temporaries: g++ 12 mishandles temporaries in co_await.)
    QDBusMessage askCapabilities = methodCall("GetCapabilities");
    const auto capabilities = co_await dbus::call(m_bus, askCapabilities, kCallLimit);
    const QStringList offered = capabilities ? capabilities->arguments().value(0).toStringList() : QStringList{};
    if (!offered.contains(QLatin1String("actions"))) {
        qCDebug(lcMcp) << "the notification server offers no buttons; asking in the app";
        co_return co_await askFallback(std::move(title), std::move(body), timeout);
    }

    QDBusMessage notify = methodCall("Notify");
    const QStringList actions{QLatin1String(kAllowAction), QLatin1String(kAllowLabel), QLatin1String(kDeclineAction),
                              QLatin1String(kDeclineLabel)};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("mivel"));
    // Expiry 0: the notice stays until the user answers it.
    notify << QStringLiteral("Mivel") << uint(0) << QStringLiteral("mivel") << title << body << actions << hints << int(0);
    const auto shown = co_await dbus::call(m_bus, notify, kCallLimit);
    const auto id = shown ? dbus::firstArgument(*shown) : std::unexpected(shown.error());
    if (!id || id->toUInt() == 0) {
        qCWarning(lcMcp).noquote() << "Couldn't ask with a notice:" << (id ? QStringLiteral("no id") : id.error());
        co_return co_await askFallback(std::move(title), std::move(body), timeout);
    }
    const uint noticeId = id->toUInt();
    if (const auto early = recentAnswer(noticeId))
        co_return *early;
    Waiter waiter;
    m_waiting.insert(noticeId, &waiter);
    const auto answer = co_await qCoro(&waiter, &Waiter::answered, std::chrono::milliseconds(timeout));
    m_waiting.remove(noticeId);
    if (answer)
        co_return *answer;
    // Unanswered in time counts as no; the notice goes, so it can't be answered later.
    QDBusMessage close = methodCall("CloseNotification");
    close << noticeId;
    m_bus.call(close, QDBus::NoBlock);
    co_return false;
}

void NotificationApprovals::note(uint id, bool approved)
{
    // The first answer of a notice counts: a close after a button press changes nothing.
    for (const auto &recent : std::as_const(m_recent))
        if (recent.first == id)
            return;
    if (m_recent.size() >= kRecentAnswers)
        m_recent.removeFirst();
    m_recent.append({id, approved});
    if (QObject *waiter = m_waiting.take(id))
        Q_EMIT static_cast<Waiter *>(waiter)->answered(approved);
}

std::optional<bool> NotificationApprovals::recentAnswer(uint id) const
{
    for (const auto &[answered, approved] : m_recent)
        if (answered == id)
            return approved;
    return std::nullopt;
}

void NotificationApprovals::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey == QLatin1String(kAllowAction))
        note(id, true);
    else if (actionKey == QLatin1String(kDeclineAction))
        note(id, false);
    // Any other key (a server's own "default" click) answers nothing: the notice stays.
}

void NotificationApprovals::onClosed(uint id, uint)
{
    // Dismissed, expired or closed: no.
    note(id, false);
}

} // namespace mivel

#include "notificationapprovals.moc"
