#include "app/privatestore.h"

#include "app/environment.h"
#include "app/log.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The permission bits a file written anew at `path` gets: the old file's when there is one,
// else what the umask leaves of 0666 (read from /proc: umask() itself would change it).
mode_t asCreatedMode(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

// A temporary file beside `path`, written whole, given `mode`, flushed to disk and renamed over
// `path`. Every step is checked, so a write the disk takes only in part (a full disk, a file-size
// limit) is a failure and the old file stays.
std::expected<void, QString> writeReplacing(const QString &path, const FilePieces &next, mode_t mode,
                                            const BeforeReplace &check = {})
{
    const QFileInfo info(path);
    // mkstemp makes the temporary file 0600 from the start, so the value is never readable
    // by others, not even for a moment.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QLatin1String("/.")
                                           + info.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(errnoText(errno));
    auto failWith = [&](const QString &why) -> std::expected<void, QString> {
        ::close(fd);
        ::unlink(pattern.constData());
        return std::unexpected(why);
    };
    for (;;) {
        auto piece = next();
        if (!piece)
            return failWith(piece.error());
        if (piece->isEmpty())
            break;
        if (!writeFully(fd, *piece))
            return failWith(errnoText(errno));
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return failWith(errnoText(errno));
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return std::unexpected(errnoText(error));
    }
    if (check) {
        if (auto ok = check(); !ok) {
            ::unlink(pattern.constData());
            return std::unexpected(ok.error());
        }
    }
    if (::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return std::unexpected(errnoText(error));
    }
    return {};
}

mode_t modeFor(FileMode mode, const QString &path)
{
    switch (mode) {
    case FileMode::OwnerOnly:
        return 0600;
    case FileMode::Program:
        return 0755;
    case FileMode::OwnProgram:
        return 0700;
    case FileMode::AsCreated:
        break;
    }
    return asCreatedMode(QFile::encodeName(path));
}

// writeReplacing's temporary name for a file called `name`: "." + name + "." + six letters or digits.
bool isTemporaryOf(QStringView candidate, QStringView name)
{
    if (candidate.size() != name.size() + 8 || !candidate.startsWith(u'.') || candidate.mid(1, name.size()) != name
        || candidate[name.size() + 1] != u'.')
        return false;
    for (const QChar c : candidate.last(6))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) || c.unicode() > 0x7f)
            return false;
    return true;
}

bool insideDataFolder(const QString &folder)
{
    const QString root = QFileInfo(dataFolder()).canonicalFilePath();
    const QString here = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && !here.isEmpty() && (here == root || here.startsWith(root + QLatin1Char('/')));
}

// Removes the temporary files in `folder` that `isLeftover` picks: regular files of ours only,
// looked at and removed relative to the folder opened without following a link.
void sweep(const QString &folder, const std::function<bool(const QString &)> &isLeftover)
{
    if (!insideDataFolder(folder))
        return;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &name : names) {
        if (!isLeftover(name))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(dir, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dir, encoded.constData(), 0) == 0)
            ++removed;
    }
    ::close(dir);
    if (removed > 0)
        logLine(QStringLiteral("removed %1 temporary files that interrupted saves left in %2").arg(removed).arg(folder));
}

} // namespace

QString setAsideName(const QString &path, const QString &tag, const QDateTime &when)
{
    const QFileInfo info(path);
    QString stamp = when.toUTC().toString(Qt::ISODate); // 2026-03-05T09:41:07Z
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    QString name = info.completeBaseName() + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.dir().filePath(name);
}

QString newestSetAsideName(const QString &path)
{
    const QFileInfo info(path);
    return info.dir()
        .entryList({info.completeBaseName() + QStringLiteral(".*-*.") + info.suffix()}, QDir::Files, QDir::Time)
        .value(0);
}

SetAside moveAside(const QString &path, const QString &tag)
{
    SetAside result;
    result.path = setAsideName(path, tag, QDateTime::currentDateTimeUtc());
    const QFileInfo base(result.path);
    const QString suffix = base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix();
    const QString stem = base.dir().filePath(base.completeBaseName());
    // An earlier set-aside of the same second keeps its name; this one gets "-2", "-3"...
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target =
            attempt == 1 ? result.path : stem + QLatin1Char('-') + QString::number(attempt) + suffix;
        const auto renamed = renameWithoutReplacing(path, target);
        if (renamed) {
            result.path = target;
            result.moved = true;
            result.error.clear();
            return result;
        }
        result.error = renamed.error();
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            break; // not a name clash: another name won't help
    }
    return result;
}

