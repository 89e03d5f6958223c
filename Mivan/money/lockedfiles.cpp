#include "money/lockedfiles.h"

#include "app/environment.h"
#include "platform/secretstore.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mivel {

namespace {

bool writeExclusive(const QString &target, const unsigned char *data, size_t size)
{
    const QByteArray name = QFile::encodeName(target);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            ::unlink(name.constData());
            return false;
        }
        done += size_t(n);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        ::unlink(name.constData());
    return synced;
}

// A free name in `folder` for "<base>.unlocked.pdf" ("-2", "-3"... when taken).
QString freeTarget(const QString &folder, const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName();
    QString candidate = folder + QLatin1Char('/') + base + QStringLiteral(".unlocked.pdf");
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + QLatin1Char('/') + base + QStringLiteral("-%1.unlocked.pdf").arg(n);
    return candidate;
}

} // namespace

PdfOpen writeUnlockedPdf(const QString &path, const QByteArray &password, const QString &target)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData(), password.constData());
    } catch (const QPDFExc &e) {
        return e.getErrorCode() == qpdf_e_password ? PdfOpen::WrongPassword : PdfOpen::Unreadable;
    } catch (const std::exception &) {
        return PdfOpen::Unreadable;
    }
    if (!pdf.isEncrypted())
        return PdfOpen::NotLocked;
    try {
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setPreserveEncryption(false);
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        if (!buffer || !writeExclusive(target, buffer->getBuffer(), buffer->getSize()))
            return PdfOpen::NotWritten;
    } catch (const std::exception &) {
        return PdfOpen::NotWritten;
    }
    return PdfOpen::Opened;
}

bool isPasswordLockedPdf(const QString &path)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData(), "");
    } catch (const QPDFExc &e) {
        return e.getErrorCode() == qpdf_e_password;
    } catch (const std::exception &) {
        return false;
    }
    return false; // opens without a password (an owner password alone locks nothing for reading)
}

LockedFiles::LockedFiles(std::optional<QString> file, QString unlockedFolder, SecretStore *secrets, Router router)
    : m_unlockedFolder(std::move(unlockedFolder))
    , m_secrets(secrets)
    , m_router(std::move(router))
    , m_store(std::move(file), LockedFilesKept{})
{
}

QString LockedFiles::defaultFile()
{
    return dataFolder() + QStringLiteral("/locked-files.json");
}

QString LockedFiles::defaultUnlockedFolder()
{
    return dataFolder() + QStringLiteral("/unlocked");
}

void LockedFiles::remove(LockedFilesKept &kept, const QUuid &id)
{
    std::erase_if(kept.items, [&id](const LockedFileItem &i) { return i.id == id; });
}

void LockedFiles::forget(const QUuid &id)
{
    m_store.modify([&id](LockedFilesKept &kept) { remove(kept, id); });
    m_store.save();
}

QCoro::Task<std::optional<QString>> LockedFiles::opened(LockedFileItem item, QString password, bool remember)
{
    const QString folder = m_unlockedFolder;
    const QString path = item.path;
    const QByteArray secret = password.toUtf8();
    QFuture<std::optional<QString>> work = QtConcurrent::run([folder, path, secret]() -> std::optional<QString> {
        if (!QDir().mkpath(folder))
            return std::nullopt;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = freeTarget(folder, path);
        if (writeUnlockedPdf(path, secret, target) != PdfOpen::Opened)
            return std::nullopt;
        return target;
    });
    const std::optional<QString> copy = co_await work;
    if (!copy)
        co_return std::nullopt;
    m_store.modify([&item](LockedFilesKept &kept) { remove(kept, item.id); });
    m_store.save();
    if (remember && m_secrets && item.from != QLatin1String("Downloads")) {
        // A failure to remember only means the next file from this sender asks again.
        const auto stored = co_await m_secrets->write(QString::fromLatin1(kSecretService), item.from, password);
        (void)stored;
    }
    std::optional<QString> outcome = QStringLiteral("nothing");
    if (m_router) {
        const std::optional<QString> routed = co_await m_router(*copy, item.from);
        if (routed)
            outcome = routed;
    }
    co_return outcome;
}

QCoro::Task<std::optional<QString>> LockedFiles::unlock(LockedFileItem item, QString password)
{
    if (password.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> result = co_await opened(std::move(item), std::move(password), true);
    co_return result;
}

QCoro::Task<std::optional<QString>> LockedFiles::take(LockedFileItem item)
{
    if (m_secrets && item.from != QLatin1String("Downloads")) {
        const auto remembered = co_await m_secrets->read(QString::fromLatin1(kSecretService), item.from);
        if (remembered && !remembered->isEmpty()) {
            const std::optional<QString> result = co_await opened(item, *remembered, false);
            if (result)
                co_return result;
        }
    }
    const QString path = item.path;
    m_store.modify([&item](LockedFilesKept &kept) {
        if (std::none_of(kept.items.begin(), kept.items.end(), [&item](const LockedFileItem &i) { return i.path == item.path; }))
            kept.items.push_back(item);
    });
    m_store.save();
    co_return std::nullopt;
}

} // namespace mivel
