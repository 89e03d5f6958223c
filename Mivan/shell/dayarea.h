#pragma once

// Day planning as an area of the root: today's sources for the dashboard (the brief over the
// calendar folders and the task lists, the trips, promises and screen memory the root hands in),
// and the daily_brief tool over the same brief.

#include "app/area.h"
#include "day/todaysources.h"

#include <memory>

namespace mivel {

class SettingsStore;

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
    // Drops the sources, waiting for their week readers.
    void shutDown() override;

    // Today's sources (null after the shut-down).
    [[nodiscard]] day::TodaySources *today() const { return m_today.get(); }
    // Today's brief as of `now`: the day's events, the reminders and the promises (within six
    // seconds, else the last ones found).
    [[nodiscard]] QCoro::Task<brief::Brief> buildBrief(QDateTime now) const;

private:
    SettingsStore &m_settings;
    std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> m_findPromises;
    std::unique_ptr<day::TodaySources> m_today;
};

} // namespace mivel