std::expected<void, QString> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                                 FileMode mode)
{
    return writeFileAtomically(path, bytes, mode, BeforeReplace());
}

std::expected<void, QString> writeFileAtomically(const QString &path, const QByteArray &bytes, FileMode mode,
                                                 const BeforeReplace &check)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool given = false;
    const FilePieces once = [&]() -> std::expected<QByteArray, QString> {
        if (std::exchange(given, true))
            return QByteArray();
        return bytes;
    };
    // Not QSaveFile: its commit takes a buffered write the disk took only in part for saved.
    auto written = writeReplacing(path, once, modeFor(mode, path), check);
    if (!written)
        return std::unexpected(detail::couldntSave(path, written.error()));
    return {};
}

std::expected<void, QString> writeFileAtomically(const QString &path, const FilePieces &pieces, FileMode mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto written = writeReplacing(path, pieces, modeFor(mode, path));
    if (!written)
        return std::unexpected(detail::couldntSave(path, written.error()));
    return {};
}

void sweepInterruptedSaves(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    sweep(info.absolutePath(), [&name](const QString &candidate) { return isTemporaryOf(candidate, name); });
}

void sweepInterruptedSavesIn(const QString &folder, const QString &suffix)
{
    sweep(folder, [&suffix](const QString &candidate) {
        if (candidate.size() < 9)
            return false;
        const QStringView stem = QStringView(candidate).chopped(std::min<qsizetype>(candidate.size(), 7)).mid(1);
        return stem.size() > suffix.size() && stem.endsWith(suffix) && isTemporaryOf(candidate, stem);
    });
}

namespace detail {

StoreFile::StoreFile(std::optional<QString> path, FileMode mode)
    : m_path(std::move(path))
    , m_mode(mode)
{
}

std::optional<QByteArray> StoreFile::read()
{
    if (m_path)
        sweepInterruptedSaves(*m_path);
    if (!m_path || !QFileInfo::exists(*m_path))
        return std::nullopt;
    QFile file(*m_path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    const SetAside aside = moveAside(*m_path, QLatin1String(kLockedTag));
    const QString name = QFileInfo(*m_path).fileName();
    if (aside.moved) {
        logLine(QStringLiteral("couldn't open %1 (written by an earlier build); kept it as %2")
                    .arg(name, QFileInfo(aside.path).fileName()));
    } else {
        logLine(QStringLiteral("couldn't open %1 (written by an earlier build) and couldn't set it "
                               "aside (%2); it stays, and nothing is saved over it")
                    .arg(name, aside.error));
        QMutexLocker locker(&m_lock);
        m_pendingTag = QLatin1String(kLockedTag);
    }
    return std::nullopt;
}

void StoreFile::rejectContent()
{
    if (!m_path)
        return;
    const SetAside aside = moveAside(*m_path, QLatin1String(kUnreadableTag));
    if (aside.moved)
        return;
    logLine(QStringLiteral("couldn't set aside the unreadable %1 (%2); it stays, and nothing is "
                           "saved over it")
                .arg(QFileInfo(*m_path).fileName(), aside.error));
    QMutexLocker locker(&m_lock);
    m_pendingTag = QLatin1String(kUnreadableTag);
}

bool StoreFile::blocked() const
{
    QMutexLocker locker(&m_lock);
    return m_pendingTag.has_value();
}

std::expected<void, QString> StoreFile::write(const QByteArray &bytes)
{
    if (!m_path)
        return {};
    {
        QMutexLocker locker(&m_lock);
        if (m_pendingTag) {
            const QFileInfo info(*m_path);
            // Try the move again; when the file went away meanwhile there's nothing to keep.
            if (info.exists() || info.isSymLink()) {
                const SetAside aside = moveAside(*m_path, *m_pendingTag);
                if (!aside.moved)
                    return std::unexpected(couldntSave(
                        *m_path, QStringLiteral("the unusable file there couldn't be set aside "
                                                "(%1), so it was left as it is")
                                     .arg(aside.error)));
            }
            m_pendingTag.reset();
        }
    }
    return writeFileAtomically(*m_path, bytes, m_mode);
}

QString couldntSave(const QString &path, const QString &why)
{
    return QStringLiteral("Couldn't save %1: %2").arg(QFileInfo(path).fileName(), why);
}

void logSaveFailure(const QString &message)
{
    logLine(message);
}

} // namespace detail
} // namespace mivel
