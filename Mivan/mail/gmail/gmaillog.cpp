#include "mail/gmail/gmaillog.h"

#include "app/environment.h"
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

QThreadPool &queue()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // lives to the end of the process; one thread: serial, in order
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        p->setObjectName(QStringLiteral("mivel.gmail.log"));
        return p;
    }();
    return *pool;
}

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

void appendToLogFile(const QString &text, const QString &file)
{
    const QFileInfo info(file);
    if (info.exists() && info.size() > kRotateAbove) {
        const QString old = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".old.log");
        QFile::remove(old);
        QFile::rename(file, old);
    }
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const QByteArray bytes = text.toUtf8();
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

void log(const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString stamp = locale.toString(now.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(now.time(), QLocale::LongFormat);
    const QString line = stamp + QStringLiteral("  ") + message + u'\n';
    const QString file = logFile();
    queue().start([line, file] { appendToLogFile(line, file); });
}

void flushLog()
{
    queue().waitForDone();
}

} // namespace mivel::gmail
