#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace mivel::test {

// Turns the event loop until `done` holds or `timeoutMs` passes; answers `done` at the end.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop for `ms` milliseconds.
inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace mivel::test
