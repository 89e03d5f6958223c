#include "files/desktoplauncher.h"

#include "app/childprocess.h"
#include "platform/dbuscall.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// A URI for a path or an address; never begins with "-", so no program reads it as an option.
QString uriOf(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded);
    return QUrl(target).toString(QUrl::FullyEncoded);
}

QCoro::Task<std::expected<void, QString>> runProgram(QString name, QStringList arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        co_return std::unexpected(QStringLiteral("%1 isn't installed").arg(name));
    const ChildProcess::TextResult result = co_await ChildProcess::runText(program, arguments, 20s);
    if (result.status != 0) {
        const QString said = result.output.trimmed();
        co_return std::unexpected(said.isEmpty() ? QStringLiteral("%1 failed").arg(name) : said.left(300));
    }
    co_return std::expected<void, QString>{};
}

} // namespace

FreedesktopLauncher::FreedesktopLauncher(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<std::expected<void, QString>> FreedesktopLauncher::showItems(QStringList paths)
{
    QStringList uris;
    for (const QString &path : std::as_const(paths))
        uris << uriOf(path);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << uris << QString();
    const auto reply = co_await dbus::call(m_bus, message, 10s);
    if (reply)
        co_return std::expected<void, QString>{};
    // No file manager serves the interface: open the first item's folder instead.
    const QString folder = QFileInfo(paths.value(0)).absolutePath();
    QStringList arguments{uriOf(folder)};
    co_return co_await runProgram(QStringLiteral("xdg-open"), arguments);
}

QCoro::Task<std::expected<void, QString>> FreedesktopLauncher::open(QString target, QString desktopFile)
{
    if (!desktopFile.isEmpty()) {
        QStringList arguments{QStringLiteral("launch"), QStringLiteral("--"), desktopFile};
        if (!target.isEmpty())
            arguments << uriOf(target);
        co_return co_await runProgram(QStringLiteral("gio"), arguments);
    }
    if (target.endsWith(QLatin1String(".desktop")) && target.startsWith(QLatin1Char('/'))) {
        QStringList arguments{QStringLiteral("launch"), QStringLiteral("--"), target};
        co_return co_await runProgram(QStringLiteral("gio"), arguments);
    }
    QStringList arguments{uriOf(target)};
    co_return co_await runProgram(QStringLiteral("xdg-open"), arguments);
}

} // namespace mivel
