#pragma once

#include "platform/desktopnotifications.h"

#include <QList>

namespace mivel {

// Test double: keeps what was posted; `open` plays the user opening a notice.
class FakeDesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
public:
    using DesktopNotifications::DesktopNotifications;

    void post(const DesktopNotification &notification) override { posted.append(notification); }
    void open(const std::optional<NoticePrompt> &prompt)
    {
        if (onOpen)
            onOpen(prompt);
    }

    void openLink(const QUrl &link)
    {
        if (onOpenLink)
            onOpenLink(link);
    }

    void openChat(const QUuid &chat)
    {
        if (onOpenChat)
            onOpenChat(chat);
    }

    QList<DesktopNotification> posted;
};

} // namespace mivel
