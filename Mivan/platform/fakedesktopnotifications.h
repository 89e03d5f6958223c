#pragma once

#include "platform/desktopnotifications.h"

#include <QList>
#include <QTimer>

namespace mivel {

// Test double: keeps what was posted; `open` plays the user opening a notice.
class FakeDesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
public:
    using DesktopNotifications::DesktopNotifications;

    // A notice is shown at once (kept in `posted`) unless `refuses` is set: then the service
    // refuses it, as one that isn't running does, and the answer comes later (kept in `refused`).
    void post(const DesktopNotification &notification, Shown shown = {}) override
    {
        if (!refuses) {
            posted.append(notification);
            if (shown)
                shown(true);
            return;
        }
        refused.append(notification);
        if (shown)
            QTimer::singleShot(0, this, [shown] { shown(false); });
    }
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

    Handle postWithButtons(const DesktopNotification &notification, const QList<NoticeButton> &buttons,
                           bool requireButtons, std::function<void(const NoticeEvent &event)> watch) override
    {
        const Handle handle = Handle(withButtons.size() + 1);
        withButtons.append({notification, buttons, requireButtons, std::move(watch), false});
        if (requireButtons && !showsButtons) {
            // The service's answer comes later, as a real one's would.
            QTimer::singleShot(0, this, [this, handle] { end(handle, {NoticeEvent::Kind::NotShown, {}}); });
        }
        return handle;
    }

    void close(Handle handle) override
    {
        if (ButtonPost *post = find(handle); post && !post->closed) {
            post->closed = true;
            ++closedByApp;
        }
    }

    // The user presses a button of a notice posted with buttons.
    void press(Handle handle, const QString &key)
    {
        ButtonPost *post = find(handle);
        if (!post || post->closed || !post->watch)
            return;
        const auto watch = post->watch;
        watch({NoticeEvent::Kind::Pressed, key});
    }
    // The user closes it (or it goes otherwise).
    void end(Handle handle, const NoticeEvent &event)
    {
        ButtonPost *post = find(handle);
        if (!post || post->closed)
            return;
        post->closed = true;
        if (const auto watch = post->watch)
            watch(event);
    }

    struct ButtonPost {
        DesktopNotification notification;
        QList<NoticeButton> buttons;
        bool requireButtons = false;
        std::function<void(const NoticeEvent &)> watch;
        bool closed = false;
    };
    ButtonPost *find(Handle handle)
    {
        return handle >= 1 && handle <= Handle(withButtons.size()) ? &withButtons[qsizetype(handle - 1)] : nullptr;
    }

    QList<DesktopNotification> posted;
    QList<DesktopNotification> refused;
    bool refuses = false;
    QList<ButtonPost> withButtons;
    bool showsButtons = true;
    int closedByApp = 0;
};

} // namespace mivel
