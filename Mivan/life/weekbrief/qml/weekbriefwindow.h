#pragma once

// The one week window: `show(brief)` closes the window shown before and opens a new one for this
// brief (titled, 640 × 720, kept above, brought forward); the brief shown never changes while it
// is open. The window and its engine go with this object.

#include "life/weekbrief/weekbrief.h"

#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlEngine;


namespace mivel {

class WeekBriefWindow
{
public:
    WeekBriefWindow();
    ~WeekBriefWindow();
    WeekBriefWindow(const WeekBriefWindow &) = delete;
    WeekBriefWindow &operator=(const WeekBriefWindow &) = delete;

    void show(const WeekBrief &brief);
    void close();
    [[nodiscard]] QQuickWindow *window() const { return m_window.data(); }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace mivel
