// The global thread pool with its one worker held busy: work put on it stays queued until
// `release`, so a test can see what its owner does with work that has not begun.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace mivel::test {

class HeldWorkers
{
public:
    HeldWorkers()
        : m_pool(QThreadPool::globalInstance())
        , m_threads(m_pool->maxThreadCount())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] {
            m_held.release();
            m_release.acquire();
        });
        m_held.acquire();
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

    // Frees the worker, waits for what was queued, and gives the pool its threads back.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_release.release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

private:
    QThreadPool *m_pool;
    int m_threads;
    QSemaphore m_held, m_release;
    bool m_released = false;
};

} // namespace mivel::test
