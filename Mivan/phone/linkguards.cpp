#include "phone/linkguards.h"

#include <QTimer>

namespace mivel::phone {

void LinkFlag::raise()
{
    std::lock_guard lock(m_lock);
    m_value = true;
}

bool LinkFlag::isRaised() const
{
    std::lock_guard lock(m_lock);
    return m_value;
}

bool Once::claim()
{
    std::lock_guard lock(m_lock);
    const bool was = m_done;
    m_done = true;
    return !was;
}

SteadyTimer::SteadyTimer()
    : m_timer(std::make_unique<QTimer>())
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
}

SteadyTimer::~SteadyTimer() = default;

void SteadyTimer::start(std::chrono::milliseconds after, std::function<void()> fire)
{
    m_timer->disconnect();
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [fire = std::move(fire)] { fire(); });
    m_timer->start(after);
}

void SteadyTimer::stop()
{
    m_timer->stop();
    m_timer->disconnect();
}

Watchdog::Watchdog(std::unique_ptr<WatchdogTimer> timer, std::chrono::milliseconds after, std::shared_ptr<LinkFlag> flag,
                   std::shared_ptr<LinkConnection> connection)
    : m_timer(std::move(timer))
{
    std::weak_ptr<LinkConnection> weak = connection;
    m_timer->start(after, [flag, weak] {
        flag->raise();
        if (const auto c = weak.lock())
            c->cancel();
    });
}

Watchdog::~Watchdog()
{
    disarm();
}

void Watchdog::disarm()
{
    if (m_timer)
        m_timer->stop();
}

} // namespace mivel::phone
