#include "shell/dayarea.h"

#include "agent/tools/toolcatalogue.h"
#include "brief/briefevent.h"
#include "day/dailybrieftool.h"

#include <QPointer>

namespace mivel {

DayArea::DayArea(SettingsStore &settings, day::TodayLoaders loaders)
    : m_settings(settings)
{
    loaders.brief = [this](QDateTime now) { return buildBrief(now); };
    m_today = std::make_unique<day::TodaySources>(std::move(loaders));
}

DayArea::~DayArea() = default;

QCoro::Task<brief::Brief> DayArea::buildBrief(QDateTime now) const
{
    brief::Loaders loaders;
    const brief::EventReach events = brief::EventReach::fromSettings(m_settings);
    loaders.events = [events](QDateTime from, QDateTime to) { return brief::fetchEvents(events, from, to); };
    const brief::EventReach tasks = brief::reminderReach(m_settings);
    loaders.reminders = [tasks] { return brief::fetchReminders(tasks); };
    // The promises the dashboard's last search found (the search itself is the sources' own).
    const QList<brief::Promise> found = m_today ? m_today->promises() : QList<brief::Promise>{};
    loaders.promises = [found]() -> QCoro::Task<QList<brief::Promise>> { co_return found; };
    return brief::build(now, std::move(loaders));
}

void DayArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this]() -> QList<ToolPtr> {
        return {std::make_shared<day::DailyBriefTool>([this](QDateTime now) { return buildBrief(now); })};
    });
}

void DayArea::shutDown()
{
    m_today.reset();
}

} // namespace mivel
