#pragma once

// Waiting for a task at most so long. The task is not stopped when the time is up (a task can't
// be cancelled from outside); it runs to its end and its result is dropped. The sources waited
// for here bound their own outside calls; this bounds the sum of them.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <chrono>
#include <memory>
#include <optional>

namespace mivel {

namespace detail {
template<class T>
QCoro::Task<void> fulfil(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise)
{
    T value = co_await std::move(task);
    promise->addResult(std::move(value));
    promise->finish();
}
} // namespace detail

// The task's result, or none when it took longer than `limit`.
template<class T>
QCoro::Task<std::optional<T>> withinTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    (void)detail::fulfil(std::move(task), promise);
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, limit);
    }
    if (!future.isFinished() || future.resultCount() == 0)
        co_return std::nullopt;
    std::optional<T> result = future.result();
    co_return result;
}

} // namespace mivel
