#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace mivel {

// One worker thread that runs jobs one at a time, in the order they were submitted. A database
// connection that lives on it is only ever touched from that thread.
//
// submit() hands back a QFuture: co_await it from a coroutine, or wait on it from another
// background thread. Unlike QtConcurrent's futures, waiting never runs the job on the waiting
// thread, so the order of jobs holds. Never wait on a job from a job of the same queue.
class SerialQueue {
public:
    explicit SerialQueue(const QString &label);
    // Runs the jobs still queued, then stops the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Runs `job` later, on the queue's thread.
    void post(std::move_only_function<void()> job);

    // Runs `job` on the queue's thread; its result arrives through the future.
    template<class F>
    auto submit(F job) -> QFuture<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            if constexpr (std::is_void_v<R>) {
                job();
            } else {
                promise->addResult(job());
            }
            promise->finish();
        });
        return future;
    }

    // True on the queue's own thread.
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] QString label() const { return m_label; }

private:
    void run();

    QString m_label;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::move_only_function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace mivel
