#pragma once

// Day planning as an area of the root: today's sources for the dashboard (the brief over the
// calendar folders and the task lists, the trips, promises and screen memory the root hands in),
// the dashboard's today page over them (section "today": the day's timeline, "Plan my day" with
// its calendar write and Undo, what needs the user, what is coming up; the orb opens the panel),
// and the daily_brief tool over the same brief.

#include "app/area.h"
#include "day/todaysources.h"

#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;
class SignalMarks;
class UndoJournal;
namespace brief {
class PromiseMarks;
}
namespace day {
class TodayModel;
}

class DayArea final : public Area
{
public:
    // `loaders`: the trips, promises, promise marks, screen memory and distractions the root
    // gathered from their areas; the area adds the brief.
    DayArea(SettingsStore &settings, day::TodayLoaders loaders);
    ~DayArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("day"); }
    // daily_brief.
    void addTools(ToolCatalogue &catalogue) override;
    // The today page.
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    void attach(AreaShell &shell) override { m_shell = &shell; }
    // Drops the sources, waiting for their week readers.
    void shutDown() override;

    // What the today page's actions reach (through the root): the undo journal the plan is
    // recorded in and the undo that takes it out again (the text: what didn't go back), the
    // signal marks the promise rows settle in, and another pass of the dashboard.
    struct Planning {
        UndoJournal *journal = nullptr;
        std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
        SignalMarks *marks = nullptr;
        std::function<void()> reloadDashboard;
    };
    void usePlanning(Planning planning);

    // Today's sources (null after the shut-down).
    [[nodiscard]] day::TodaySources *today() const { return m_today.get(); }
    // Today's brief as of `now`: the day's events, the reminders and the promises (within six
    // seconds, else the last ones found).
    [[nodiscard]] QCoro::Task<brief::Brief> buildBrief(QDateTime now) const;

private:
    SettingsStore &m_settings;
    std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> m_findPromises;
    std::unique_ptr<day::TodaySources> m_today;
    Planning m_planning;
    std::unique_ptr<brief::PromiseMarks> m_marks;
    AreaShell *m_shell = nullptr;
    // The pages' models (the dashboard window owns them), stopped at the shut-down.
    mutable QList<QPointer<day::TodayModel>> m_pages;
};

} // namespace mivel
