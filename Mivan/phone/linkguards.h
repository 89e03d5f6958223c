#pragma once

// The small guards of the link: a flag one side raises and another reads, a claim only the first
// of several racing callbacks wins, and the watchdog that cancels a connection whose guarded
// exchange takes too long.

#include "phone/linkconnection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace mivel::phone {

// Lowered when made; raised once, never lowered. Safe from any thread.
class LinkFlag
{
public:
    void raise();
    [[nodiscard]] bool isRaised() const;

private:
    mutable std::mutex m_lock;
    bool m_value = false;
};

// Unclaimed when made; the first claim returns true, every later one false. Safe from any thread.
class Once
{
public:
    [[nodiscard]] bool claim();

private:
    std::mutex m_lock;
    bool m_done = false;
};

// A one-shot timer on the monotonic clock; the watchdog's, injectable for tests.
class WatchdogTimer
{
public:
    virtual ~WatchdogTimer() = default;
    virtual void start(std::chrono::milliseconds after, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// Over a QTimer (which runs on the monotonic clock), on the thread that makes it.
class SteadyTimer : public WatchdogTimer
{
public:
    SteadyTimer();
    ~SteadyTimer() override;
    void start(std::chrono::milliseconds after, std::function<void()> fire) override;
    void stop() override;

private:
    std::unique_ptr<QTimer> m_timer;
};

// How long a handshake may take.
inline constexpr std::chrono::milliseconds kHandshakeLimit = std::chrono::seconds(10);

// Armed when made: when `after` passes before disarm(), it raises the flag and then cancels the
// connection, so a guarded exchange failing because of that always finds the flag raised.
class Watchdog
{
public:
    Watchdog(std::unique_ptr<WatchdogTimer> timer, std::chrono::milliseconds after, std::shared_ptr<LinkFlag> flag,
             std::shared_ptr<LinkConnection> connection);
    ~Watchdog();
    void disarm();

private:
    std::unique_ptr<WatchdogTimer> m_timer;
};

} // namespace mivel::phone
