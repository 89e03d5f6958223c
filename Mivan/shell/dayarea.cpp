#include "shell/dayarea.h"

#include "agent/tools/toolcatalogue.h"
#include "brief/briefevent.h"
#include "brief/signalpromisemarks.h"
#include "day/dailybrieftool.h"
#include "day/qml/dayviews.h"
#include "day/todaymodel.h"

#include <QDesktopServices>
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

namespace {
const QUrl kTodayPage(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml"));
}

void DayArea::usePlanning(Planning planning)
{
    m_planning = std::move(planning);
    if (m_planning.marks)
        m_marks = std::make_unique<brief::SignalPromiseMarks>(
            *m_planning.marks, [](const brief::Promise &p) { return brief::promiseKey(p.text, p.to); });
}

QList<AreaDashboardPage> DayArea::dashboardPages() const
{
    auto *self = const_cast<DayArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("today");
    page.page = kTodayPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        // The page's holder loads it again each time it comes back into the built range: the
        // model it made the first time is handed again, with its plan.
        self->m_pages.removeAll(nullptr);
        for (const QPointer<day::TodayModel> &made : std::as_const(self->m_pages))
            if (made && made->parent() == owner)
                return {{QStringLiteral("today"), QVariant::fromValue<QObject *>(made.data())}};
        day::TodayServices services;
        services.sources = self->m_today.get();
        services.settings = &self->m_settings;
        services.journal = self->m_planning.journal;
        services.undo = self->m_planning.undo;
        services.reloadDashboard = self->m_planning.reloadDashboard;
        services.marks = self->m_marks.get();
        services.showPanel = [self] {
            if (self->m_shell)
                self->m_shell->showPanel();
        };
        services.openUrl = [self](const QUrl &url) {
            if (self->m_shell)
                self->m_shell->openUrl(url);
        };
        services.openExternal = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        auto *model = new day::TodayModel(std::move(services), owner);
        self->m_pages.removeAll(nullptr);
        self->m_pages << model;
        return {{QStringLiteral("today"), QVariant::fromValue<QObject *>(model)}};
    };
    page.prepareEngine = [](QQmlEngine &engine) { day::prepareTodayPage(engine); };
    page.reload = [self] {
        for (const QPointer<day::TodayModel> &model : std::as_const(self->m_pages))
            if (model)
                model->refresh();
    };
    page.places = {AreaDashboardPlace{QStringLiteral("Your day"), QStringLiteral("Today's calendar, free time and what needs you"),
                                      QStringLiteral("calendar"), QStringLiteral("day")},
                   AreaDashboardPlace{QStringLiteral("Plan my day"), QStringLiteral("Fit your to-dos into today's free time"),
                                      QStringLiteral("calendar.badge.clock"), QStringLiteral("plan")}};
    return {page};
}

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
    // The pages' models stop their minute's tick and read no sources after this.
    for (const QPointer<day::TodayModel> &model : std::as_const(m_pages))
        if (model)
            model->shutDown();
    m_today.reset();
}

} // namespace mivel
