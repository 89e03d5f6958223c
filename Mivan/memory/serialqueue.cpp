#include "memory/serialqueue.h"

#include "memory/memorytypes.h"

#include <pthread.h>

#include <exception>

namespace mivel {

SerialQueue::SerialQueue(const QString &label)
    : m_label(label)
{
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard locker(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::post(std::move_only_function<void()> job)
{
    {
        std::lock_guard locker(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::run()
{
    // Thread names are at most 15 bytes.
    pthread_setname_np(pthread_self(), m_label.toUtf8().left(15).constData());
    for (;;) {
        std::move_only_function<void()> job;
        {
            std::unique_lock locker(m_lock);
            m_wake.wait(locker, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A job must not take the queue down with it; its future is then cancelled.
        try {
            job();
        } catch (const std::exception &e) {
            qCCritical(lcMemory) << m_label << "job failed:" << e.what();
        } catch (...) {
            qCCritical(lcMemory) << m_label << "job failed";
        }
    }
}

} // namespace mivel
