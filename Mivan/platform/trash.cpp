#include "platform/trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(encoded(path).constData(), st) == 0;
}

// 0 on success, else the errno of the failure; never replaces anything at `to`.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // No no-replace rename on this file system: a hard link fails as well when `to` exists.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // No hard links either (a folder, some network file systems): check, then rename.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Copies a file, a link or a whole folder to `to`, which must not exist. 0 or an errno.
int copyTree(const QByteArray &from, const QByteArray &to)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        target.truncate(n);
        return ::symlink(target.constData(), to.constData()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), st.st_mode & 07777) != 0)
            return errno;
        DIR *dir = ::opendir(from.constData());
        if (!dir)
            return errno;
        int result = 0;
        while (dirent *e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            result = copyTree(from + '/' + e->d_name, to + '/' + e->d_name);
            if (result != 0)
                break;
        }
        ::closedir(dir);
        return result;
    }
    if (!S_ISREG(st.st_mode))
        return ENOTSUP; // devices, sockets and pipes stay where they are
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int result = 0;
    QByteArray buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = errno;
            break;
        }
        if (n == 0)
            break;
        if (!writeFully(out, QByteArray::fromRawData(buffer.constData(), n))) {
            result = errno;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && result == 0)
        result = errno;
    return result;
}

