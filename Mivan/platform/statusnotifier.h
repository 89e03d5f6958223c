#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QMenu;

namespace mivel {

// The app's icon in the desktop's status area: a StatusNotifierItem where a host shows them, an
// XEmbed tray icon on older X11 panels. The desktop pops the context menu itself.
class StatusNotifier : public QObject
{
    Q_OBJECT
public:
    enum class Click { Primary, Context, Middle };

    using QObject::QObject;

    // Whether the desktop shows status icons at all; asked once at launch.
    [[nodiscard]] virtual bool hostAvailable() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    // The menu for a context click (not owned; it must outlive the icon).
    virtual void setContextMenu(QMenu *menu) = 0;
    virtual void show() = 0;
    [[nodiscard]] virtual bool isShown() const = 0;
    // Where the icon sits on screen; empty when the desktop does not say (StatusNotifier hosts).
    [[nodiscard]] virtual QRect geometry() const = 0;
    // Where the pointer was at the last click on the icon, when the platform knows it.
    [[nodiscard]] virtual std::optional<QPoint> lastClickPoint() const = 0;
    // Whether the icon is really drawn on a screen right now: shown, and either a StatusNotifier
    // host is registered or the tray icon's frame lies on a screen.
    [[nodiscard]] virtual bool iconOnScreen() const = 0;

Q_SIGNALS:
    void clicked(mivel::StatusNotifier::Click click);
};

} // namespace mivel
