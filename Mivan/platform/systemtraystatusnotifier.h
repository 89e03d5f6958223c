#pragma once

#include "platform/statusnotifier.h"

#include <QSystemTrayIcon>

namespace mivel {

class StatusNotifierWatch;

// StatusNotifier on QSystemTrayIcon: Qt registers a StatusNotifierItem with the session's watcher
// when a host is there, and falls back to an XEmbed tray icon on X11.
class SystemTrayStatusNotifier final : public StatusNotifier
{
    Q_OBJECT
public:
    explicit SystemTrayStatusNotifier(QObject *parent = nullptr);

    [[nodiscard]] bool hostAvailable() const override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(QMenu *menu) override;
    void show() override;
    [[nodiscard]] bool isShown() const override;
    [[nodiscard]] QRect geometry() const override;
    [[nodiscard]] std::optional<QPoint> lastClickPoint() const override;
    [[nodiscard]] bool iconOnScreen() const override;

private:
    QSystemTrayIcon m_tray;
    StatusNotifierWatch *m_watch = nullptr;
    std::optional<QPoint> m_lastClick;
};

} // namespace mivel
