#pragma once

#include "platform/desktopwindows.h"

#include <functional>

namespace mivel {

// Test double: the test sets the applications, windows, front and focus; activation brings
// the application to the front (and gives it the focus) unless `activationWorks` is false.
class FakeDesktopWindows final : public DesktopWindows
{
public:
    QList<DesktopApp> apps;
    QList<DesktopWindow> windowList; // front to back
    QRect screenRect{0, 0, 1512, 982};
    std::optional<qint32> front;
    std::optional<qint32> focus;
    bool activationWorks = true;
    QList<qint32> activated;
    // Called before each keyboardFocusPid answer, so a test can move the focus mid-way.
    std::function<void()> beforeFocusCheck;

    QList<DesktopApp> runningApps() override { return apps; }
    QList<DesktopWindow> windows() override { return windowList; }
    QRect screen() override { return screenRect; }
    std::optional<qint32> frontmostPid() override { return front; }
    std::optional<qint32> keyboardFocusPid() override
    {
        if (beforeFocusCheck)
            beforeFocusCheck();
        return focus;
    }
    std::optional<qint32> ownerAt(QPoint point) override
    {
        for (const DesktopWindow &window : windowList)
            if (window.onScreen && window.frame.contains(point))
                return window.pid;
        return std::nullopt;
    }
    bool activate(qint32 pid) override
    {
        activated << pid;
        if (activationWorks) {
            front = pid;
            focus = pid;
        }
        return true;
    }
};

} // namespace mivel
