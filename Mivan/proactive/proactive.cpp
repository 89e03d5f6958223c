#include "proactive/proactive.h"

#include "app/clocktext.h"
#include "proactive/diskalert.h"
#include "proactive/focussession.h"
#include "proactive/meetingprep.h"
#include "proactive/refreshes.h"

#include "app/settingsstore.h"
#include "platform/appactivationwatch.h"
#include "platform/contextevents.h"
#include "proactive/presence.h"
#include "proactive/proactivesettings.h"
#include "proactive/distractions.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"

#include <QCoro/QCoroSignal>

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel {

namespace {

constexpr NoticePrompt kPlanMyDay = "mivel:plan-my-day";
constexpr NoticePrompt kBriefMe = "Brief me on my day.";
constexpr NoticePrompt kTonight = "How did my day go, what's still open, and what's tomorrow? Then help me wind down.";
constexpr NoticePrompt kWindDown = "Wind down for the night (wind_down).";

// A stored moment; anything else reads as none.
std::optional<QDateTime> storedMoment(const SettingsStore &settings, const char *key)
{
    const std::optional<QVariant> value = settings.object(QLatin1String(key));
    if (!value || value->typeId() != QMetaType::QDateTime || !value->toDateTime().isValid())
        return std::nullopt;
    return value->toDateTime();
}

// The stamp of `key` lies on the local calendar day of `now`.
bool sameDay(const SettingsStore &settings, const char *key, const QDateTime &now)
{
    const std::optional<QDateTime> last = storedMoment(settings, key);
    return last && last->toLocalTime().date() == now.toLocalTime().date();
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// "7.5", "8": at most one decimal.
QString hoursNumber(double hours)
{
    const double tenths = std::round(hours * 10) / 10;
    return QString::number(tenths, 'g', 4);
}

// A stored list of texts; anything else reads as empty.
QStringList storedTexts(SettingsStore &settings, const char *key)
{
    const std::optional<QVariant> stored = settings.object(QLatin1String(key));
    if (!stored)
        return {};
    const QVariant &value = *stored;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return {};
        texts << item.toString();
    }
    return texts;
}

} // namespace

Notice clashNotice(const PlanClash &clash, const QDateTime &now)
{
    Notice notice;
    notice.key = QStringLiteral("plan:clash:") + clash.id;
    notice.kind = Notice::Kind::Upkeep;
    notice.title = QStringLiteral("\u201C") + clash.blockTitle + QStringLiteral("\u201D now clashes with \u201C")
        + clash.otherTitle + QStringLiteral("\u201D");
    notice.body = QLatin1String(Proactive::kClashBody);
    notice.prompt = kPlanMyDay;
    notice.validUntil = now.addSecs(Proactive::kClashValidSeconds);
    return notice;
}

Proactive::Proactive(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // A clash notice held over the night still re-plans the day when opened after a restart.
    m_parts.notices.allowPrompts({kPlanMyDay});
    m_timer.setInterval(std::chrono::seconds(kTickSeconds));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(m_parts.clock()); });
}

Proactive::~Proactive() = default;

void Proactive::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer.start();
    if (m_parts.activations)
        connect(m_parts.activations, &AppActivationWatch::activated, this, [this] { run(checkFocus(m_parts.clock())); });
    if (m_events)
        m_events->start();
    // The morning brief's first test; owned by the scheduler, so nothing fires after it went.
    QTimer::singleShot(kStartTestMs, this, [this] {
        if (!heldByFirstRun())
            run(checkMorningBrief(m_parts.clock()));
    });
}

bool Proactive::heldByFirstRun()
{
    if (!m_parts.firstRunOpen || !m_parts.firstRunOpen())
        return false;
    m_owedFirstCheck = true;
    return true;
}

void Proactive::firstRunOver()
{
    if (!m_owedFirstCheck || heldByFirstRun())
        return;
    m_owedFirstCheck = false;
    const QDateTime now = m_parts.clock();
    tick(now);
    run(checkMorningBrief(now));
}

