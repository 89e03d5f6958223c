#pragma once

// The assistant's clock for speaking up without being asked. Once started it runs one check a
// minute on the main thread (`tick`), whose steps run in a fixed order with the same moment:
//
//   0. the notice queue's delivery of what it holds that is due (notices the desktop didn't
//      show come again this way);
//   1. the areas' early background refreshes (`Refreshes`, steps 1 to 6: mail understanding,
//      subscriptions);
//   2. the end-of-day recap (`checkRecap`);
//   3. the day's document renewal reminders (`checkRenewals`), then refreshes of steps 7 to 9;
//   4. the evening wind-down (`checkEvening`) and the bedtime nudge (`checkBedtime`);
//   5. meeting preparation (`MeetingPrep`, proactive/meetingprep.h);
//   6. the low-disk warning (`DiskAlert`);
//   7. the focus nudge (`checkFocus`), also run whenever another app comes to the front;
//   8. the plan-clash check (`checkPlanClashes`), on every fifth minute;
//   9. the areas' late refreshes (steps 13 and after: the life features).
//
// The morning brief (`checkMorningBrief`) is no step of the minute: it is tested 20 seconds
// after the start and 1.5 seconds after the screen is unlocked or the computer wakes, and the
// evening wind-down is tested right after it then. While the first-run window is open
// (`Parts::firstRunOpen`) nothing runs: the minute's checks, the start's test and the wake's
// wait, and `firstRunOver` runs the first check once the user finished or skipped it. The morning, evening, recap and bedtime
// notifications go straight to the notifier; each comes once a day (the bedtime nudge once per
// bedtime), its stamp written before its work starts.
//
// Each step decides by itself whether it is due and remembers what it did: the clash check in
// the settings store ("plan.clashesTold" and "pro.lastRenewals", surviving restarts), the focus session in memory only
// (a restart ends it). A step that reads something slow (the screen memory, the calendar)
// awaits it off the main thread and never runs twice at once; no step holds up the ones after
// it. The focus nudge goes straight to the notifier; the clash notices go through the notice
// queue, which holds them over the night and tells each once.
//
// Main thread only.

#include "platform/desktopnotifications.h"
#include "proactive/planclashes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace mivel {

class AppActivationWatch;
class ContextEvents;
class Notices;
class Presence;
class ProactiveSettings;
class Notifier;
class SettingsStore;

class DiskAlert;
class FocusSession;
class MeetingPrep;
class Refreshes;

class Proactive : public QObject
{
    Q_OBJECT
public:
    // A stretch of the user's screen time as the screen memory recorded it.
    struct ScreenSession {
        QString app;                 // the app's name
        QString appId;               // its desktop-file id
        std::optional<QString> url;  // the page shown, in a browser
        QDateTime start;
        QDateTime end;
    };
    // The recorded sessions that overlap [from, to]; none while the screen memory can't say.
    using RecentSessions = std::function<QCoro::Task<std::optional<QList<ScreenSession>>>(QDateTime from, QDateTime to)>;
    // Today's planned blocks that now clash with another event.
    using PlanClashes = std::function<QCoro::Task<QList<PlanClash>>(QDateTime now)>;

    // The day's brief as the morning and evening steps read it.
    struct DayBrief {
        QString greeting;
        QString summary;                  // "3 events, the first at 09:00 · 2 to-dos" (lower case first)
        std::optional<QDateTime> bedtime; // an evening brief's
        double hours = 0;                 // its hours of sleep
        QString bedtimeText;              // the bedtime as the desktop's clock writes it
        // Opens the morning window on it, reading it aloud when asked.
        std::function<void(bool speak)> show;
    };
    // Builds today's brief (`evening`: the next day's, with tonight's bedtime); none: it couldn't.
    using BuildBrief = std::function<QCoro::Task<std::optional<DayBrief>>(QDateTime now, bool evening)>;
    // The day's time at the computer: its active seconds and the first project's name.
    struct DayRecap {
        double active = 0;
        QString project; // empty: none
    };
    using ReadRecap = std::function<QCoro::Task<std::optional<DayRecap>>(QDateTime from, QDateTime to)>;

    struct Parts {
        SettingsStore &settings;
        Notices &notices;
        Notifier &notifier;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // Another app came to the front: the focus nudge looks again. None: only on the minute.
        AppActivationWatch *activations = nullptr;
        FocusSession *focus = nullptr;  // the session the focus tool starts; none: no focus nudge
        RecentSessions recentSessions; // none: no focus nudge
        DiskAlert *disk = nullptr;     // none: no low-disk warning
        MeetingPrep *meetings = nullptr; // none: no meeting preparation
        Refreshes *refreshes = nullptr;  // none: no background refreshes
        PlanClashes planClashes;       // none: no clash check
        // Posts the renewal reminders of the stored documents (the documents area's); none:
        // no renewal check.
        std::function<void(QDateTime now)> remindRenewals;
        // A span of seconds as the nudge writes it ("25m").
        std::function<QString(double seconds)> durationText;
        // The brief's choices ("pro.brief", "pro.evening", "pro.recap" and their hours) and the
        // presence tests; none: no morning, evening, recap or bedtime step.
        ProactiveSettings *choices = nullptr;
        Presence *presence = nullptr;
        BuildBrief dayBrief;          // none: no morning brief nor evening wind-down
        ReadRecap recap;              // none: no recap
        // Tonight's bedtime ("pro.bedtime"; none removes it) and the one stored.
        std::function<void(std::optional<QDateTime>)> setBedtime;
        std::function<std::optional<QDateTime>()> bedtime; // none: no bedtime nudge
        // A time of day as the desktop's clock writes it ("23:00", "11:00 PM").
        std::function<QString(QDateTime)> timeText;
        // Whether the first-run window is open now; none: it never is.
        std::function<bool()> firstRunOpen;
    };

