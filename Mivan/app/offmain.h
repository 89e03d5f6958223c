#pragma once

// Work a coroutine hands to a thread pool and waits for, the thread it runs on going on meanwhile.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace mivel {

// `work` run on `pool` (none: the global pool); its result.
template<class F>
auto offMain(QThreadPool *pool, F work) -> QCoro::Task<decltype(work())>
{
    QFuture<decltype(work())> running = QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(work));
    auto result = co_await running;
    co_return result;
}

// `work` run on the global pool; its result.
template<class F>
auto offMain(F work) -> QCoro::Task<decltype(work())>
{
    return offMain(nullptr, std::move(work));
}

} // namespace mivel
