#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace mivel {

// Coroutines the app starts and nobody awaits (the panel's engine health checks). Each holds a
// DetachedWork::Running while it runs; before the process ends, settle() lets the event loop
// run until they have all finished or `limit` has passed, so none is left suspended with its
// frame (and what it holds) never freed. Main thread only.
class DetachedWork
{
public:
    class Running
    {
    public:
        Running() { ++count(); }
        ~Running() { --count(); }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
    };

    [[nodiscard]] static int running() { return count(); }

    // True when nothing is left running.
    static bool settle(std::chrono::milliseconds limit)
    {
        const QDeadlineTimer deadline(limit);
        while (count() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return count() == 0;
    }

private:
    static int &count()
    {
        static int n = 0;
        return n;
    }
};

} // namespace mivel
