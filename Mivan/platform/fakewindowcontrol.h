#pragma once

#include "platform/windowcontrol.h"

namespace mivel {

// Test double: the test sets the apps; closing removes an app unless it is in `refusesToQuit`,
// hiding marks its windows hidden, activating makes it the active app and shows its windows,
// and frames are kept per window.
class FakeWindowControl final : public WindowControl
{
public:
    QString why;            // unavailable()'s answer
    QList<RunningApp> apps; // in the order windows appeared
    QRect area{0, 0, 1280, 800};
    QList<qint32> refusesToQuit;
    QList<qint32> closed;
    QList<qint32> hidden;
    QList<qint32> activated;
    QList<QPair<quint64, QRect>> framesSet;
    int showDesktopCalls = 0;

    QString unavailable() override { return why; }
    QList<RunningApp> runningApps() override { return apps; }
    bool closeWindows(qint32 pid) override
    {
        closed << pid;
        if (refusesToQuit.contains(pid))
            return true;
        return apps.removeIf([&](const RunningApp &app) { return app.pid == pid; }) > 0;
    }
    bool hide(qint32 pid) override
    {
        for (RunningApp &app : apps)
            if (app.pid == pid) {
                hidden << pid;
                for (AppWindow &window : app.windows)
                    window.hidden = true;
                return true;
            }
        return false;
    }
    bool activate(qint32 pid) override
    {
        activated << pid;
        for (RunningApp &app : apps) {
            app.active = app.pid == pid;
            if (app.pid == pid && !app.windows.isEmpty())
                app.windows.first().hidden = false;
        }
        return true;
    }
    bool setFrame(quint64 window, const QRect &frame) override
    {
        framesSet << qMakePair(window, frame);
        for (RunningApp &app : apps)
            for (AppWindow &w : app.windows)
                if (w.id == window)
                    w.frame = frame;
        return true;
    }
    std::optional<QRect> frame(quint64 window) override
    {
        for (const RunningApp &app : apps)
            for (const AppWindow &w : app.windows)
                if (w.id == window)
                    return w.frame;
        return std::nullopt;
    }
    QRect workArea() override { return area; }
    bool setShowingDesktop(bool show) override
    {
        (void)show;
        ++showDesktopCalls;
        return true;
    }
};

} // namespace mivel
