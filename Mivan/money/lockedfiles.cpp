#include "money/lockedfiles.h"

#include "app/environment.h"
#include "platform/modules.h"
#include "platform/secretstore.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

// The locked-PDF module (modules/qpdfmodule.cpp), loaded on first use.
extern "C" mivel::PdfOpen mivel_qpdf_decrypt(const QString &path, const QByteArray &password, QByteArray *decrypted);
extern "C" bool mivel_qpdf_locked(const QString &path);

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
    const auto decrypt =
        modules::function<decltype(mivel_qpdf_decrypt)>(QStringLiteral("qpdf"), "mivel_qpdf_decrypt");
    if (!decrypt) {
        qWarning("Mivel: locked PDFs can't be opened: %s", qPrintable(decrypt.error()));
        return PdfOpen::Unreadable;
    }
    QByteArray decrypted;
    const PdfOpen opened = (*decrypt)(path, password, &decrypted);
    if (opened != PdfOpen::Opened)
        return opened;
    if (!writeExclusive(target, reinterpret_cast<const unsigned char *>(decrypted.constData()), size_t(decrypted.size())))
        return PdfOpen::NotWritten;
    return PdfOpen::Opened;
}

bool isPasswordLockedPdf(const QString &path)
{
    const auto locked = modules::function<decltype(mivel_qpdf_locked)>(QStringLiteral("qpdf"), "mivel_qpdf_locked");
    if (!locked) {
        qWarning("Mivel: locked PDFs can't be opened: %s", qPrintable(locked.error()));
        return false;
    }
    return (*locked)(path);
}

QString unlockProblem(PdfOpen why)
{
    switch (why) {
    case PdfOpen::Opened:
        return {};
    case PdfOpen::WrongPassword:
        return QStringLiteral("That password didn't open it.");
    case PdfOpen::NotLocked:
        return QStringLiteral("This file isn't locked any more: it opens without a password.");
    case PdfOpen::Unreadable:
        return QStringLiteral("Mivel couldn't read this file: it may have been moved, deleted or damaged.");
    case PdfOpen::NotWritten:
        return QStringLiteral("The unlocked copy couldn't be saved on this computer, so the file still waits here.");
    }
    return {};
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

QCoro::Task<std::optional<QString>> LockedFiles::rememberedPassword(QString from)
{
    if (!m_secrets || from.isEmpty() || from == QLatin1String("Downloads"))
        co_return std::nullopt;
    const auto remembered = co_await m_secrets->read(QString::fromLatin1(kSecretService), from);
    if (!remembered || remembered->isEmpty())
        co_return std::nullopt;
    co_return *remembered;
}

QCoro::Task<std::expected<QString, PdfOpen>> LockedFiles::unlockCopy(QString path, QString password)
{
    if (password.isEmpty())
        co_return std::unexpected(PdfOpen::WrongPassword);
    const QString folder = m_unlockedFolder;
    const QByteArray secret = password.toUtf8();
    QFuture<std::expected<QString, PdfOpen>> work = QtConcurrent::run([folder, path, secret]() -> std::expected<QString, PdfOpen> {
        // The file is looked at before the folder for its copy: a file that is gone isn't a
        // copy that couldn't be written.
        if (!QFileInfo(path).isFile())
            return std::unexpected(PdfOpen::Unreadable);
        if (!QDir().mkpath(folder))
            return std::unexpected(PdfOpen::NotWritten);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = freeTarget(folder, path);
        if (const PdfOpen opened = writeUnlockedPdf(path, secret, target); opened != PdfOpen::Opened)
            return std::unexpected(opened);
        return target;
    });
    co_return co_await work;
}

bool LockedFiles::list(LockedFileItem item)
{
    const bool added = m_store.modify([&item](LockedFilesKept &kept) {
        if (std::any_of(kept.items.begin(), kept.items.end(), [&item](const LockedFileItem &i) { return i.path == item.path; }))
            return false;
        kept.items.push_back(item);
        return true;
    });
    m_store.save();
    return added;
}

QCoro::Task<int> LockedFiles::takeOverPasswords()
{
    const std::map<QString, QString> written = m_store.value().passwords;
    if (written.empty() || !m_secrets)
        co_return 0;
    int moved = 0;
    bool all = true;
    for (const auto &[from, password] : written) {
        const auto stored = co_await m_secrets->write(QString::fromLatin1(kSecretService), from, password);
        if (stored)
            ++moved;
        else
            all = false;
    }
    if (!all) {
        qWarning("Mivel: the secret service didn't take every remembered password; they stay in locked-files.json");
        co_return moved;
    }
    m_store.modify([&written](LockedFilesKept &kept) {
        // Only what was moved goes: a password written meanwhile stays for the next time.
        for (const auto &[from, password] : written) {
            const auto it = kept.passwords.find(from);
            if (it != kept.passwords.end() && it->second == password)
                kept.passwords.erase(it);
        }
    });
    m_store.save();
    co_return moved;
}

QCoro::Task<std::expected<QString, PdfOpen>> LockedFiles::opened(LockedFileItem item, QString password, bool remember)
{
    const std::expected<QString, PdfOpen> copy = co_await unlockCopy(item.path, password);
    if (!copy)
        co_return std::unexpected(copy.error());
    m_store.modify([&item](LockedFilesKept &kept) { remove(kept, item.id); });
    m_store.save();
    if (remember && m_secrets && item.from != QLatin1String("Downloads")) {
        // A failure to remember only means the next file from this sender asks again.
        const auto stored = co_await m_secrets->write(QString::fromLatin1(kSecretService), item.from, password);
        (void)stored;
    }
    QString outcome = QStringLiteral("nothing");
    if (m_router) {
        const std::optional<QString> routed = co_await m_router(*copy, item.from);
        if (routed)
            outcome = *routed;
    }
    co_return outcome;
}

QCoro::Task<std::expected<QString, PdfOpen>> LockedFiles::unlock(LockedFileItem item, QString password)
{
    if (password.isEmpty())
        co_return std::unexpected(PdfOpen::WrongPassword);
    co_return co_await opened(std::move(item), std::move(password), true);
}

QCoro::Task<std::optional<QString>> LockedFiles::take(LockedFileItem item)
{
    if (m_secrets && item.from != QLatin1String("Downloads")) {
        const auto remembered = co_await m_secrets->read(QString::fromLatin1(kSecretService), item.from);
        if (remembered && !remembered->isEmpty()) {
            const std::expected<QString, PdfOpen> result = co_await opened(item, *remembered, false);
            if (result)
                co_return *result;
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
