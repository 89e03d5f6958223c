#include "platform/boottimer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace mivel {

double bootClockSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

BootTimer::BootTimer(QObject *parent)
    : QObject(parent)
{
    m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
                return;
            m_active = false;
            emit timeout();
        });
    }
}

BootTimer::~BootTimer()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void BootTimer::start(double seconds)
{
    seconds = std::max(seconds, 0.001);
    m_active = true;
    if (m_fd < 0) {
        // No timerfd: an ordinary timer, which stops counting during suspend.
        QTimer::singleShot(int(seconds * 1000), this, [this] {
            if (!m_active)
                return;
            m_active = false;
            emit timeout();
        });
        return;
    }
    itimerspec due{};
    due.it_value.tv_sec = time_t(seconds);
    due.it_value.tv_nsec = long((seconds - std::floor(seconds)) * 1e9);
    if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
        due.it_value.tv_nsec = 1;
    ::timerfd_settime(m_fd, 0, &due, nullptr);
}

void BootTimer::stop()
{
    m_active = false;
    if (m_fd >= 0) {
        itimerspec disarmed{};
        ::timerfd_settime(m_fd, 0, &disarmed, nullptr);
    }
}

} // namespace mivel
