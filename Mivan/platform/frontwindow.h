#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace mivel {

// What the window system says about the window the user is working in.
struct FrontWindow {
    quint64 windowId = 0;
    qint32 pid = 0;          // 0 when unknown
    QString title;           // as the window names itself, untrimmed
    QString classInstance;   // WM_CLASS instance ("nautilus")
    QString className;       // WM_CLASS class ("Org.gnome.Nautilus")
    QString applicationId;   // the desktop-file id the toolkit announced, when it did
};

// The desktop's active window.
class FrontWindowSource
{
public:
    virtual ~FrontWindowSource() = default;
    // None when no window is active or the window system can't say.
    [[nodiscard]] virtual std::optional<FrontWindow> activeWindow() = 0;
    // The icon the window carries, closest to `size` pixels; null when it has none.
    [[nodiscard]] virtual QImage windowIcon(quint64 windowId, int size) = 0;
};

} // namespace mivel
