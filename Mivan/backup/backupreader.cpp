#include "backup/backupreader.h"

#include "backup/backupwriter.h"

#include "app/privatestore.h"
#include "backup/lzfse/lzfse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mivel::backupreader {

using namespace backupformat;

namespace {

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f)
        : fd(f)
    {
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Reads up to `count` bytes; fewer only at the end of the file. A read error is returned.
BackupResult<qsizetype> readUpTo(int fd, char *into, qsizetype count)
{
    qsizetype got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, into + got, size_t(count - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(BackupError::system(systemMessage(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

quint32 fromBigEndian32(const char *b)
{
    return (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8)
        | quint32(quint8(b[3]));
}

BackupResult<Fd *> openInto(Fd &fd, const QString &path)
{
    fd.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd.fd < 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    return &fd;
}

// The header's iteration count, when a derivation may run it.
bool usableIterations(qint64 iterations)
{
    return iterations >= 1 && iterations <= kIterationsMax;
}

const BackupError kOutOfRange = BackupError::damaged(QStringLiteral("its password settings are out of range"));

struct Output {
    FileEntry entry;
    QString path;
    Fd fd;
    qint64 written = 0;
};

} // namespace

std::optional<qint64> availableBytes(const QString &folder)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return std::nullopt;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool isReservedName(const QString &relativePath)
{
    // Any piece: a folder of such a name would block the restore's own files just the same.
    const QStringList pieces = relativePath.split(QLatin1Char('/'));
    if (pieces.first() == QLatin1String("backup-key.json"))
        return true;
    return std::any_of(pieces.cbegin(), pieces.cend(),
                       [](const QString &piece) { return piece.startsWith(QLatin1String(".mivel")); });
}

BackupResult<Header> header(int fd)
{
    char start[12];
    const auto got = readUpTo(fd, start, 8);
    if (!got)
        return std::unexpected(got.error());
    if (*got < 8 || memcmp(start, kMagic, kMagicLength) != 0)
        return std::unexpected(BackupError::notABackup());
    const auto gotLength = readUpTo(fd, start + 8, 4);
    if (!gotLength)
        return std::unexpected(gotLength.error());
    if (*gotLength < 4)
        return std::unexpected(BackupError::notABackup());
    const quint32 length = fromBigEndian32(start + 8);
    if (length > kHeaderLimit)
        return std::unexpected(BackupError::notABackup());
    QByteArray json(qsizetype(length), Qt::Uninitialized);
    const auto gotJson = readUpTo(fd, json.data(), json.size());
    if (!gotJson)
        return std::unexpected(gotJson.error());
    if (*gotJson < json.size())
        return std::unexpected(BackupError::notABackup());
    const auto decoded = Header::fromJson(json);
    if (!decoded)
        return std::unexpected(BackupError::notABackup());
    if (decoded->version > kVersion)
        return std::unexpected(BackupError::newerVersion());
    return *decoded;
}

BackupResult<Header> header(const QString &path)
{
    Fd fd;
    if (auto opened = openInto(fd, path); !opened)
        return std::unexpected(opened.error());
    return header(fd.fd);
}

BackupResult<BackupKey> key(const QString &path, const QString &password)
{
    BackupResult<Header> read = header(path);
    if (!read)
        return std::unexpected(read.error());
    if (!usableIterations(read->iterations))
        return std::unexpected(kOutOfRange);
    const auto candidate = BackupKey::derive(password, read->salt, read->iterations);
    if (!candidate)
        return std::unexpected(kOutOfRange);
    if (!checkOpens(fileKey(*candidate, read->fileSalt), read->check))
        return std::unexpected(BackupError::wrongPassword());
    return BackupKey{read->salt, read->iterations, *candidate};
}

BackupResult<Summary> unpack(const QString &path, const BackupKey &backupKey, const QString &target,
                             const UnpackOptions &options)
{
    Fd fd;
    if (auto opened = openInto(fd, path); !opened)
        return std::unexpected(opened.error());
    const BackupResult<Header> head = header(fd.fd);
    if (!head)
        return std::unexpected(head.error());
    const QByteArray key = fileKey(backupKey.key, head->fileSalt);
    if (!checkOpens(key, head->check))
        return std::unexpected(BackupError::wrongPassword());
    struct stat st {};
    const double total = (::fstat(fd.fd, &st) == 0 && st.st_size >= 1) ? double(st.st_size) : 1.0;
    auto publish = [&](double value) {
        if (options.progress)
            options.progress(value);
    };

    QDir(target).removeRecursively();
    if (!QDir().mkpath(target))
        return std::unexpected(BackupError::system(QStringLiteral("The folder %1 couldn't be made.").arg(target)));
    const QString root = QFileInfo(target).canonicalFilePath();
    if (root.isEmpty())
        return std::unexpected(BackupError::system(QStringLiteral("The folder %1 couldn't be made.").arg(target)));

    std::optional<Output> current;
    qint64 filesDone = 0;
    qint64 bytesDone = 0;
    bool settingsSeen = false;
    quint64 index = 0;
    // Free space as last read, less what was written since.
    std::optional<qint64> free;
    qint64 writtenSinceFree = 0;

    auto finishCurrent = [&]() -> BackupResult<void> {
        if (!current)
            return {};
        const int out = current->fd.fd;
        current->fd.fd = -1;
        if (::close(out) != 0)
            return std::unexpected(BackupError::system(systemMessage(errno)));
        if (current->written != current->entry.size)
            return std::unexpected(BackupError::damaged(current->entry.path + QStringLiteral(" is incomplete")));
        const qint64 ms = current->entry.modified.toMSecsSinceEpoch();
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(ms / 1000);
        times[1].tv_nsec = long((ms % 1000) * 1000000);
        if (times[1].tv_nsec < 0) {
            times[1].tv_sec -= 1;
            times[1].tv_nsec += 1000000000L;
        }
        (void)::utimensat(AT_FDCWD, QFile::encodeName(current->path).constData(), times, 0);
        ++filesDone;
        bytesDone += current->written;
        current.reset();
        return {};
    };

    QByteArray length(4, Qt::Uninitialized);
    QByteArray box;
    for (;;) {
        const auto gotLength = readUpTo(fd.fd, length.data(), 4);
        if (!gotLength)
            return std::unexpected(gotLength.error());
        if (*gotLength < 4)
            return std::unexpected(BackupError::damaged(QStringLiteral("it ends too early")));
        const quint32 n = fromBigEndian32(length.constData());
        if (n < kRecordMin || n > kRecordMax)
            return std::unexpected(BackupError::damaged(QStringLiteral("a record is cut short")));
        box.resize(qsizetype(n));
        const auto gotBox = readUpTo(fd.fd, box.data(), box.size());
        if (!gotBox)
            return std::unexpected(gotBox.error());
        if (*gotBox < box.size())
            return std::unexpected(BackupError::damaged(QStringLiteral("a record is cut short")));
        const auto plain = open(key, box, associatedData(index));
        const int type = (plain && plain->size() >= 2) ? int(quint8(plain->at(0))) : 0;
        if (type < 1 || type > 4)
            return std::unexpected(BackupError::damaged(QStringLiteral("record %1 doesn't open").arg(index)));
        ++index;
        QByteArray payload = plain->mid(2);
        if (quint8(plain->at(1)) & 1) {
            auto unpacked = lzfse::decompress(payload, kUnpackedMax);
            if (!unpacked)
                return std::unexpected(BackupError::damaged(QStringLiteral("record %1 doesn't unpack").arg(index)));
            payload = std::move(*unpacked);
        }
        switch (RecordType(type)) {
        case RecordType::FileEntry: {
            if (auto done = finishCurrent(); !done)
                return std::unexpected(done.error());
            const auto entry = FileEntry::fromJson(payload);
            if (!entry)
                return std::unexpected(BackupError::damaged(QStringLiteral("a file entry doesn't read")));
            if (!isSafePath(entry->path) || isReservedName(entry->path))
                return std::unexpected(BackupError::unsafePath(entry->path));
            const QString out = root + QLatin1Char('/') + entry->path;
            const QString parent = QFileInfo(out).absolutePath();
            if (!QDir().mkpath(parent))
                return std::unexpected(
                    BackupError::system(QStringLiteral("The folder %1 couldn't be made.").arg(parent)));
            // The folder it lands in must still be inside the target (no link leads out).
            const QString realParent = QFileInfo(parent).canonicalFilePath();
            if (realParent != root && !realParent.startsWith(root + QLatin1Char('/')))
                return std::unexpected(BackupError::unsafePath(entry->path));
            // Room for the file as it unpacks, not only for the (compressed) backup.
            if (!free || *free - writtenSinceFree < entry->size) {
                free = options.freeSpace ? options.freeSpace(root) : std::nullopt;
                writtenSinceFree = 0;
                if (free && *free < entry->size)
                    return std::unexpected(BackupError::damaged(
                        QStringLiteral("not enough free space on this computer — %1 needed")
                            .arg(QLocale::c().formattedDataSize(entry->size, 1, QLocale::DataSizeSIFormat))));
            }
            const QByteArray native = QFile::encodeName(out);
            ::unlink(native.constData());
            const int outFd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (outFd < 0)
                return std::unexpected(BackupError::system(systemMessage(errno)));
            current.emplace();
            current->entry = *entry;
            current->path = out;
            current->fd.fd = outFd;
            break;
        }
        case RecordType::FileData: {
            if (!current)
                return std::unexpected(BackupError::damaged(QStringLiteral("data without a file")));
            if (current->written + payload.size() > current->entry.size)
                return std::unexpected(
                    BackupError::damaged(current->entry.path + QStringLiteral(" is longer than it should be")));
            const char *p = payload.constData();
            qsizetype left = payload.size();
            while (left > 0) {
                const ssize_t w = ::write(current->fd.fd, p, size_t(left));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return std::unexpected(BackupError::system(systemMessage(errno)));
                }
                p += w;
                left -= w;
            }
            current->written += payload.size();
            writtenSinceFree += payload.size();
            break;
        }
        case RecordType::Settings: {
            if (!options.settingsDestination.isEmpty()) {
                if (auto written = writeFileAtomically(options.settingsDestination, payload, FileMode::AsCreated);
                    !written)
                    return std::unexpected(BackupError::system(written.error()));
            }
            settingsSeen = true;
            break;
        }
        case RecordType::End: {
            if (auto done = finishCurrent(); !done)
                return std::unexpected(done.error());
            const auto end = End::fromJson(payload);
            if (!end || end->files != filesDone || end->bytes != bytesDone)
                return std::unexpected(BackupError::damaged(QStringLiteral("files are missing")));
            char extra = 0;
            const auto after = readUpTo(fd.fd, &extra, 1);
            if (!after)
                return std::unexpected(after.error());
            if (*after > 0)
                return std::unexpected(BackupError::damaged(QStringLiteral("there's data after its end")));
            publish(1.0);
            return Summary{end->files, end->bytes, head->created, settingsSeen};
        }
        }
        const off_t position = ::lseek(fd.fd, 0, SEEK_CUR);
        publish(std::min(0.99, position > 0 ? double(position) / total : 0.0));
    }
}

} // namespace mivel::backupreader