void removeTree(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A folder we may keep trashed items in: a real folder (not a link) that belongs to us.
bool isOwnFolder(const QString &path)
{
    struct stat st {};
    return lstatPath(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Creates `path` as a private folder unless it exists; then checks it is ours.
bool ensureOwnFolder(const QString &path)
{
    if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnFolder(path);
}

std::expected<dev_t, int> deviceOf(QString path)
{
    // The item itself may not exist yet (a Trash folder not made yet): its nearest ancestor.
    for (;;) {
        struct stat st {};
        if (lstatPath(path, &st))
            return st.st_dev;
        if (errno != ENOENT || path == QLatin1String("/"))
            return std::unexpected(errno);
        path = QFileInfo(path).absolutePath();
    }
}

QString trashedName(const QString &fileName, int attempt)
{
    if (attempt == 1)
        return fileName;
    const QFileInfo info(fileName);
    if (info.completeBaseName().isEmpty() || info.suffix().isEmpty())
        return fileName + QLatin1Char('.') + QString::number(attempt);
    return info.completeBaseName() + QLatin1Char('.') + QString::number(attempt) + QLatin1Char('.')
           + info.suffix();
}

} // namespace

bool writeFully(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

std::expected<void, QString> renameWithoutReplacing(const QString &from, const QString &to)
{
    const int error = renameNoReplace(encoded(from), encoded(to));
    if (error != 0)
        return std::unexpected(errnoText(error));
    return {};
}

std::expected<void, QString> moveItem(const QString &from, const QString &to)
{
    const QByteArray f = encoded(from);
    const QByteArray t = encoded(to);
    int error = renameNoReplace(f, t);
    if (error == EXDEV) {
        error = copyTree(f, t);
        if (error == 0)
            removeTree(from);
        else if (error != EEXIST)
            removeTree(to); // only what this copy made: O_EXCL/mkdir failed on anything older
    }
    if (error != 0)
        return std::unexpected(errnoText(error));
    return {};
}

FreedesktopTrash::FreedesktopTrash(QString homeTrash)
    : m_homeTrash(QDir::cleanPath(std::move(homeTrash)))
{
}

QString FreedesktopTrash::defaultHomeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

std::expected<QString, QString> FreedesktopTrash::trashFor(const QString &absolutePath,
                                                           unsigned long device, bool *topDirectory,
                                                           QString *topDir)
{
    const auto homeDevice = deviceOf(m_homeTrash);
    if (homeDevice && *homeDevice == device) {
        *topDirectory = false;
        if (!QDir().mkpath(m_homeTrash) || !ensureOwnFolder(m_homeTrash))
            return std::unexpected(QStringLiteral("the Trash folder %1 can't be used").arg(m_homeTrash));
        return m_homeTrash;
    }
    // The top folder of the item's own mount: the highest ancestor on the same device.
    QString top = QFileInfo(absolutePath).absolutePath();
    while (top != QLatin1String("/")) {
        const QString parent = QFileInfo(top).absolutePath();
        struct stat st {};
        if (!lstatPath(parent, &st) || st.st_dev != device)
            break;
        top = parent;
    }
    *topDirectory = true;
    *topDir = top;
    const QString base = top == QLatin1String("/") ? QString() : top;
    const QString uid = QString::number(::getuid());
    // An administrator's shared .Trash counts only when it is a real, sticky folder.
    struct stat shared {};
    const QString sharedTrash = base + QStringLiteral("/.Trash");
    if (lstatPath(sharedTrash, &shared) && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const QString mine = sharedTrash + QLatin1Char('/') + uid;
        if (ensureOwnFolder(mine))
            return mine;
    }
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    if (ensureOwnFolder(own))
        return own;
    return std::unexpected(QStringLiteral("there's no Trash on that drive"));
}

std::expected<QString, QString> FreedesktopTrash::moveToTrash(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString name = QFileInfo(absolute).fileName();
    auto fail = [&](const QString &why) {
        return std::unexpected(QStringLiteral("Couldn't move %1 to the Trash: %2").arg(name, why));
    };
    struct stat st {};
    if (absolute == QLatin1String("/") || !lstatPath(absolute, &st))
        return fail(QStringLiteral("it no longer exists"));

    bool topDirectory = false;
    QString topDir;
    const auto trash = trashFor(absolute, st.st_dev, &topDirectory, &topDir);
    if (!trash)
        return fail(trash.error());
    if (absolute == *trash || absolute.startsWith(*trash + QLatin1Char('/')))
        return fail(QStringLiteral("it is in the Trash already"));
    const QString infoDir = *trash + QStringLiteral("/info");
    const QString filesDir = *trash + QStringLiteral("/files");
    if (!ensureOwnFolder(infoDir) || !ensureOwnFolder(filesDir))
        return fail(QStringLiteral("the Trash folder %1 can't be used").arg(*trash));

    // A top-directory trash names the item relative to the mount, so the drive can move.
    const QString recorded =
        topDirectory ? QDir(topDir).relativeFilePath(absolute) : absolute;
    const QByteArray info = "[Trash Info]\nPath=" + encoded(recorded).toPercentEncoding("/")
                            + "\nDeletionDate="
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()
                            + "\n";

    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString trashedAs = trashedName(name, attempt);
        // The info file is made first and exclusively: it claims the name (as the
        // standard asks), so two programs trashing at once never share one.
        const QByteArray infoPath = encoded(infoDir + QLatin1Char('/') + trashedAs + QStringLiteral(".trashinfo"));
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errnoText(errno));
        }
        const bool written = writeFully(fd, info) && ::fsync(fd) == 0;
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.constData());
            return fail(errnoText(writeError));
        }
        const QString target = filesDir + QLatin1Char('/') + trashedAs;
        const int error = renameNoReplace(encoded(absolute), encoded(target));
        if (error == 0)
            return target;
        ::unlink(infoPath.constData());
        if (error != EEXIST)
            return fail(errnoText(error));
    }
    return fail(QStringLiteral("too many items of that name are in the Trash"));
}

std::expected<void, QString> FreedesktopTrash::moveBack(const QString &from, const QString &to)
{
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("couldn't create the folder %1").arg(folder));
    auto moved = moveItem(from, to);
    if (!moved)
        return moved;
    // An item taken out of a Trash leaves no record behind, or the Trash would list a ghost.
    const QFileInfo item(from);
    if (item.absoluteDir().dirName() == QLatin1String("files")) {
        QDir trash = item.absoluteDir();
        trash.cdUp();
        QFile::remove(trash.filePath(QStringLiteral("info/") + item.fileName() + QStringLiteral(".trashinfo")));
    }
    return {};
}

} // namespace mivel
