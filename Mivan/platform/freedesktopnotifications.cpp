#include "platform/freedesktopnotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcNotify, "mivel.platform.notifications")

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
// A notification service that takes longer than this is treated as absent for this notice.
constexpr int kNotifyTimeoutMs = 5000;
// Notices nobody closes (a service that never sends NotificationClosed) are not kept forever.
constexpr qsizetype kMaxPending = 200;

// What the service is told besides the text: who sends it, and whether it plays a sound
// (servers play one by default, so a silent notice says so).
QVariantMap noticeHints(const DesktopNotification &notification)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("mivel"));
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    return hints;
}

} // namespace

QString noticeBody(const QString &text, const QStringList &capabilities)
{
    if (capabilities.contains(QStringLiteral("body-markup")))
        return text.toHtmlEscaped();
    return text;
}

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : DesktopNotifications(parent)
    , m_bus(bus)
{
    // Naming the service makes the bus library accept these signals only from its current owner.
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void FreedesktopNotifications::askCapabilities(std::function<void(const std::expected<QStringList, QString> &)> then)
{
    const QDBusMessage capabilities = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("GetCapabilities"));
    // The watcher is this object's child: nothing is called back once this object is gone.
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(capabilities, kNotifyTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [then = std::move(then)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            then(std::unexpected(reply.error().message()));
        else
            then(reply.value());
    });
}

void FreedesktopNotifications::post(const DesktopNotification &notification, Shown shown)
{
    // The body's form depends on whether the server reads markup in it, so the server is asked first.
    askCapabilities([this, notification, shown = std::move(shown)](const std::expected<QStringList, QString> &capabilities) {
        if (!capabilities) {
            qCWarning(lcNotify).noquote() << "Couldn't show a notice:" << capabilities.error();
            if (shown)
                shown(false);
            return;
        }
        notify(notification, *capabilities, shown);
    });
}

void FreedesktopNotifications::notify(const DesktopNotification &notification, const QStringList &capabilities,
                                      const Shown &shown)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                         QLatin1String(kInterface), QStringLiteral("Notify"));
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    const QVariantMap hints = noticeHints(notification);
    notify << QStringLiteral("Mivel") << uint(0) << QStringLiteral("mivel") << notification.title
           << noticeBody(notification.body, capabilities) << actions << hints << int(-1);
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify, kNotifyTimeoutMs), this);
    const Opening opening{notification.prompt, notification.link, notification.chat};
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, opening, shown](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCWarning(lcNotify).noquote() << "Couldn't show a notice:" << reply.error().message();
            if (shown)
                shown(false);
            return;
        }
        if (m_prompts.size() >= kMaxPending)
            m_prompts.erase(m_prompts.begin());
        m_prompts.insert(reply.value(), opening);
        if (shown)
            shown(true);
    });
}

DesktopNotifications::Handle FreedesktopNotifications::postWithButtons(
    const DesktopNotification &notification, const QList<NoticeButton> &buttons, bool requireButtons,
    std::function<void(const NoticeEvent &event)> watch)
{
    const Handle handle = ++m_nextHandle;
    ButtonNotice entry;
    entry.opening = Opening{notification.prompt, notification.link, notification.chat};
    for (const NoticeButton &button : buttons)
        entry.keys << button.key;
    entry.watch = std::move(watch);
    m_buttonNotices.insert(handle, std::move(entry));
    askCapabilities([this, handle, notification, buttons,
                     requireButtons](const std::expected<QStringList, QString> &capabilities) {
        if (!m_buttonNotices.contains(handle))
            return;
        if (m_buttonNotices[handle].closed) {
            m_buttonNotices.remove(handle);
            return;
        }
        if (!capabilities)
            qCWarning(lcNotify).noquote() << "Couldn't show a notice:" << capabilities.error();
        // Buttons are required: a service without them ("actions") gets nothing to answer.
        if (!capabilities || (requireButtons && !capabilities->contains(QStringLiteral("actions")))) {
            finish(handle, {NoticeEvent::Kind::NotShown, {}});
            return;
        }
        notifyWithButtons(handle, notification, buttons, *capabilities);
    });
    return handle;
}

