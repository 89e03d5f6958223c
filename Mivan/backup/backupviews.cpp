#include "backup/backupviews.h"
#include "app/clocktext.h"
#include "app/relativedate.h"
#include "app/homepath.h"
#include "app/graphemes.h"

#include "backup/backupstore.h"
#include "backup/restorefinish.h"

#include "app/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUrl>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace mivel {

namespace backupviews {

QString folderDisplayName(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("—");
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    for (const QString &media : {QStringLiteral("/media/") + user + QLatin1Char('/'),
                                 QStringLiteral("/run/media/") + user + QLatin1Char('/')}) {
        if (folder.startsWith(media))
            return folder.mid(media.size());
    }
    return tildePath(folder, QDir::homePath());
}

namespace {

// The folder opened by the desktop's handler for folders (xdg-open), for when no file manager
// answers on the bus.
void openWithXdg(const QString &path, QObject *context, const std::function<void(const QString &)> &given)
{
    // Heard once: an opener still running after its time (a handler that stays in front of it)
    // has opened the folder.
    constexpr int kOpenerMs = 15000;
    auto heard = std::make_shared<bool>(false);
    const std::function<void(const QString &)> done = [heard, given](const QString &failure) {
        if (*heard)
            return;
        *heard = true;
        given(failure);
    };
    auto *opener = new QProcess(context);
    QTimer::singleShot(kOpenerMs, opener, [done] { done({}); });
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath()});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::MergedChannels);
    const QString failure = QStringLiteral("No file manager could show the folder. It is %1.").arg(path);
    QObject::connect(opener, &QProcess::finished, context, [opener, done, failure](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status == QProcess::NormalExit && code == 0) {
            done({});
            return;
        }
        logLine(failure + QStringLiteral(" (xdg-open: ") + QString::fromLocal8Bit(opener->readAll()).trimmed()
                + QLatin1Char(')'));
        done(failure);
    });
    QObject::connect(opener, &QProcess::errorOccurred, context, [opener, done, failure](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        logLine(failure + QStringLiteral(" (xdg-open isn't installed)"));
        done(failure);
    });
    opener->start();
}

} // namespace

void revealInFiles(const QString &path, QObject *context, std::function<void(const QString &failure)> done)
{
    constexpr int kAnswerMs = 5000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openWithXdg(path, context, done);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kAnswerMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, path, context, done] {
        watcher->deleteLater();
        if (!watcher->isError())
            done({});
        else
            openWithXdg(path, context, done);
    });
}

