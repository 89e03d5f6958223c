#pragma once

// The menu-bar panel: its one window (a frameless, always-on-top tool window made on the first
// show), the panel's state and view context, and what the panel does as a whole: open under
// the status icon (centred at the top of the screen when the desktop doesn't say where the icon
// is), keep the window exactly as tall as its content with the top edge fixed, keep the chat's
// front-app context current while open, refresh the engine's health on every opening, offer the
// attach dialog, fly trashed files' icons to the Trash, and hide on Escape. Hiding only hides:
// the conversation and the window survive until the next show. Main thread only.
//
//   PanelController panel(chat, services);
//   panel.anchor = [] { return statusIconFrame(); };
//   panel.show();

#include "agent/chat/fileitem.h"
#include "agent/panel/panelservices.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/rowframes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QScreen;

namespace mivel {

class Chat;
class PanelContext;

class PanelController : public QObject
{
    Q_OBJECT
public:
    // Under the status icon: a tool window without a taskbar entry. Standalone (no status icon
    // on this desktop): an ordinary window, so the taskbar can bring it back.
    enum class Presentation { UnderStatusItem, Standalone };

    static constexpr int kFrontRefreshMs = 1500;
    static constexpr qint64 kSlowCaptureMs = 400;
    static constexpr qint64 kSlowBackOffSeconds = 15;

    PanelController(Chat &chat, PanelServices services, QObject *parent = nullptr);
    ~PanelController() override;

    // The status icon's frame on screen; none when the desktop doesn't say. Set by the launch.
    std::function<std::optional<QRect>()> anchor;

    [[nodiscard]] Chat &chat() const { return m_chat; }
    [[nodiscard]] PanelState &state() { return m_state; }
    [[nodiscard]] PanelContext &context() const { return *m_context; }
    void setPresentation(Presentation presentation);
    [[nodiscard]] Presentation presentation() const { return m_presentation; }

    [[nodiscard]] bool isVisible() const;
    // The panel's window; none before the first show or when it couldn't be made.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    // Where the panel goes on `screen` for the current anchor (Qt's screen coordinates).
    [[nodiscard]] QRect frameOn(QScreen *screen, int height) const;
    // The screen the panel opens on: the first the anchor touches, else the primary one.
    [[nodiscard]] QScreen *targetScreen() const;

public Q_SLOTS:
    // Captures the app in front into the chat, places the panel, brings it to the front, asks
    // the composer to take focus and checks the engine's health (without waiting for it).
    void show();
    // Orders the panel out without closing it.
    void hide();
    // The hot key: hides a panel that is in front and has the keyboard; a hidden one, or one
    // behind another window, is shown and brought forward.
    void toggle();
    // The panel's window is shown and has the keyboard (it is in front).
    [[nodiscard]] bool isInFront() const;
    // Escape: stops speech when an answer is being read aloud, otherwise hides the panel.
    void handleEscape();
    // The attach dialog; the chosen files and folders join the chat's attachments.
    void attach();
    // The content's new size; only the height is used, the top edge stays where it is.
    void fitHeight(QSizeF size);
    // Follows the app in front while the panel is open (title and document changes too).
    void refreshFrontApp();
    // The icons of files just moved to the Trash fly there from their rows (panel open only).
    void flyToTrash(const QList<FileItem> &files);
    // Notes where the file rows' icons are drawn now.
    void recordRowFrames();
    // Where the window last drew each file row's icon.
    [[nodiscard]] const RowFrames &rowFrames() const { return m_rowFrames; }
    [[nodiscard]] RowFrames &rowFrames() { return m_rowFrames; }

Q_SIGNALS:
    void shown();
    void hidden();
    // A flight's overlay was shown with this many icons.
    void flightStarted(int icons);

private:
    struct Slow {
        qint32 pid = 0;
        QDateTime until;
    };

    bool ensureWindow();
    void applyPresentation();
    void updateMaxThreadHeight(QScreen *screen);
    [[nodiscard]] QMarginsF windowFrame() const;
    void place(QScreen *screen);
    void bringForward();
    [[nodiscard]] EnginePtr engineForHealth() const;
    static QCoro::Task<void> captureForShow(QPointer<PanelController> self);
    static QCoro::Task<void> captureForRefresh(QPointer<PanelController> self, std::optional<qint32> pid);

    Chat &m_chat;
    PanelServices m_services;
    PanelState m_state;
    PanelContext *m_context;
    Presentation m_presentation = Presentation::UnderStatusItem;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_failed = false;
    QTimer m_frontTimer;
    QTimer m_rowFrameTimer;
    RowFrames m_rowFrames;
    std::optional<Slow> m_slow;
    bool m_refreshing = false;
    QList<QPointer<QQuickWindow>> m_flights; // overlays of flights in progress
};

} // namespace mivel
