#pragma once

#include "app/shell/panelstate.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;


namespace mivel {

// The floating panel under the status icon. Its window is made on the first show, so a launch
// with a status icon pays nothing for it until the user opens it.
class PanelController : public QObject
{
    Q_OBJECT
public:
    // Under the status icon: a tool window without a taskbar entry. Standalone (no status icon
    // on this desktop): an ordinary window, so the taskbar can bring it back.
    enum class Presentation { UnderStatusItem, Standalone };

    explicit PanelController(QObject *parent = nullptr);
    ~PanelController() override;

    // The screen rectangle to open under; installed by the launch.
    std::function<std::optional<QRect>()> anchor;

    [[nodiscard]] PanelState &state() { return m_state; }
    void setPresentation(Presentation presentation);
    [[nodiscard]] Presentation presentation() const { return m_presentation; }

    [[nodiscard]] bool isVisible() const;
    // The panel's window; none before the first show or when it couldn't be made.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

public Q_SLOTS:
    // Shows the panel under the anchor and brings it to the front.
    void show();
    // Orders the panel out without closing it.
    void hide();

Q_SIGNALS:
    void shown();

private:
    bool ensureWindow();
    void applyPresentation();

    PanelState m_state;
    Presentation m_presentation = Presentation::UnderStatusItem;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_failed = false;
};

} // namespace mivel
