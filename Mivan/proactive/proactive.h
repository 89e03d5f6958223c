#pragma once

// The assistant's clock for speaking up without being asked. Once started it runs one check a
// minute on the main thread (`tick`), whose steps run in a fixed order with the same moment:
//
//   1. the areas' early background refreshes (`Refreshes`, steps 1 to 6: mail understanding,
//      subscriptions);
//   2. the day's document renewal reminders (`checkRenewals`), then refreshes of steps 7 to 9;
//   3. meeting preparation (`MeetingPrep`, proactive/meetingprep.h);
//   4. the low-disk warning (`DiskAlert`);
//   5. the focus nudge (`checkFocus`), also run whenever another app comes to the front;
//   6. the plan-clash check (`checkPlanClashes`), on every fifth minute;
//   7. the areas' late refreshes (steps 13 and after: the life features).
//
// Each step decides by itself whether it is due and remembers what it did: the clash check in
// the settings store ("plan.clashesTold" and "pro.lastRenewals", surviving restarts), the focus session in memory only
// (a restart ends it). A step that reads something slow (the screen memory, the calendar)
// awaits it off the main thread and never runs twice at once; no step holds up the ones after
// it. The focus nudge goes straight to the notifier; the clash notices go through the notice
// queue, which holds them over the night and tells each once.
//
// Main thread only.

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
class Notices;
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
    };

    explicit Proactive(Parts parts, QObject *parent = nullptr);
    ~Proactive() override;

    // Starts the minute's check (the first 60 seconds from now) and the app-switch watch. Once:
    // a second call does nothing.
    void start();
    [[nodiscard]] bool started() const { return m_timer.isActive(); }

    // One minute's check at `now`: every step, in order.
    void tick(const QDateTime &now);

    // The steps, each awaitable on its own.
    QCoro::Task<void> checkFocus(QDateTime now);
    QCoro::Task<void> checkPlanClashes(QDateTime now);
    // Once per UTC date, at the first check whose local hour is 9 or later: the date is written
    // to "pro.lastRenewals" first, then the reminders run.
    void checkRenewals(const QDateTime &now);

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

private:
    void run(QCoro::Task<void> &&step);

    Parts m_parts;
    QTimer m_timer;
    bool m_started = false;
    bool m_focusChecking = false;
    bool m_clashChecking = false;
};

// The notice of one clash.
struct Notice;
[[nodiscard]] Notice clashNotice(const PlanClash &clash, const QDateTime &now);

} // namespace mivel
