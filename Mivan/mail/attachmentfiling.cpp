#include "mail/attachmentfiling.h"

#include "mail/mailsources.h"

#include "app/log.h"
#include "app/privatestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

const QSet<QString> &AttachmentFiler::filedKinds()
{
    static const QSet<QString> kinds{QStringLiteral("pdf"), QStringLiteral("csv"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic")};
    return kinds;
}

AttachmentFiler::AttachmentFiler(Parts parts)
    : m_parts(std::move(parts))
{
    if (!m_parts.tag)
        m_parts.tag = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(6); };
    if (!m_parts.folder.isEmpty())
        sweepInterruptedCopies(m_parts.folder);
}

void AttachmentFiler::sweepInterruptedCopies(const QString &folder)
{
    sweepInterruptedSavesIn(folder, QString());
}

QString AttachmentFiler::fileName(const QDateTime &received, const QString &tag, const QString &name)
{
    QString own = name;
    own.replace(u'/', u'-').replace(u':', u'-');
    own = mailsources::safeName(own);
    if (own.isEmpty())
        own = QStringLiteral("attachment");
    const QString day = received.toUTC().date().toString(Qt::ISODate);
    return day + u'-' + tag + u'-' + own;
}

std::expected<void, QString> AttachmentFiler::writeNewFile(const QString &path, const QByteArray &data)
{
    // The bytes go to a fresh temporary file beside the name first and take the name only once
    // all of them are on disk, so an app killed mid-write never leaves a file cut short under it.
    const QFileInfo info(path);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                        + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(QStringLiteral("Couldn't create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    auto fail = [&temp, &path](const char *what, int error) -> std::expected<void, QString> {
        ::unlink(temp.constData());
        return std::unexpected(QString::fromLatin1(what).arg(path, QString::fromLocal8Bit(std::strerror(error))));
    };
    // The mode is set on the open descriptor too, whatever the process's umask made of 0600.
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return fail("Couldn't write %1: %2", error);
        }
        done += wrote;
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("Couldn't write %1: %2", error);
    }
    if (::close(fd) != 0)
        return fail("Couldn't write %1: %2", errno);
    // Never over an existing file, nor through a link at the name.
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, QFile::encodeName(path).constData(), RENAME_NOREPLACE) != 0)
        return fail("Couldn't create %1: %2", errno);
    return {};
}

QCoro::Task<bool> AttachmentFiler::fileMailAttachment(MailSense::Reading reading, MailItem mail, bool quiet,
                                                      QDateTime at)
{
    if (!m_parts.automatic || !m_parts.automatic() || !m_parts.routeReading)
        co_return false;
    const MailItem::File *chosen = nullptr;
    for (const MailItem::File &file : std::as_const(mail.files)) {
        if (filedKinds().contains(mailsources::extension(file.name))) {
            chosen = &file;
            break;
        }
    }
    if (!chosen)
        co_return false;
    const QString name = chosen->name;
    const QByteArray data = chosen->data;

    // The folder is owner-only: what mail brings stays the user's.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QFileInfo(m_parts.folder).isDir()) {
        QDir().mkpath(QFileInfo(m_parts.folder).absolutePath());
        if (!QDir().mkdir(m_parts.folder, ownerOnly))
            co_return false;
    }
    QFile::setPermissions(m_parts.folder, ownerOnly);
    QString path;
    std::expected<void, QString> written = std::unexpected(QString());
    for (int attempt = 0; attempt < 4 && !written; ++attempt) {
        path = m_parts.folder + u'/' + fileName(mail.header.received, m_parts.tag(), name);
        written = writeNewFile(path, data);
    }
    if (!written) {
        logLine(written.error());
        co_return false;
    }

    std::optional<QString> text;
    if (m_parts.attachmentText)
        text = co_await m_parts.attachmentText(name, data);
    const QString attachmentText = text.value_or(QString());
    const auto outcome = co_await m_parts.routeReading(reading, path, attachmentText, mail, at);
    if (!outcome) {
        // No route took it: the file waits for one rather than being lost.
        if (m_parts.wait)
            m_parts.wait(path);
        co_return true;
    }
    if (!outcome->placed) {
        QFile::remove(path);
        co_return false;
    }
    if ((quiet && !outcome->unsaved) || !m_parts.tell)
        co_return true;
    const QString sender = mail.forwardedFrom.value_or(mail.header.sender);
    co_await m_parts.tell(*outcome, path, mail.header.subject, sender);
    co_return true;
}

} // namespace mivel
