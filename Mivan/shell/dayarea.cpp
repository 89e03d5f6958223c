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
    m_findPromises = loaders.promises;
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
    // The promises of the last 14 days within six seconds, through the sources' one search (a
    // dashboard pass running beside waits for the same search).
    if (m_today && m_findPromises) {
        QPointer<day::PromiseWait> wait(&m_today->promiseWait());
        const QDateTime since = now.addSecs(-day::TodaySources::kPromiseLookBack.count());
        day::PromiseWait::Search search = [find = m_findPromises, since] { return find(since); };
        loaders.promises = [wait, search]() -> QCoro::Task<QList<brief::Promise>> {
            if (!wait)
                return []() -> QCoro::Task<QList<brief::Promise>> { co_return QList<brief::Promise>{}; }();
            return wait->within(day::TodaySources::kPromiseLimit, search);
        };
    }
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
