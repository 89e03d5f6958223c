#include "platform/qtclipboardwriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

namespace mivel {
namespace {

bool writeOnMainThread(const QString &text)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == text;
}

} // namespace

bool QtClipboardWriter::writeText(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread())
        return writeOnMainThread(text);
    bool written = false;
    QMetaObject::invokeMethod(
        app, [&] { written = writeOnMainThread(text); }, Qt::BlockingQueuedConnection);
    return written;
}

} // namespace mivel
