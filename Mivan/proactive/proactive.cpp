#include "proactive/proactive.h"

#include "proactive/diskalert.h"
#include "proactive/focussession.h"
#include "proactive/meetingprep.h"
#include "proactive/refreshes.h"

#include "app/settingsstore.h"
#include "platform/appactivationwatch.h"
#include "proactive/distractions.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <limits>

namespace mivel {

namespace {

constexpr NoticePrompt kPlanMyDay = "mivel:plan-my-day";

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
}

void Proactive::run(QCoro::Task<void> &&step)
{
    QCoro::connect(std::move(step), this, [] {});
}

void Proactive::tick(const QDateTime &now)
{
    if (m_parts.refreshes)
        m_parts.refreshes->startDue(now, std::numeric_limits<int>::min(), kRenewalStep - 1);
    checkRenewals(now);
    if (m_parts.refreshes)
        m_parts.refreshes->startDue(now, kRenewalStep, kLastEarlyRefresh);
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
