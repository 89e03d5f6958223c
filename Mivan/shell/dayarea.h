#pragma once

// Day planning as an area of the root: today's sources for the dashboard (the brief over the
// calendar folders and the task lists, the trips, promises and screen memory the root hands in),
// the dashboard's today page over them (section "today": the day's timeline, "Plan my day" with
// its calendar write and Undo, the day's suggestions with "Plan it", what needs the user, what is
// coming up; the orb opens the panel),
// the daily_brief tool over the same brief, tonight's evening brief, and the wind_down tool (the
// Night mode run through the one tool registry by a mode runner of the area's own, one Undo).

#include "agent/tools/activitylogsink.h"
#include "app/area.h"
#include "day/energyday.h"
#include "overview/statcards.h"
#include "healthcoach/estimates.h"
#include "day/needsyou.h"
#include "healthstore/healthinsights.h"
#include "day/todaysources.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class DesktopSettings;
enum class LifeFeature; // the life area's switches: the root hands in what reads them
class ModeRunner;
class SettingsStore;
class SignalMarks;
class UndoJournal;
namespace brief {
class PromiseMarks;
}
namespace day {
class EventCache;
class TodayModel;
}

class DayArea final : public Area
{
public:
    // `loaders`: the trips, promises, promise marks, screen memory and distractions the root
    // gathered from their areas; the area adds the brief. `desktop`: the desktop's settings
    // wind_down reads the output level of; `journal`: the one undo journal its mode records in.
    DayArea(SettingsStore &settings, DesktopSettings &desktop, UndoJournal &journal, day::TodayLoaders loaders);
    ~DayArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("day"); }
    // daily_brief and wind_down.
    void addTools(ToolCatalogue &catalogue) override;
    // The mode runner wind_down's Night mode runs through.
    void useRegistry(const ToolRegistry &registry) override;
    // The today page.
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    // daily_brief's card in the chats ("brief"), its to-dos and promises settled there.
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;
    void attach(AreaShell &shell) override { m_shell = &shell; }
    // Drops the sources, waiting for their week readers.
    void shutDown() override;

    // A change in a calendar folder (a block Mivel wrote, an event khal or a sync added) reloads
    // the dashboard once the folders have been quiet this long, while a today page is made and
    // no read since the change has shown it.
    static constexpr int kFolderQuietMs = 1000;

    // What the today page's actions reach (through the root): the undo journal the plan is
    // recorded in and the undo that takes it out again (the text: what didn't go back), the
    // signal marks the promise rows settle in, and another pass of the dashboard; the energy
    // planner's cached focus readings of event titles and today's readiness (none: not known).
    struct Planning {
        UndoJournal *journal = nullptr;
        std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
        SignalMarks *marks = nullptr;
        std::function<void()> reloadDashboard;
        day::EnergyDay::FocusReading focusReading;
        std::function<QCoro::Task<void>(QStringList titles)> readFocus;
        std::function<health::Readiness(QDateTime now)> readiness;
        std::function<void(ActivityEntry)> log; // the activity log
        std::function<QList<health::LifeFinding>()> findings; // the insights' sure findings
        QPointer<QObject> dictation; // its "listening" sends the orb's halo rings out
    };
    void usePlanning(Planning planning);
    // The app's main hot key as registered ("Alt", "Space"), which the orb names; set again
    // whenever it is registered.
    void useHotKey(const QStringList &keys);

    // What the needs-you card settles in and reads (through the root): the bills, orders and
    // loose-end stores, the trips' dismissed entry warnings, the reminder tick, the entry flags and
    // the passport question over the page's trips, which life features are on, the currency of a
    // bill without one and "Reply" on a waiting mail. Each none: no such rows.
    struct Needs {
        day::NeedReach reach;
        std::function<QHash<QString, VisaCheck::EntryFlag>(QList<Trip>, QDateTime)> entryFlags;
        std::function<bool(QList<Trip>, QDateTime)> passportQuestion;
        std::function<bool(LifeFeature)> featureOn;
        std::function<QString()> homeCurrency;
        std::function<void(const LooseEnd &)> reply;
    };
    void useNeeds(Needs needs) { m_needs = std::move(needs); }

    // What the evening estimate reads of the health area (through the root, on the main
    // thread): the sleep coach's numbers, last night's hours, the recovery scores by day of the
    // 45 days before `now` (for the late-screen sentence), and the health insights' sure
    // findings (the first about late screens is the evening's insight; the sentence from the
    // screen memory only stands in without one). Each none: not known.
    struct Health {
        std::function<std::optional<day::SleepNeed>()> sleep;
        std::function<std::optional<double>(QDateTime now)> lastNight;
        std::function<QMap<QDate, double>(QDateTime now)> recovery;
        std::function<QList<health::LifeFinding>()> findings;
    };
    void useHealth(Health health) { m_health = std::move(health); }

    // The overview cards of the today page (from the root): the model of a page owner, the
    // views' engine set-up and the models' shut-down (before the sources go); the stat cards'
    // feed over the page's overview model (none: the summaries' own figures).
    struct Overview {
        std::function<QObject *(QObject *owner)> make;
        std::function<void(QQmlEngine &)> prepare;
        std::function<void()> shutDown;
        std::function<day::StatFeed(QObject *overviewModel)> stats;
    };
    void useOverview(Overview overview) { m_overview = std::move(overview); }

    // Your day on the today page (from the root): the one suggestion model the morning window
    // shows too (none: no box), the views' set-up its review sheet draws with, and the review
    // sheet's file, which the box opens in the learning period (empty: no review button).
    struct YourDay {
        std::function<QObject *()> model;
        std::function<void(QQmlEngine &)> prepare;
        QUrl review;
    };
    void useYourDay(YourDay yourDay) { m_yourDay = std::move(yourDay); }

    // The brief's weather now (from the root: `brief::WeatherSource` over the forecast service,
    // the city of "pro.briefCity" or the desktop's position; none: the brief has no weather).
    void useWeather(std::function<QCoro::Task<std::optional<brief::Weather>>(QDateTime now)> weather)
    {
        m_weather = std::move(weather);
    }

    // Today's sources (null after the shut-down).
    [[nodiscard]] day::TodaySources *today() const { return m_today.get(); }
    // Today's brief as of `now`: the day's events, the reminders and the promises (within six
    // seconds, else the last ones found).
    [[nodiscard]] QCoro::Task<brief::Brief> buildBrief(QDateTime now) const;
    // Tonight's brief as of `now` (`day::buildEvening`): the next morning's events and the
    // evening estimate, with the usual start and the late-screen sentence read from the screen
    // memory on a worker and the sleep numbers from the health area.
    [[nodiscard]] QCoro::Task<brief::Brief> buildEvening(QDateTime now) const;