    explicit Proactive(Parts parts, QObject *parent = nullptr);
    ~Proactive() override;

    // Starts the minute's check (the first 60 seconds from now) and the app-switch watch. Once:
    // a second call does nothing.
    void start();
    [[nodiscard]] bool started() const { return m_timer.isActive(); }

    // One minute's check at `now`: every step, in order.
    void tick(const QDateTime &now);
    // Hears the screen being unlocked and the computer waking (1.5 s later the morning brief
    // and the evening are tested); starts the events' observation.
    void useContextEvents(ContextEvents &events);
    // The test a moment after the start, an unlock or a wake.
    void afterWake(const QDateTime &now);
    // The first-run window went (finished, skipped or closed): the check it held back runs now.
    void firstRunOver();

    // The steps, each awaitable on its own.
    QCoro::Task<void> checkFocus(QDateTime now);
    QCoro::Task<void> checkPlanClashes(QDateTime now);
    // Once per UTC date, at the first check whose local hour is 9 or later: the date is written
    // to "pro.lastRenewals" first, then the reminders run.
    void checkRenewals(const QDateTime &now);
    // From "pro.briefHour" to 11:59, unlocked, once a day ("pro.lastBrief"): the window, or the
    // notification ("notify"), with the brief.
    QCoro::Task<void> checkMorningBrief(QDateTime now);
    // From "pro.eveningHour" while the user is active, once a day ("pro.lastEvening"): the next
    // day's brief stores tonight's bedtime and shows, or says "Bed by …".
    QCoro::Task<void> checkEvening(QDateTime now);
    // From "pro.recapHour" with half an hour at the computer, once a day ("pro.lastRecap").
    QCoro::Task<void> checkRecap(QDateTime now);
    // From 30 minutes to 4 hours past the stored bedtime while active, once per bedtime
    // ("pro.lateNudge").
    QCoro::Task<void> checkBedtime(QDateTime now);

    static constexpr int kTickSeconds = 60;
    // Where the checks stand among the refreshes' steps.
    static constexpr int kRenewalStep = 7;
    static constexpr int kLastEarlyRefresh = 9;
    static constexpr int kFirstLateRefresh = 13;
    static constexpr int kNudgeGapSeconds = 300;
    static constexpr int kSessionLookBackSeconds = 120;
    static constexpr int kSessionFreshSeconds = 10;
    static constexpr int kClashEveryMinutes = 5;
    static constexpr qsizetype kClashesKept = 100;
    static constexpr qint64 kClashValidSeconds = 7200;
    static constexpr auto kClashesToldKey = "plan.clashesTold";
    static constexpr auto kLastRenewalsKey = "pro.lastRenewals";
    static constexpr int kRenewalHour = 9;
    static constexpr auto kClashBody = "Click to re-plan the rest of your day around it.";
    // The recap notice's click: the app's own prompt, opening the end-of-day panel.
    static constexpr NoticePrompt kRecapPrompt = "mivel:recap";
    static constexpr int kStartTestMs = 20000;
    static constexpr int kWakeTestMs = 1500;
    static constexpr int kBriefLastHour = 11;
    static constexpr double kRecapMinimumSeconds = 1800;
    static constexpr qint64 kBedtimeNudgeFrom = 1800;
    static constexpr qint64 kBedtimeNudgeUntil = 14400;
    static constexpr auto kLastBriefKey = "pro.lastBrief";
    static constexpr auto kLastEveningKey = "pro.lastEvening";
    static constexpr auto kLastRecapKey = "pro.lastRecap";
    static constexpr auto kLateNudgeKey = "pro.lateNudge";

private:
    void run(QCoro::Task<void> &&step);
    // True, and the first check is owed, while the first-run window is open.
    bool heldByFirstRun();

    Parts m_parts;
    QTimer m_timer;
    bool m_started = false;
    bool m_owedFirstCheck = false;
    bool m_focusChecking = false;
    bool m_clashChecking = false;
    bool m_eveningChecking = false;
    bool m_recapChecking = false;
    bool m_bedtimeChecking = false;
    bool m_eventsHeard = false;
    QPointer<ContextEvents> m_events;
};

// The notice of one clash.
struct Notice;
[[nodiscard]] Notice clashNotice(const PlanClash &clash, const QDateTime &now);

} // namespace mivel
