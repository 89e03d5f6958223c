#pragma once

// The end-of-day window: that day's evening brief (the next day's calendar, what is still open,
// tonight's bedtime) in the morning view's evening form, in a panel of its own made like the
// morning window's. The recap notice and the work page's "Your recap" open it as the recap of the
// day they are pressed on, headed by that day. Main thread.

#include "morning/morningwindow.h"

namespace mivel::morning {

class EndOfDayWindow final : public QObject
{
    Q_OBJECT
public:
    EndOfDayWindow(std::function<void(QQmlEngine &)> prepare, std::function<MorningServices()> services,
                   QObject *parent = nullptr)
        : QObject(parent)
        , m_panel(std::move(prepare), std::move(services), this)
    {
    }

    // `evening` must be an evening brief (one with its evening part); another is refused.
    bool show(const MorningBrief &evening)
    {
        if (!evening.brief.evening)
            return false;
        m_panel.show(evening, false);
        return true;
    }
    // That day's recap: the evening brief headed by `day`, the day it looks back on.
    bool showRecap(MorningBrief evening, QDate day)
    {
        evening.recapOf = day;
        return show(evening);
    }
    void close() { m_panel.close(); }
    void shutDown() { m_panel.shutDown(); }
    [[nodiscard]] MorningWindow &panel() { return m_panel; }

private:
    MorningWindow m_panel;
};

} // namespace mivel::morning