void Proactive::useContextEvents(ContextEvents &events)
{
    if (m_eventsHeard)
        return;
    m_eventsHeard = true;
    QPointer<Proactive> self(this);
    events.addListener([self](const ContextEvent &event) {
        if (!self || (event.kind != ContextEvent::Kind::ScreenUnlocked && event.kind != ContextEvent::Kind::Wake))
            return;
        QTimer::singleShot(kWakeTestMs, self, [self] {
            if (self)
                self->afterWake(self->m_parts.clock());
        });
    });
    m_events = &events;
    if (m_started)
        events.start();
}

void Proactive::afterWake(const QDateTime &now)
{
    if (heldByFirstRun())
        return;
    run(checkMorningBrief(now));
    run(checkEvening(now));
}

void Proactive::run(QCoro::Task<void> &&step)
{
    QCoro::connect(std::move(step), this, [] {});
}

void Proactive::tick(const QDateTime &now)
{
    if (heldByFirstRun())
        return;
    m_parts.notices.deliver(now);
    if (m_parts.refreshes)
        m_parts.refreshes->startDue(now, std::numeric_limits<int>::min(), kRenewalStep - 1);
    run(checkRecap(now));
    checkRenewals(now);
    if (m_parts.refreshes)
        m_parts.refreshes->startDue(now, kRenewalStep, kLastEarlyRefresh);
    run(checkEvening(now));
    run(checkBedtime(now));
    if (m_parts.meetings)
        run(m_parts.meetings->checkMeetings(now));
    if (m_parts.disk)
        m_parts.disk->checkDiskSpace(now);
    run(checkFocus(now));
    run(checkPlanClashes(now));
    if (m_parts.refreshes)
        m_parts.refreshes->startDue(now, kLastEarlyRefresh + 1, std::numeric_limits<int>::max());
}

void Proactive::checkRenewals(const QDateTime &now)
{
    if (!m_parts.remindRenewals)
        return;
    const QString day = now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
    const std::optional<QVariant> last = m_parts.settings.object(QLatin1String(kLastRenewalsKey));
    if (last && last->typeId() == QMetaType::QString && last->toString() == day)
        return;
    if (now.toLocalTime().time().hour() < kRenewalHour)
        return;
    m_parts.settings.setValue(QLatin1String(kLastRenewalsKey), day);
    m_parts.remindRenewals(now);
}

QCoro::Task<void> Proactive::checkMorningBrief(QDateTime now)
{
    ProactiveSettings *choices = m_parts.choices;
    if (!choices || !m_parts.dayBrief)
        co_return;
    const ProactiveSettings::Delivery delivery = ProactiveSettings::delivery(choices->brief());
    if (delivery == ProactiveSettings::Delivery::Off)
        co_return;
    if (m_parts.presence && m_parts.presence->screenIsLocked())
        co_return;
    const int hour = now.toLocalTime().time().hour();
    if (hour > kBriefLastHour || hour < choices->briefHour())
        co_return;
    if (sameDay(m_parts.settings, kLastBriefKey, now))
        co_return;
    // Written before the brief is built: one that fails isn't tried again that day.
    m_parts.settings.setValue(QLatin1String(kLastBriefKey), now);
    const bool speak = choices->briefSpeak();
    QPointer<Proactive> self(this);
    auto building = m_parts.dayBrief(now, false);
    const std::optional<DayBrief> brief = co_await std::move(building);
    if (!self || !brief)
        co_return;
    if (delivery == ProactiveSettings::Delivery::Show) {
        if (brief->show)
            brief->show(speak);
        co_return;
    }
    m_parts.notifier.post(brief->greeting, upperFirst(brief->summary) + QStringLiteral(". Click for your brief."), kBriefMe);
}

