#pragma once

// A one-shot timer on the boot clock (CLOCK_BOOTTIME), which keeps counting while the computer
// is suspended: a wait of 60 seconds that spans a night's sleep ends on waking, where a QTimer
// would wait its full minute after. Main thread.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace mivel {

// Seconds on the boot clock.
[[nodiscard]] double bootClockSeconds();

class BootTimer : public QObject
{
    Q_OBJECT
public:
    explicit BootTimer(QObject *parent = nullptr);
    ~BootTimer() override;

    // Fires `timeout` once, `seconds` from now; a new start replaces the old one.
    void start(double seconds);
    void stop();
    [[nodiscard]] bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    int m_fd = -1;
    bool m_active = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace mivel
