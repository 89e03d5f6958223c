#include "memory/insights/clipboard.h"

#include <QClipboard>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QMimeData>
#include <QPromise>
#include <QThread>

#include <memory>

namespace mivel {
namespace {

// Runs `work` on the application's thread and gives its result.
template<class T, class F>
QFuture<T> onMainThread(F work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    auto finish = [promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        finish();
    else
        QMetaObject::invokeMethod(app, std::move(finish), Qt::QueuedConnection);
    return future;
}

Clipboard::Content readNow()
{
    Clipboard::Content content;
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return content;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return content;
    content.formats = data->formats();
    if (data->hasText())
        content.text = data->text();
    return content;
}

} // namespace

QCoro::Task<Clipboard::Content> DesktopClipboard::read()
{
    QFuture<Content> content = onMainThread<Content>(&readNow);
    const Content read = co_await content;
    co_return read;
}

QCoro::Task<void> DesktopClipboard::write(QString text)
{
    QFuture<void> written = onMainThread<void>([text] {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear(QClipboard::Clipboard);
            clipboard->setText(text, QClipboard::Clipboard);
        }
    });
    co_await written;
}

} // namespace mivel
