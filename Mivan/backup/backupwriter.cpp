#include "backup/backupwriter.h"

#include "backup/lzfse/lzfse.h"

#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

using namespace backupformat;

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

namespace {

QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

BackupWriter::BackupWriter(int fd, QByteArray fileKey)
    : m_fd(fd)
    , m_key(std::move(fileKey))
{
}

BackupWriter::~BackupWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BackupResult<std::unique_ptr<BackupWriter>> BackupWriter::make(const QString &path, const BackupKey &key,
                                                               const QDateTime &created)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing file is replaced by an empty one of ours, 0600 from its first byte.
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    std::unique_ptr<BackupWriter> writer(new BackupWriter(fd, {}));
    const auto salt = randomBytes(kFileSaltLength);
    if (!salt)
        return std::unexpected(BackupError::system(QStringLiteral("The system's random generator failed.")));
    writer->m_key = fileKey(key.key, *salt);
    const auto check = writer->m_key.isEmpty() ? std::nullopt
                                               : seal(writer->m_key, QByteArrayView(kCheckText, 18),
                                                      QByteArrayView(kMagic, kMagicLength));
    if (!check)
        return std::unexpected(BackupError::system(QStringLiteral("The backup couldn't be sealed.")));
    Header header;
    header.iterations = key.iterations;
    header.salt = key.salt;
    header.fileSalt = *salt;
    header.check = *check;
    header.created = created;
    const QByteArray json = header.toJson();
    QByteArray start(kMagic, kMagicLength);
    start += bigEndian32(quint32(json.size()));
    start += json;
    if (auto written = writer->writeAll(start); !written)
        return std::unexpected(written.error());
    return writer;
}

BackupResult<void> BackupWriter::writeAll(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(BackupError::system(systemMessage(errno)));
        }
        p += n;
        left -= n;
    }
    return {};
}

BackupResult<void> BackupWriter::write(RecordType type, QByteArrayView payload, bool compress)
{
    QByteArray plain;
    char flags = 0;
    std::optional<QByteArray> packed;
    if (compress)
        packed = lzfse::compress(payload);
    if (packed && packed->size() < payload.size()) {
        flags = 1;
        plain.reserve(2 + packed->size());
        plain.append(char(type)).append(flags).append(*packed);
    } else {
        plain.reserve(2 + payload.size());
        plain.append(char(type)).append(flags).append(payload);
    }
    // A record the reader would refuse makes the whole backup unrestorable: refuse it here.
    if (plain.size() > kPlaintextMax)
        return std::unexpected(BackupError::system(
            QStringLiteral("A part of this backup is too large (%1 bytes; at most %2 fit in one record).")
                .arg(plain.size() - 2)
                .arg(kPlaintextMax - 2)));
    const auto box = seal(m_key, plain, associatedData(m_n));
    if (!box)
        return std::unexpected(BackupError::system(QStringLiteral("The backup couldn't be sealed.")));
    ++m_n;
    QByteArray record = bigEndian32(quint32(box->size()));
    record += *box;
    return writeAll(record);
}

BackupResult<void> BackupWriter::add(const QString &source, const QString &relativePath)
{
    Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    struct stat st {};
    const off_t end = ::lseek(in.fd, 0, SEEK_END);
    if (end < 0 || ::lseek(in.fd, 0, SEEK_SET) < 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    QDateTime modified = QDateTime::currentDateTimeUtc();
    if (::fstat(in.fd, &st) == 0)
        modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                  Qt::UTC);
    if (!isSafePath(relativePath))
        return std::unexpected(BackupError::unsafePath(relativePath));
    const qint64 size = qint64(end);
    if (auto entry = write(RecordType::FileEntry, FileEntry{relativePath, size, modified}.toJson(), false); !entry)
        return entry;
    // Pages we've read aren't needed again: keep a large backup from pushing the desktop's
    // working set out of the page cache.
    (void)::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    QByteArray chunk(qsizetype(std::min<qint64>(size, kChunk)), Qt::Uninitialized);
    qint64 expected = size;
    qint64 copied = 0;
    while (expected > 0) {
        if (m_stop && m_stop->load())
            return std::unexpected(BackupError::system(QStringLiteral("The backup was stopped.")));
        const qint64 want = std::min<qint64>(expected, kChunk);
        qint64 got = 0;
        while (got < want) {
            const ssize_t n = ::read(in.fd, chunk.data() + got, size_t(want - got));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::unexpected(BackupError::system(systemMessage(errno)));
            }
            if (n == 0)
                break;
            got += n;
        }
        if (got == 0)
            break;
        (void)::posix_fadvise(in.fd, copied, got, POSIX_FADV_DONTNEED);
        expected -= got;
        copied += got;
        if (auto data = write(RecordType::FileData, QByteArrayView(chunk.constData(), got), true); !data)
            return data;
        if (got < want)
            break;
    }
    if (copied != size)
        return std::unexpected(
            BackupError::damaged(relativePath + QStringLiteral(" changed while it was being backed up")));
    ++m_files;
    m_bytes += size;
    return {};
}

BackupResult<void> BackupWriter::finish()
{
    if (auto end = write(RecordType::End, End{m_files, m_bytes}.toJson(), false); !end)
        return end;
    if (::fsync(m_fd) != 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    return {};
}

} // namespace mivel