QCoro::Task<void> Proactive::checkEvening(QDateTime now)
{
    ProactiveSettings *choices = m_parts.choices;
    if (!choices || !m_parts.dayBrief || m_eveningChecking)
        co_return;
    if (m_parts.presence && m_parts.presence->screenIsLocked())
        co_return;
    const ProactiveSettings::Delivery delivery = ProactiveSettings::delivery(choices->evening());
    if (delivery == ProactiveSettings::Delivery::Off)
        co_return;
    if (now.toLocalTime().time().hour() < choices->eveningHour() || sameDay(m_parts.settings, kLastEveningKey, now))
        co_return;
    QPointer<Proactive> self(this);
    m_eveningChecking = true;
    if (m_parts.presence) {
        auto asking = m_parts.presence->userIsActive();
        const bool active = co_await std::move(asking);
        if (!self)
            co_return;
        if (!active) {
            m_eveningChecking = false;
            co_return;
        }
    }
    // Read again after the wait: an unlock's test may have started it meanwhile.
    if (sameDay(m_parts.settings, kLastEveningKey, now)) {
        m_eveningChecking = false;
        co_return;
    }
    m_parts.settings.setValue(QLatin1String(kLastEveningKey), now);
    auto building = m_parts.dayBrief(now, true);
    const std::optional<DayBrief> brief = co_await std::move(building);
    if (!self)
        co_return;
    m_eveningChecking = false;
    if (!brief)
        co_return;
    if (m_parts.setBedtime)
        m_parts.setBedtime(brief->bedtime);
    if (delivery == ProactiveSettings::Delivery::Show) {
        if (brief->show)
            brief->show(false);
        co_return;
    }
    if (!brief->bedtime)
        co_return;
    m_parts.notifier.post(brief->greeting,
                          QStringLiteral("Bed by ") + brief->bedtimeText + QStringLiteral(" for ") + hoursNumber(brief->hours)
                              + QStringLiteral(" hours. Click for tonight."),
                          kTonight);
}

QCoro::Task<void> Proactive::checkRecap(QDateTime now)
{
    ProactiveSettings *choices = m_parts.choices;
    if (!choices || !m_parts.recap || m_recapChecking || !choices->recap())
        co_return;
    const QDateTime local = now.toLocalTime();
    if (local.time().hour() < choices->recapHour() || sameDay(m_parts.settings, kLastRecapKey, now))
        co_return;
    m_recapChecking = true;
    QPointer<Proactive> self(this);
    auto reading = m_parts.recap(QDateTime(local.date(), QTime(0, 0)), now);
    const std::optional<DayRecap> recap = co_await std::move(reading);
    if (!self)
        co_return;
    m_recapChecking = false;
    // Under half an hour: nothing written, the next minute looks again.
    if (!recap || !std::isfinite(recap->active) || recap->active < kRecapMinimumSeconds
        || sameDay(m_parts.settings, kLastRecapKey, now))
        co_return;
    m_parts.settings.setValue(QLatin1String(kLastRecapKey), now);
    const QString duration = m_parts.durationText ? m_parts.durationText(recap->active)
                                                  : QString::number(qint64(recap->active / 60)) + QLatin1Char('m');
    QString body;
    if (!recap->project.trimmed().isEmpty())
        body = QStringLiteral("Mostly ") + recap->project.trimmed() + QStringLiteral(". ");
    body += QStringLiteral("Click for your recap and what's left for tomorrow.");
    // The notifier has no "open" value: the click is a prompt of the app's own, which opens the
    // end-of-day panel.
    m_parts.notifier.post(QStringLiteral("Your day: ") + duration, body, kRecapPrompt);
}

QCoro::Task<void> Proactive::checkBedtime(QDateTime now)
{
    ProactiveSettings *choices = m_parts.choices;
    if (!choices || !m_parts.bedtime || m_bedtimeChecking)
        co_return;
    if (ProactiveSettings::delivery(choices->evening()) == ProactiveSettings::Delivery::Off)
        co_return;
    const std::optional<QDateTime> bedtime = m_parts.bedtime();
    if (!bedtime)
        co_return;
    const qint64 past = bedtime->secsTo(now);
    if (past <= kBedtimeNudgeFrom || past >= kBedtimeNudgeUntil)
        co_return;
    const auto nudged = [&] {
        const std::optional<QDateTime> last = storedMoment(m_parts.settings, kLateNudgeKey);
        return last && *last >= *bedtime;
    };
    if (nudged())
        co_return;
    QPointer<Proactive> self(this);
    if (m_parts.presence) {
        m_bedtimeChecking = true;
        auto asking = m_parts.presence->userIsActive();
        const bool active = co_await std::move(asking);
        if (!self)
            co_return;
        m_bedtimeChecking = false;
        if (!active || nudged())
            co_return;
    }
    m_parts.settings.setValue(QLatin1String(kLateNudgeKey), now);
    const QString time = m_parts.timeText ? m_parts.timeText(*bedtime) : clockText(bedtime->toLocalTime().time());
    m_parts.notifier.post(QStringLiteral("Past your bedtime"),
                          QStringLiteral("You wanted to be in bed by ") + time
                              + QStringLiteral(". Wind down now and you'll still get most of your sleep."),
                          kWindDown);
}

