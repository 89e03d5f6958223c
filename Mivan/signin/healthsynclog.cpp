#include "signin/healthsynclog.h"

#include "app/environment.h"
#include "app/privatelog.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QThreadPool>

namespace mivel::signin {

namespace {

constexpr qint64 kRotateAbove = 1'000'000;

} // namespace

QString healthSyncLogLine(const QString &text, const QDateTime &now)
{
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + u' '
        + locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
    QString event = text;
    // One event, one line: a text from outside can't forge a line of its own.
    for (QChar &c : event)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85))
            c = u' ';
    return stamp + QStringLiteral("  ") + event + u'\n';
}

void healthSyncLog(const QString &text, const QString &folder)
{
    const QString line = healthSyncLogLine(text, QDateTime::currentDateTime());
    const QString file = QDir(folder.isEmpty() ? dataFolder() : folder).filePath(QString::fromLatin1(kHealthSyncLogName));
    privateLogQueue().start([line, file] { (void)appendPrivateLogLine(line, file, kRotateAbove); });
}

void flushHealthSyncLog()
{
    privateLogQueue().waitForDone();
}

} // namespace mivel::signin
