#pragma once

#include "platform/desktopnotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

#include <expected>

namespace mivel {

// A notice's body as sent to a server with these capabilities. Bodies are plain text (file names,
// subjects, app and device names); a server that reads markup in bodies ("body-markup") gets
// &, <, > and " written out as entities, so it shows the text as it stands; any other server shows
// bodies as they are and gets the text unchanged. Summaries never take markup and go as they are.
[[nodiscard]] QString noticeBody(const QString &text, const QStringList &capabilities);

// DesktopNotifications over org.freedesktop.Notifications on the session bus. Each notice gets
// the "default" action (a click on it); ActionInvoked signals are taken only from the service's
// own bus name and only for ids this object was given back. Notices with buttons never expire
// (expire_timeout 0) and ask to stay after a click ("resident"); a close with reason 2 is the
// user dismissing one. Every notice first asks the service's capabilities (GetCapabilities) for
// the form of its body (see noticeBody); a service that doesn't answer shows nothing.
class FreedesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    void post(const DesktopNotification &notification, Shown shown = {}) override;
    Handle postWithButtons(const DesktopNotification &notification, const QList<NoticeButton> &buttons,
                           bool requireButtons, std::function<void(const NoticeEvent &event)> watch) override;
    void close(Handle handle) override;

    // How many posted notices are still waiting to be opened or closed.
    [[nodiscard]] qsizetype pendingCount() const { return m_prompts.size(); }
    // How many notices with buttons are on screen or on their way.
    [[nodiscard]] qsizetype buttonNoticeCount() const { return m_buttonNotices.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    struct Opening {
        std::optional<NoticePrompt> prompt;
        QUrl link;
        std::optional<QUuid> chat;
    };
    // id → what opening it does; dropped when the notice closes.
    QHash<uint, Opening> m_prompts;

    struct ButtonNotice {
        Opening opening;
        QStringList keys;
        std::function<void(const NoticeEvent &)> watch;
        std::optional<uint> id; // the service's id, once it answered
        bool closed = false;    // closed by us before the service answered
    };
    // Does what a click on a notice's body asks: its chat, its link or its prompt.
    void open(const Opening &opening) const;
    void askCapabilities(std::function<void(const std::expected<QStringList, QString> &)> then);
    void notify(const DesktopNotification &notification, const QStringList &capabilities, const Shown &shown);
    void notifyWithButtons(Handle handle, const DesktopNotification &notification, const QList<NoticeButton> &buttons,
                           const QStringList &capabilities);
    void finish(Handle handle, const NoticeEvent &event);
    void closeOnServer(uint id);
    QHash<Handle, ButtonNotice> m_buttonNotices;
    QHash<uint, Handle> m_buttonIds;
    Handle m_nextHandle = 0;
};

} // namespace mivel