private:
    [[nodiscard]] brief::Loaders briefLoaders(QDateTime now) const;

    SettingsStore &m_settings;
    DesktopSettings &m_desktop;
    UndoJournal &m_journal;
    std::function<day::SessionReader()> m_sessions;
    // The calendar reads the brief and the evening share, kept while the folders don't change.
    std::unique_ptr<day::EventCache> m_events;
    std::unique_ptr<QTimer> m_folderQuiet;
    // Kept by each wind_down run too, so a run outlives the area's own hold.
    std::shared_ptr<ModeRunner> m_runner;
    // The rhythm reads on workers, waited for at the shut-down.
    mutable QList<QFuture<void>> m_reads;
    bool m_down = false;
    std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> m_findPromises;
    std::unique_ptr<day::TodaySources> m_today;
    Planning m_planning;
    QStringList m_hotKey;
    Needs m_needs;
    Health m_health;
    Overview m_overview;
    YourDay m_yourDay;
    std::function<QCoro::Task<std::optional<brief::Weather>>(QDateTime)> m_weather;
    std::unique_ptr<brief::PromiseMarks> m_marks;
    AreaShell *m_shell = nullptr;
    // The pages' models (the dashboard window owns them), stopped at the shut-down.
    mutable QList<QPointer<day::TodayModel>> m_pages;
    mutable QList<QPointer<day::StatCards>> m_stats;
};

} // namespace mivel
