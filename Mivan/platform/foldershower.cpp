#include "platform/foldershower.h"

#include "platform/dbuscall.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace mivel {

FileManagerFolders::FileManagerFolders(QDBusConnection bus, std::function<bool(const QUrl &)> open,
                                       std::chrono::milliseconds timeout)
    : m_bus(std::move(bus))
    , m_open(std::move(open))
    , m_timeout(timeout)
{
}

QCoro::Task<std::expected<void, QString>> FileManagerFolders::showFolder(QString path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isDir())
        co_return std::unexpected(QStringLiteral("that folder isn't there"));
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    QCoro::Task<std::expected<void, QString>> asking = ask(QStringLiteral("ShowFolders"), url, url);
    co_return co_await std::move(asking);
}

QCoro::Task<std::expected<void, QString>> FileManagerFolders::revealItem(QString path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.exists())
        co_return std::unexpected(QStringLiteral("it isn't there"));
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const QUrl parent = QUrl::fromLocalFile(info.absolutePath());
    QCoro::Task<std::expected<void, QString>> asking = ask(QStringLiteral("ShowItems"), url, parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::expected<void, QString>> FileManagerFolders::ask(QString method, QUrl url, QUrl fallback)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    message << QStringList{QString::fromUtf8(url.toEncoded())} << QString();
    const auto reply = co_await dbus::call(m_bus, message, m_timeout);
    if (reply)
        co_return std::expected<void, QString>{};
    // No file manager serves the interface (or it refused): open the folder itself.
    const bool opened = m_open ? m_open(fallback) : QDesktopServices::openUrl(fallback);
    if (!opened)
        co_return std::unexpected(QStringLiteral("no file manager opened it (") + reply.error() + u')');
    co_return std::expected<void, QString>{};
}

} // namespace mivel
