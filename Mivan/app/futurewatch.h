#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace mivel {

// Calls `done` with the future's result on `owner`'s thread once it has finished, unless
// `owner` is gone by then. QFuture::then with a context object reads the context from the
// thread that finishes the future, so a finish racing the owner's destruction touches a freed
// object; the watcher here is the owner's child, and a watcher stops listening, under the
// future's own lock, when it goes.
template<class T, class Done>
void whenFinished(QObject *owner, QFuture<T> future, Done done)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        const QFuture<T> finished = watcher->future();
        if (finished.resultCount() > 0)
            done(finished.result());
    });
    watcher->setFuture(std::move(future));
}

} // namespace mivel
