#include "platform/xdgmailclient.h"

#include <QCoro/QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mivel {

bool XdgMailClient::isDesktopId(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_][A-Za-z0-9_.+-]{0,200}$)"));
    return plain.match(id).hasMatch() && !id.contains(QLatin1String(".."));
}

QCoro::Task<QString> XdgMailClient::handlerFor(QString scheme)
{
    static const QRegularExpression schemeForm(QStringLiteral(R"(^[a-z][a-z0-9+.-]{0,31}$)"));
    if (!schemeForm.match(scheme).hasMatch())
        co_return QString();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        co_return QString();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments({QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    process.setStandardInputFile(QProcess::nullDevice());
    auto watched = qCoro(process);
    const bool started = co_await watched.start(QIODevice::ReadOnly, timeLimit);
    if (!started)
        co_return QString();
    const bool finished = co_await watched.waitForFinished(timeLimit);
    if (!finished) {
        process.kill();
        co_await watched.waitForFinished(std::chrono::milliseconds(1000));
        co_return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QString();
    QString id = QString::fromUtf8(process.readAllStandardOutput()).trimmed().section(u'\n', 0, 0).trimmed();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (!isDesktopId(id))
        co_return QString();
    co_return id;
}

bool XdgMailClient::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool XdgMailClient::launchApplication(const QString &desktopId)
{
    if (!isDesktopId(desktopId))
        return false;
    const QString file =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId + QStringLiteral(".desktop"));
    if (file.isEmpty())
        return false;
    // Only an installed entry found by its id; "--" keeps the path from being read as an option.
    return QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("launch"), QStringLiteral("--"), file});
}

} // namespace mivel
