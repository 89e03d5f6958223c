#include "mail/gmail/gmaillog.h"

#include "app/environment.h"
#include "app/privatelog.h"
#include "mail/gmail/gmailkeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace mivel::gmail {

namespace {

constexpr qint64 kRotateAbove = 1'000'000;


} // namespace

QString logFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("gmail.log"));
}

QString accountSuffix(const QString &account)
{
    if (account.isEmpty() || account == QLatin1String(kFirstAccount))
        return {};
    return QStringLiteral(" (") + account + u')';
}

void log(const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(now.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(now.time(), QLocale::LongFormat);
    const QString line = stamp + QStringLiteral("  ") + message + u'\n';
    const QString file = logFile();
    privateLogQueue().start([line, file] { (void)appendPrivateLogLine(line, file, kRotateAbove); });
}

void flushLog()
{
    privateLogQueue().waitForDone();
}

} // namespace mivel::gmail