QCoro::Task<void> Proactive::checkFocus(QDateTime now)
{
    FocusSession *focus = m_parts.focus;
    if (!focus || !focus->focusUntil())
        co_return;
    if (now.msecsTo(*focus->focusUntil()) <= 0) {
        // The session ends without a word.
        focus->stop();
        co_return;
    }
    const auto nudgedLately = [&] { return focus->lastNudge().secsTo(now) <= kNudgeGapSeconds; };
    if (nudgedLately() || !m_parts.recentSessions || m_focusChecking)
        co_return;
    m_focusChecking = true;
    QPointer<Proactive> self(this);
    QPointer<FocusSession> session(focus);
    auto reading = m_parts.recentSessions(now.addSecs(-kSessionLookBackSeconds), now);
    const std::optional<QList<ScreenSession>> sessions = co_await std::move(reading);
    if (!self)
        co_return;
    m_focusChecking = false;
    // The session may have ended, or been started again, while the memory was read.
    if (!session || !focus->focusUntil() || now.msecsTo(*focus->focusUntil()) <= 0 || !sessions || sessions->isEmpty())
        co_return;
    if (nudgedLately())
        co_return;
    // The most recent one: the latest to start.
    const ScreenSession &last = *std::max_element(sessions->begin(), sessions->end(),
                                                  [](const ScreenSession &a, const ScreenSession &b) {
                                                      return a.start < b.start;
                                                  });
    if (!last.end.isValid() || last.end.secsTo(now) >= kSessionFreshSeconds)
        co_return;
    if (!isDistraction(last.appId, last.url, focus->distractions()))
        co_return;
    focus->setLastNudge(now);
    const QString place = (last.url ? writtenHost(*last.url) : std::nullopt).value_or(last.app);
    const double left = double(now.msecsTo(*focus->focusUntil())) / 1000.0;
    const QString duration = m_parts.durationText ? m_parts.durationText(left) : QString::number(qint64(left / 60)) + QLatin1Char('m');
    m_parts.notifier.post(QStringLiteral("Focus: ") + duration + QStringLiteral(" left"),
                          QStringLiteral("You're on ") + place + QStringLiteral(". Back to it?"));
}

QCoro::Task<void> Proactive::checkPlanClashes(QDateTime now)
{
    if (now.toLocalTime().time().minute() % kClashEveryMinutes != 0)
        co_return;
    if (!m_parts.planClashes || m_clashChecking)
        co_return;
    m_clashChecking = true;
    QPointer<Proactive> self(this);
    auto reading = m_parts.planClashes(now);
    const QList<PlanClash> clashes = co_await std::move(reading);
    if (!self)
        co_return;
    m_clashChecking = false;
    // Read after the calendar, so nothing told meanwhile is written over.
    QStringList told = storedTexts(m_parts.settings, kClashesToldKey);
    for (const PlanClash &clash : clashes) {
        if (told.contains(clash.id))
            continue;
        const Notice notice = clashNotice(clash, now);
        if (m_parts.notices.post(notice, now))
            m_parts.notices.deliver(now);
        // Held back (the night, a budget): the rest wait for a later check.
        if (!m_parts.notices.told(notice.key))
            break;
        told << clash.id;
    }
    if (told.size() > kClashesKept)
        told = told.mid(told.size() - kClashesKept);
    m_parts.settings.setValue(QLatin1String(kClashesToldKey), told);
}

} // namespace mivel
