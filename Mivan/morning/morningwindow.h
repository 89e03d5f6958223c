#pragma once

// The one morning window of the app: `show` opens it on a brief (closing the open one, which
// fades out), sized and placed on the main screen's free area (1020 or 660 wide, 10 free above
// and below, the card centred and raised 40 by the height it measures), a frameless tool window
// kept above the others and, on X11, on every workspace; clear around the card only while a
// compositor runs (else the card's own size, opaque). Esc and the close button close it with a
// 0.2 s fade that also stops reading aloud. Main thread.
//
//   morning::MorningWindow window(prepare, services);
//   window.show(brief, /*openPlan*/ true);

#include "morning/morningbrief.h"
#include "morning/morningmodel.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QQmlEngine;
#include <QQuickWindow>

namespace mivel::morning {

class MorningWindow final : public QObject
{
    Q_OBJECT
public:
    // `prepare` readies the engine for the views; `services` makes a card's services anew for
    // each opening (the window sets their close).
    MorningWindow(std::function<void(QQmlEngine &)> prepare, std::function<MorningServices()> services,
                  QObject *parent = nullptr);
    ~MorningWindow() override;

    void show(const MorningBrief &day, bool openPlan);
    // Fades the open window out (none: nothing, the speaker left alone).
    void close();
    // Closes at once (the area's shut-down).
    void shutDown();

    [[nodiscard]] bool isOpen() const { return m_window != nullptr; }
    // The window on screen and its card (for tests); null when closed.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] MorningModel *card() const { return m_card; }
    // Where the last window was put: the panel on the screen's free area.
    [[nodiscard]] QRect panelRect() const { return m_panel; }
    [[nodiscard]] bool transparent() const { return m_transparent; }

    // Whether a compositing manager owns _NET_WM_CM_S<screen> (X11 only; false elsewhere).
    [[nodiscard]] static bool compositing();
    // Asks the window manager to keep `window` on every workspace and above the others (X11).
    static void makeSticky(QQuickWindow &window);

    static constexpr int kFadeMs = 200;

Q_SIGNALS:
    void opened();
    void closed();

private:
    std::function<void(QQmlEngine &)> m_prepare;
    std::function<MorningServices()> m_services;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QPointer<MorningModel> m_card;
    QRect m_panel;
    bool m_transparent = false;
};

} // namespace mivel::morning
