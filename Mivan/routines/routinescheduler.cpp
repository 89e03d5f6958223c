#include "routines/routinescheduler.h"

namespace mivel {

namespace {

bool isTimeTrigger(Trigger::Kind kind)
{
    return kind == Trigger::Kind::Daily || kind == Trigger::Kind::Every || kind == Trigger::Kind::Once;
}

std::optional<Trigger::Kind> triggerFor(ContextEvent::Kind kind)
{
    switch (kind) {
    case ContextEvent::Kind::WifiJoined:
        return Trigger::Kind::WifiJoined;
    case ContextEvent::Kind::WifiLeft:
        return Trigger::Kind::WifiLeft;
    case ContextEvent::Kind::HeadphonesConnected:
        return Trigger::Kind::HeadphonesConnected;
    case ContextEvent::Kind::ScreenUnlocked:
        return Trigger::Kind::ScreenUnlocked;
    case ContextEvent::Kind::ScreenLocked:
        return Trigger::Kind::ScreenLocked;
    case ContextEvent::Kind::Wake:
        return Trigger::Kind::Wake;
    case ContextEvent::Kind::DisplayConnected:
        return Trigger::Kind::DisplayConnected;
    case ContextEvent::Kind::DisplayDisconnected:
        return Trigger::Kind::DisplayDisconnected;
    case ContextEvent::Kind::PowerConnected:
        return Trigger::Kind::PowerConnected;
    case ContextEvent::Kind::OnBattery:
        return Trigger::Kind::OnBattery;
    }
    return std::nullopt;
}

} // namespace

RoutineScheduler::RoutineScheduler(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_timer.setInterval(std::chrono::seconds(kCheckSeconds));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(m_parts.clock()); });
}

void RoutineScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    const QDateTime now = m_parts.clock();
    for (const Routine &routine : m_parts.routines.routines())
        if (routine.enabled && routine.trigger.kind == Trigger::Kind::AtLaunch)
            fire(routine, whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}), now);
    check(now);
    m_timer.start();
    if (m_parts.events) {
        QPointer<RoutineScheduler> self(this);
        m_parts.events->addListener([self](const ContextEvent &event) {
            if (self)
                self->onContextEvent(event);
        });
        m_parts.events->start();
    }
}

std::optional<QDateTime> RoutineScheduler::since(const Routine &routine) const
{
    std::optional<QDateTime> base = routine.lastRun;
    if (const auto fired = m_fired.constFind(routine.id); fired != m_fired.constEnd() && (!base || *base < *fired))
        base = *fired;
    if (!base && routine.created.isValid())
        base = routine.created;
    if (!base)
        if (const auto seen = m_seen.constFind(routine.id); seen != m_seen.constEnd())
            base = *seen;
    return base;
}

std::optional<QDateTime> RoutineScheduler::nextRunOf(const Routine &routine, const QDateTime &now) const
{
    if (!routine.enabled || !isTimeTrigger(routine.trigger.kind))
        return std::nullopt;
    const QDateTime base = since(routine).value_or(now);
    return nextRun(routine.trigger, base, m_parts.zone);
}

void RoutineScheduler::check(const QDateTime &now)
{
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || !isTimeTrigger(routine.trigger.kind))
            continue;
        if (!since(routine)) {
            // Never run and no date it was made: it counts from the first time it is seen.
            m_seen.insert(routine.id, now);
            continue;
        }
        const std::optional<QDateTime> next = nextRunOf(routine, now);
        if (!next || *next > now)
            continue;
        QString reason = whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale});
        if (next->secsTo(now) > kLateSeconds)
            reason += QLatin1String(kLateNote);
        fire(routine, reason, now);
    }
}

void RoutineScheduler::onContextEvent(const ContextEvent &event)
{
    const std::optional<Trigger::Kind> kind = triggerFor(event.kind);
    if (!kind)
        return;
    const QDateTime now = m_parts.clock();
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || routine.trigger.kind != *kind)
            continue;
        const bool wifi = *kind == Trigger::Kind::WifiJoined || *kind == Trigger::Kind::WifiLeft;
        if (wifi && !routine.trigger.ssid.isEmpty() && routine.trigger.ssid != event.name)
            continue;
        fire(routine, whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}), now);
    }
}

void RoutineScheduler::fire(const Routine &routine, const QString &reason, const QDateTime &now)
{
    m_fired.insert(routine.id, now);
    if (m_parts.enqueue)
        m_parts.enqueue(routine, reason);
}

} // namespace mivel
