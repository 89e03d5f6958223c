#include "app/privatelog.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::expected<void, QString> appendPrivateLogLine(const QString &line, const QString &file, qint64 rotateAbove)
{
    const QFileInfo info(file);
    if (info.isFile() && !info.isSymLink() && info.size() > rotateAbove) {
        const QString old = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".old.log");
        QFile::remove(old);
        if (!QFile::rename(file, old))
            return std::unexpected(QStringLiteral("it couldn't be moved to ") + old);
    }
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::unexpected(systemError(errno));
    // A file made by someone else's umask, or an older build, is made private too.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    const QByteArray bytes = line.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return std::unexpected(systemError(error));
        }
        done += n;
    }
    if (::close(fd) != 0)
        return std::unexpected(systemError(errno));
    return {};
}

QThreadPool &privateLogQueue()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // lives to the end of the process; one thread: serial, in order
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        p->setObjectName(QStringLiteral("mivel.logs"));
        return p;
    }();
    return *pool;
}

} // namespace mivel