QString startFolder(const QString &folder)
{
    if (!folder.isEmpty())
        return QFileInfo(QDir::cleanPath(folder)).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString lastBackupText(const QDateTime &last, qint64 size, const QDateTime &now)
{
    if (!last.isValid())
        return QStringLiteral("Not yet");
    const QLocale locale;
    const QDateTime local = last.toLocalTime();
    QString when;
    if (local.date() == now.toLocalTime().date())
        when = QStringLiteral("Today ") + clockText(local.time(), locale);
    else
        when = shortDateMinutesTime(local, locale);
    return when + QStringLiteral(" · ") + locale.formattedDataSize(size, 1, QLocale::DataSizeSIFormat);
}

qsizetype characters(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace backupviews

// The set-up sheet.

BackupSetUpSheet::BackupSetUpSheet(BackupStore &store, BackupDesktop desktop, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_desktop(std::move(desktop))
    , m_asksPassword(!store.hasPassword())
{
}

QString BackupSetUpSheet::folderText() const
{
    if (m_folder.isEmpty())
        return QStringLiteral("Choose a disk or a folder");
    return backupviews::folderDisplayName(BackupStore::backupFolderFor(m_folder));
}

void BackupSetUpSheet::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT changed();
}

void BackupSetUpSheet::setAgain(const QString &text)
{
    if (text == m_again)
        return;
    m_again = text;
    Q_EMIT changed();
}

QString BackupSetUpSheet::passwordHint() const
{
    if (!m_asksPassword)
        return {};
    if (backupviews::characters(m_password) < 8)
        return QStringLiteral("At least 8 characters.");
    if (m_password != m_again)
        return QStringLiteral("The two passwords don't match.");
    return {};
}

QString BackupSetUpSheet::confirmText() const
{
    return m_asksPassword ? QStringLiteral("Set Up") : QStringLiteral("Use This Folder");
}

void BackupSetUpSheet::chooseFolder()
{
    if (!m_desktop.chooseFolder)
        return;
    const QString chosen = m_desktop.chooseFolder(backupviews::startFolder(m_store.folder()));
    if (!chosen.isEmpty())
        pickFolder(chosen);
}

void BackupSetUpSheet::pickFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    Q_EMIT changed();
}

void BackupSetUpSheet::forget()
{
    m_password.clear();
    m_again.clear();
    Q_EMIT changed();
}

void BackupSetUpSheet::confirm()
{
    run(QPointer<BackupSetUpSheet>(this));
}

QCoro::Task<void> BackupSetUpSheet::confirmed()
{
    co_await run(QPointer<BackupSetUpSheet>(this));
}

QString BackupSetUpSheet::missing() const
{
    if (m_folder.isEmpty())
        return QStringLiteral("Choose a folder for the backups first.");
    if (m_asksPassword && m_password.isEmpty())
        return QStringLiteral("Type a password of at least 8 characters, twice.");
    return passwordHint();
}

QCoro::Task<void> BackupSetUpSheet::run(QPointer<BackupSetUpSheet> self)
{
    if (!self || self->m_working)
        co_return;
    if (!self->canConfirm()) {
        self->m_error = self->missing();
        Q_EMIT self->changed();
        co_return;
    }
    // The last attempt's error stays on the sheet through this one: it goes only with the sheet.
    self->m_working = true;
    Q_EMIT self->changed();
    BackupStore *store = &self->m_store;
    if (self->m_asksPassword) {
        const QString folder = self->m_folder;
        const QString password = self->m_password;
        const BackupResult<void> result = co_await store->setUp(folder, password);
        if (!self)
            co_return;
        self->m_working = false;
        if (!result) {
            self->m_error = result.error().message();
            Q_EMIT self->changed();
            co_return;
        }
        self->forget();
        Q_EMIT self->done();
        co_return;
    }
    const QString backupFolder = BackupStore::backupFolderFor(self->m_folder);
    if (!QDir().mkpath(backupFolder)) {
        self->m_working = false;
        self->m_error = QStringLiteral("The folder %1 couldn't be made.").arg(backupFolder);
        Q_EMIT self->changed();
        co_return;
    }
    store->setFolder(backupFolder);
    co_await store->backUpNow();
    if (!self)
        co_return;
    self->m_working = false;
    Q_EMIT self->changed();
    Q_EMIT self->done();
}

// The password sheet.

BackupPasswordSheet::BackupPasswordSheet(BackupStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

void BackupPasswordSheet::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT changed();
}

void BackupPasswordSheet::setAgain(const QString &text)
{
    if (text == m_again)
        return;
    m_again = text;
    Q_EMIT changed();
}

bool BackupPasswordSheet::canChange() const
{
    return backupviews::characters(m_password) >= 8 && m_password == m_again && !m_working;
}

void BackupPasswordSheet::forget()
{
    m_password.clear();
    m_again.clear();
    Q_EMIT changed();
}

void BackupPasswordSheet::change()
{
    run(QPointer<BackupPasswordSheet>(this));
}

QCoro::Task<void> BackupPasswordSheet::changed_()
{
    co_await run(QPointer<BackupPasswordSheet>(this));
}

QCoro::Task<void> BackupPasswordSheet::run(QPointer<BackupPasswordSheet> self)
{
    if (!self || !self->canChange())
        co_return;
    self->m_working = true;
    Q_EMIT self->changed();
    BackupStore *store = &self->m_store;
    const QString password = self->m_password;
    const BackupResult<void> result = co_await store->setPassword(password);
    if (!self)
        co_return;
    if (!result) {
        self->m_working = false;
        self->m_error = QStringLiteral("The new password couldn't be saved: ") + result.error().message()
            + QStringLiteral(" Backups still use the old one.");
        Q_EMIT self->changed();
        co_return;
    }
    // A backup with the new key follows at once.
    co_await store->backUpNow();
    if (!self)
        co_return;
    self->m_working = false;
    self->forget();
    Q_EMIT self->done();
}

// The section.

BackupSection::BackupSection(BackupStore &store, BackupDesktop desktop, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_desktop(std::move(desktop))
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{
    for (auto signal : {&BackupStore::keyChanged, &BackupStore::setUpChanged, &BackupStore::folderChanged,
                        &BackupStore::lastChanged, &BackupStore::keepChanged})
        connect(&m_store, signal, this, &BackupSection::changed);
}

QObject *BackupSection::storeObject() const
{
    return &m_store;
}

QString BackupSection::lastBackupText() const
{
    return backupviews::lastBackupText(m_store.last(), m_store.lastSize(), m_now());
}

bool BackupSection::hasLast() const
{
    return m_store.last().isValid();
}

QString BackupSection::folderText() const
{
    return backupviews::folderDisplayName(m_store.folder());
}

QString BackupSection::introText() const
{
    if (m_store.hasPassword())
        return QStringLiteral("Your backup password is set. Choose where to keep backups on this computer — a disk, "
                              "or a folder you sync.");
    return QStringLiteral("Back up everything Mivel knows — memory, health, meals, money, documents, chats and "
                          "settings — to a disk or a folder you sync, so a new computer never starts from scratch.");
}

QString BackupSection::setUpText() const
{
    return m_store.hasPassword() ? QStringLiteral("Choose a Folder…") : QStringLiteral("Set Up Backups…");
}

QString BackupSection::keepText() const
{
    return QStringLiteral("Keep the last %1 backups").arg(m_store.keep());
}

QObject *BackupSection::makeSetUpSheet()
{
    return new BackupSetUpSheet(m_store, m_desktop, this);
}

QObject *BackupSection::makePasswordSheet()
{
    return new BackupPasswordSheet(m_store, this);
}

void BackupSection::setNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    Q_EMIT changed();
}

void BackupSection::backUpNow()
{
    runBackup(QPointer<BackupSection>(this));
}

QCoro::Task<void> BackupSection::backedUp()
{
    co_await runBackup(QPointer<BackupSection>(this));
}

QCoro::Task<void> BackupSection::runBackup(QPointer<BackupSection> self)
{
    if (!self)
        co_return;
    BackupStore *store = &self->m_store;
    if (store->running()) {
        self->setNotice(QStringLiteral("A backup is already under way."));
        co_return;
    }
    if (store->restoring()) {
        self->setNotice(QStringLiteral("Mivel is restoring a backup; back up once it's done."));
        co_return;
    }
    if (store->folder().isEmpty()) {
        self->setNotice(QStringLiteral("Choose a folder for the backups first."));
        co_return;
    }
    self->setNotice(QStringLiteral("Backing up…"));
    const bool made = co_await store->backUpNow();
    if (!self)
        co_return;
    if (made) {
        self->setNotice(QStringLiteral("Backed up: %1.").arg(self->lastBackupText()));
    } else {
        const QString why = store->problemText();
        self->setNotice(why.isEmpty() ? QStringLiteral("The backup didn't finish.") : QStringLiteral("The backup failed: ") + why);
    }
}

void BackupSection::showFolder()
{
    const QString folder = m_store.folder();
    if (folder.isEmpty()) {
        setNotice(QStringLiteral("Choose a folder for the backups first."));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        setNotice(QStringLiteral("The backup folder isn't there (%1). Is the disk connected?").arg(folder));
        return;
    }
    if (!m_desktop.reveal) {
        setNotice(QStringLiteral("No file manager could show the folder. It is %1.").arg(folder));
        return;
    }
    setNotice({});
    QPointer<BackupSection> self(this);
    m_desktop.reveal(folder, [self](const QString &failure) {
        if (self)
            self->setNotice(failure);
    });
}

void BackupSection::showRestore()
{
    if (m_desktop.showRestore)
        m_desktop.showRestore();
}

void BackupSection::stepKeep(int by)
{
    m_store.setKeep(std::clamp<qint64>(m_store.keep() + by, 3, 30));
}

// The restore window.

RestoreView::RestoreView(BackupStore &store, BackupDesktop desktop, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_desktop(std::move(desktop))
{
    for (auto signal : {&BackupStore::restoringChanged, &BackupStore::progressChanged})
        connect(&m_store, signal, this, &RestoreView::changed);
}

QString RestoreView::fileText() const
{
    return m_file.isEmpty() ? QStringLiteral("No backup chosen") : QFileInfo(m_file).fileName();
}

QString RestoreView::detailsText() const
{
    if (m_file.isEmpty() || !m_made.isValid())
        return {};
    const QLocale locale;
    const QFileInfo info(m_file);
    return QStringLiteral("Made ") + shortDateMinutesTime(m_made.toLocalTime(), locale) + QStringLiteral(" · ")
        + locale.formattedDataSize(info.exists() ? info.size() : 0, 1, QLocale::DataSizeSIFormat);
}

void RestoreView::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT changed();
}

bool RestoreView::canRestore() const
{
    return !m_file.isEmpty() && !m_password.isEmpty() && !m_store.restoring();
}

bool RestoreView::restoring() const
{
    return m_store.restoring();
}

double RestoreView::progress() const
{
    return m_store.progress();
}

QString RestoreView::doneText() const
{
    if (!m_done)
        return {};
    const QLocale locale;
    return QStringLiteral("Restored ") + locale.toString(m_done->files) + QStringLiteral(" files from ")
        + shortDateMinutesTime(m_done->created.toLocalTime(), locale) + QLatin1Char('.');
}

QString RestoreView::introText() const
{
    return QStringLiteral("Everything comes back: memory, health, meals, money, documents, chats and settings. "
                          "You may need to turn the desktop's permissions on again (Settings \u203A General), and "
                          "you'll pair your iPhone again: its keys are never in a backup.");
}

QString RestoreView::heldBackText() const
{
    return QStringLiteral("Engine keys and sign-ins stay in this computer's keyring: Mivel asks for them again. "
                          "Sharing memory with other AI apps and acting without asking stay as they are here.");
}

void RestoreView::chooseFile()
{
    if (!m_desktop.chooseBackup)
        return;
    const QString start = m_store.folder().isEmpty() ? backupviews::startFolder({}) : m_store.folder();
    const QString chosen = m_desktop.chooseBackup(start);
    if (!chosen.isEmpty())
        pickFile(chosen);
}

void RestoreView::pickFile(const QString &path)
{
    const BackupResult<backupformat::Header> header = backupreader::header(path);
    if (header) {
        m_made = header->created;
        m_file = path;
        m_error.clear();
    } else {
        m_file.clear();
        m_error = header.error().message();
    }
    Q_EMIT changed();
}

void RestoreView::startRestore()
{
    run(QPointer<RestoreView>(this));
}

QCoro::Task<void> RestoreView::restored()
{
    co_await run(QPointer<RestoreView>(this));
}

QCoro::Task<void> RestoreView::run(QPointer<RestoreView> self)
{
    if (!self || !self->canRestore())
        co_return;
    self->m_error.clear();
    Q_EMIT self->changed();
    BackupStore *store = &self->m_store;
    const QString file = self->m_file;
    const QString password = self->m_password;
    const BackupResult<backupreader::Summary> result = co_await store->restore(file, password);
    if (!self)
        co_return;
    if (result) {
        self->m_done = *result;
        self->m_password.clear();
    } else {
        self->m_error = result.error().message();
    }
    Q_EMIT self->changed();
}

void RestoreView::restart()
{
    m_store.relaunch();
}

void RestoreView::closedByTitleBar()
{
    if (m_password.isEmpty())
        return;
    m_password.clear();
    Q_EMIT changed();
}

} // namespace mivel
