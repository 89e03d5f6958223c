#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The dashboard window.
void RootAreas::wireDashboard(const RootParts &p, Building &b)
{
    // The dashboard window holds every area's pages, with the root's one side chat over them.
    ConversationArea *talk = areaPart<ConversationArea>(list());
    DashboardArea::Parts dashboardParts{
        p.settings, p.journal, talk->chatPorts(), toolSocketPath().value_or(QString()), [talk] { return talk->panelServices(); },
        [talk]() -> ChatPlaces * { return talk->chatsWindow(); }, [this] {
            QList<AreaDashboardPage> pages;
            for (Area *area : list())
                pages << area->dashboardPages();
            return pages;
        }};
    // The palette marks the money area's bills paid while the life switch for bills is on.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        dashboardParts.bills = paletteBillsOf(money->bills(), p.settings);
    // The palette keeps the week's best stretch tomorrow as deep work and starts coding agents
    // through the work area.
    if (WorkArea *workArea = areaPart<WorkArea>(list()))
        dashboardParts.workCommands = [workArea, undoer = &p.desktop.undoer] {
            WorkPaletteParts work;
            work.area = workArea;
            work.undo = [undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
            return workPaletteCommands(work);
        };
    // The update control reads new mail through the mail area's reader, sharing its status
    // with the Mail tab's Update.
    if (MailArea *mailArea = areaPart<MailArea>(list()))
        dashboardParts.makeUpdate = [mailArea, settings = &p.settings](std::function<void()> reload) -> std::unique_ptr<QObject> {
            return std::make_unique<UpdateControl>(mailArea->status(), *settings, &mailArea->reader(), std::move(reload));
        };
    // The section bar's caption tells the mail reading's status on the pages without a menu.
    if (MailArea *mailArea = areaPart<MailArea>(list())) {
        dashboardParts.statusLine = [status = &mailArea->status(), settings = &p.settings] {
            return status->line(*settings).value_or(QString());
        };
        dashboardParts.watchStatus = [status = &mailArea->status(), settings = &p.settings](QObject *receiver,
                                                                                          std::function<void()> changed) {
            for (auto signal : {&UnderstandingStatus::queuedChanged, &UnderstandingStatus::mailBusyChanged,
                                &UnderstandingStatus::problemChanged, &UnderstandingStatus::updatingChanged,
                                &UnderstandingStatus::storeProblemChanged, &UnderstandingStatus::unreadableChanged})
                QObject::connect(status, signal, receiver, changed);
            QObject::connect(settings, &SettingsStore::changed, receiver, [changed](const QString &key) {
                if (key.startsWith(QLatin1String("understanding.")))
                    changed();
            });
        };
    }
    if (DayArea *dayArea = areaPart<DayArea>(list()))
        dashboardParts.sources = [dayArea] {
            day::TodaySources *today = dayArea->today();
            if (!today)
                return DashboardSources::standard();
            QPointer<day::TodaySources> held(today);
            return DashboardSources{[held]() -> QCoro::Task<void> {
                                        if (!held)
                                            return []() -> QCoro::Task<void> { co_return; }();
                                        return held->load(QDateTime::currentDateTime());
                                    },
                                    today};
        };
    // Every pass of the dashboard pulls the latest health from the connected wearables (forced
    // by "Update now", else at most every two minutes) and holds for it six seconds at most; what
    // the last pull couldn't get is said in the section bar's caption when mail has nothing to say.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()); healthArea && healthArea->latestHealth()) {
        QPointer<wearables::LatestHealth> latest(healthArea->latestHealth());
        std::function<DashboardSources()> day = std::move(dashboardParts.sources);
        dashboardParts.sources = [day, latest] {
            DashboardSources sources = day ? day() : DashboardSources::standard();
            sources.pull = [latest](bool force) { return pullLatestHealth(latest, force); };
            return sources;
        };
        std::function<QString()> mailLine = std::move(dashboardParts.statusLine);
        dashboardParts.statusLine = [mailLine, latest] {
            const QString line = mailLine ? mailLine() : QString();
            return line.isEmpty() && latest ? latest->problem() : line;
        };
        auto mailWatch = std::move(dashboardParts.watchStatus);
        dashboardParts.watchStatus = [mailWatch, latest](QObject *receiver, std::function<void()> changed) {
            if (mailWatch)
                mailWatch(receiver, changed);
            if (latest)
                QObject::connect(latest.data(), &wearables::LatestHealth::problemChanged, receiver, changed);
        };
    }
    measured(std::make_unique<DashboardArea>(std::move(dashboardParts)));
}

} // namespace mivel