void FreedesktopNotifications::notifyWithButtons(Handle handle, const DesktopNotification &notification,
                                                 const QList<NoticeButton> &buttons, const QStringList &capabilities)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                         QLatin1String(kInterface), QStringLiteral("Notify"));
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    for (const NoticeButton &button : buttons)
        actions << button.key << button.label;
    QVariantMap hints = noticeHints(notification);
    hints.insert(QStringLiteral("resident"), true);
    notify << QStringLiteral("Mivel") << uint(0) << QStringLiteral("mivel") << notification.title
           << noticeBody(notification.body, capabilities) << actions << hints << int(0);
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify, kNotifyTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, handle](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const auto it = m_buttonNotices.find(handle);
        if (it == m_buttonNotices.end())
            return;
        if (reply.isError()) {
            qCWarning(lcNotify).noquote() << "Couldn't show a notice:" << reply.error().message();
            finish(handle, {NoticeEvent::Kind::NotShown, {}});
            return;
        }
        if (it->closed) {
            m_buttonNotices.erase(it);
            closeOnServer(reply.value());
            return;
        }
        it->id = reply.value();
        m_buttonIds.insert(reply.value(), handle);
    });
}

void FreedesktopNotifications::finish(Handle handle, const NoticeEvent &event)
{
    const auto it = m_buttonNotices.find(handle);
    if (it == m_buttonNotices.end())
        return;
    const std::function<void(const NoticeEvent &)> watch = it->watch;
    if (it->id)
        m_buttonIds.remove(*it->id);
    m_buttonNotices.erase(it);
    if (watch)
        watch(event);
}

void FreedesktopNotifications::close(Handle handle)
{
    const auto it = m_buttonNotices.find(handle);
    if (it == m_buttonNotices.end())
        return;
    if (!it->id) {
        // Still on its way: it goes as soon as the service names it.
        it->closed = true;
        it->watch = nullptr;
        return;
    }
    const uint id = *it->id;
    m_buttonIds.remove(id);
    m_buttonNotices.erase(it);
    closeOnServer(id);
}

void FreedesktopNotifications::closeOnServer(uint id)
{
    QDBusMessage closing = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(kInterface), QStringLiteral("CloseNotification"));
    closing << id;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(closing, kNotifyTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, call, &QObject::deleteLater);
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (const auto button = m_buttonIds.constFind(id); button != m_buttonIds.constEnd()) {
        const Handle handle = button.value();
        const ButtonNotice &notice = m_buttonNotices[handle];
        if (actionKey == QLatin1String("default")) {
            // A click on the body opens it; the notice and its question stay. A copy: what it
            // opens may close the notice.
            const Opening opening = notice.opening;
            open(opening);
            return;
        }
        if (!notice.keys.contains(actionKey))
            return;
        if (const std::function<void(const NoticeEvent &)> watch = notice.watch)
            watch({NoticeEvent::Kind::Pressed, actionKey});
        return;
    }
    const auto it = m_prompts.constFind(id);
    if (it == m_prompts.constEnd() || actionKey != QLatin1String("default"))
        return;
    const Opening opening = it.value();
    m_prompts.remove(id);
    open(opening);
}

void FreedesktopNotifications::open(const Opening &opening) const
{
    if (opening.chat) {
        if (onOpenChat)
            onOpenChat(*opening.chat);
    } else if (!opening.link.isEmpty()) {
        if (onOpenLink)
            onOpenLink(opening.link);
    } else if (onOpen) {
        onOpen(opening.prompt);
    }
}

void FreedesktopNotifications::onClosed(uint id, uint reason)
{
    if (const auto button = m_buttonIds.constFind(id); button != m_buttonIds.constEnd()) {
        // 2: the user dismissed it; anything else (expired, closed by the service): gone.
        finish(button.value(), {reason == 2 ? NoticeEvent::Kind::Dismissed : NoticeEvent::Kind::Gone, {}});
        return;
    }
    // Servers close a notice after its action too; the prompt was taken by then.
    m_prompts.remove(id);
}

} // namespace mivel
