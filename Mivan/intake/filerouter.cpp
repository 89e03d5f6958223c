#include "intake/filerouter.h"

#include "app/settingsstore.h"
#include "mail/filecheck.h"
#include "money/lockedfiles.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent>

namespace mivel {

namespace {

// What the router did (or couldn't do), in the activity log.
void logRouting(const std::function<void(ActivityEntry)> &log, const QString &title, const QString &body,
                const QString &origin, bool ok, const QDateTime &at, const QList<QUuid> &undo = {})
{
    if (!log)
        return;
    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = at;
    entry.tool = QStringLiteral("file_router");
    entry.title = title;
    entry.detail = body;
    entry.origin = origin;
    entry.ok = ok;
    entry.undoIDs = undo;
    log(std::move(entry));
}

constexpr qsizetype kLongestCsv = 8 * 1024 * 1024;

} // namespace

bool filesReadAutomatically(const SettingsStore &settings)
{
    for (const char *key : {"files.auto", "health.detect"}) {
        const std::optional<QVariant> value = settings.object(QLatin1String(key));
        if (value && value->typeId() == QMetaType::Bool)
            return value->toBool();
    }
    return true;
}

QString csvText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return csvTextOf(file.read(kLongestCsv));
}

FileRouter::FileRouter(Services services)
    : m_services(std::move(services))
{
}

QDateTime FileRouter::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

QString FileRouter::outcomeName(const FileRouteOutcome &outcome)
{
    static const char *const names[] = {"lab", "statement", "trip", "bill", "receipt", "document", "labNeedsYou", "locked", "nothing", "unsaved"};
    static_assert(std::size(names) == std::variant_size_v<FileRouteOutcome>);
    return QString::fromLatin1(names[outcome.index()]);
}

QCoro::Task<FileRouteOutcome> FileRouter::route(QString file, std::optional<FileOrigin> mail, QDateTime now,
                                                std::optional<QDateTime> received, bool announce)
{
    const QString kind = QFileInfo(file).suffix().toLower();
    if (!routedFileKinds().contains(kind))
        co_return FileOutcome::Nothing{};

    // A file of Downloads that can't be read is named in one notice after the scan.
    const bool fromDownloads = announce && !mail;
    if (const std::optional<QString> why = unreadable(file)) {
        if (fromDownloads) {
            QMutexLocker locker(&m_unreadLock);
            m_unread << QFileInfo(file).fileName() + u' ' + *why;
            m_unreadFiles << file;
        }
        co_return FileOutcome::Nothing{};
    }

    if (kind == QLatin1String("pdf") && m_services.isLocked && m_services.locked) {
        auto isLocked = m_services.isLocked;
        QFuture<bool> looking = QtConcurrent::run([isLocked, file] { return isLocked(file); });
        const bool locked = co_await looking;
        if (locked) {
            FileRouteOutcome outcome = co_await routeLocked(file, mail, now, announce);
            co_return outcome;
        }
    }

    QString text;
    if (kind == QLatin1String("csv")) {
        QFuture<QString> reading = QtConcurrent::run([file] { return csvText(file); });
        text = co_await reading;
    } else if (m_services.documentText) {
        auto reading = m_services.documentText(file);
        text = co_await std::move(reading);
    }
    if (text.trimmed().isEmpty()) {
        // A photo without words is no fault; a PDF or a table without text is.
        if (fromDownloads && (kind == QLatin1String("pdf") || kind == QLatin1String("csv"))) {
            QMutexLocker locker(&m_unreadLock);
            m_unread << QFileInfo(file).fileName() + QStringLiteral(" has no text Mivel could read");
            m_unreadFiles << file;
        }
        co_return FileOutcome::Nothing{};
    }
    if (!m_services.readFile)
        co_return FileOutcome::Nothing{};

    auto reading = m_services.readFile(file, text, mail, received, now);
    FileRouteOutcome outcome = co_await std::move(reading);
    if (announce && !std::holds_alternative<FileOutcome::Nothing>(outcome))
        this->announce(outcome, file, mail);
    co_return outcome;
}

QCoro::Task<FileRouteOutcome> FileRouter::routeLocked(QString file, std::optional<FileOrigin> mail, QDateTime now,
                                                      bool announce)
{
    LockedFiles *locked = m_services.locked;
    const QString from = FileRouterText::sourceKey(mail);
    // A password the user typed for this sender's domain opens later files from it.
    const std::optional<QString> password = co_await locked->rememberedPassword(from);
    std::optional<QString> copy;
    if (password)
        if (const std::expected<QString, PdfOpen> opened = co_await locked->unlockCopy(file, *password))
            copy = *opened;
    if (copy) {
        auto routing = route(*copy, mail, now, std::nullopt, announce);
        FileRouteOutcome outcome = co_await std::move(routing);
        co_return outcome;
    }
    LockedFileItem item;
    item.path = file;
    item.name = QFileInfo(file).fileName();
    item.from = from;
    item.added = this->now();
    locked->list(std::move(item));
    if (announce)
        tellUser(QStringLiteral("A file is locked"), FileRouterText::lockedBody(file, mail), file, mail);
    co_return FileOutcome::Locked{};
}

void FileRouter::announce(const FileRouteOutcome &outcome, const QString &file, const std::optional<FileOrigin> &mail)
{
    const std::optional<std::pair<QString, QString>> texts = FileRouterText::notice(outcome, file, mail);
    if (!texts)
        return;
    std::optional<NoticePrompt> prompt;
    if (const auto *lab = std::get_if<FileOutcome::LabNeedsYou>(&outcome))
        prompt = lab->prompt;
    // What "What Mivel did" undoes.
    QList<QUuid> undo;
    if (const auto *statement = std::get_if<FileOutcome::Statement>(&outcome); statement && statement->undo)
        undo << *statement->undo;
    tellUser(texts->first, texts->second, file, mail, prompt, undo, !std::holds_alternative<FileOutcome::Unsaved>(outcome));
}

std::optional<QString> FileRouter::unreadable(const QString &file)
{
    return whyUnreadable(file);
}

void FileRouter::tellUnreadable()
{
    QStringList unread, files;
    {
        QMutexLocker locker(&m_unreadLock);
        unread.swap(m_unread);
        files.swap(m_unreadFiles);
    }
    if (unread.isEmpty())
        return;
    const QString title = unread.size() == 1 ? QStringLiteral("A file Mivel couldn't read")
                                             : QStringLiteral("%1 files Mivel couldn't read").arg(unread.size());
    const QString body = unread.join(QStringLiteral("; ")) + QStringLiteral(". Nothing was done with %1.")
                                                                 .arg(unread.size() == 1 ? QStringLiteral("it")
                                                                                         : QStringLiteral("them"));
    QStringList keys;
    for (const QString &f : std::as_const(files))
        keys << noticeKey(QString(), f);
    const QString key = QStringLiteral("file.unreadable|")
                        + QString::fromLatin1(QCryptographicHash::hash(keys.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
    const QDateTime at = now();
    logRouting(m_services.log, title, body, QStringLiteral("Downloads"), false, at);
    if (m_services.tell)
        m_services.tell(FileNotice{key, title, body}, at);
}

QString FileRouter::noticeKey(const QString &title, const QString &file)
{
    constexpr qint64 kLargestHashed = 256LL * 1024 * 1024;
    QString digest;
    const QFileInfo info(file);
    QFile in(file);
    if (info.isFile() && info.size() <= kLargestHashed && in.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (hash.addData(&in) && in.error() == QFileDevice::NoError)
            digest = QString::fromLatin1(hash.result().toHex());
    }
    if (digest.isEmpty()) {
        const QByteArray seen = (info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|'
                                 + QString::number(info.lastModified().toMSecsSinceEpoch()))
                                    .toUtf8();
        digest = QString::fromLatin1(QCryptographicHash::hash(seen, QCryptographicHash::Sha256).toHex());
    }
    return QStringLiteral("file.") + title + u'|' + digest;
}

void FileRouter::tellUser(const QString &title, const QString &body, const QString &file, const std::optional<FileOrigin> &mail,
                          const std::optional<NoticePrompt> &prompt, const QList<QUuid> &undo, bool ok)
{
    const QDateTime at = now();
    logRouting(m_services.log, title, body, mail ? QStringLiteral("Mail") : QStringLiteral("Downloads"), ok, at, undo);
    if (m_services.tell)
        m_services.tell(FileNotice{noticeKey(title, file), title, body, prompt}, at);
}

void routeUnlockedCopies(LockedFiles &locked, FileRouter &router)
{
    FileRouter *to = &router;
    // The copy is first offered to the router the locked files had (the money area's: a
    // statement goes into the ledger on this computer, without asking the AI); what it doesn't
    // take is read and filed by the file router.
    LockedFiles::Router before = locked.router();
    locked.setRouter([to, before](QString copy, QString from) -> QCoro::Task<std::optional<QString>> {
        if (before) {
            auto taking = before(copy, from);
            const std::optional<QString> taken = co_await std::move(taking);
            if (taken)
                co_return taken;
        }
        QString name = QFileInfo(copy).fileName();
        if (name.endsWith(QLatin1String(".unlocked.pdf")))
            name = name.chopped(int(qstrlen(".unlocked.pdf"))) + QStringLiteral(".pdf");
        const std::optional<FileOrigin> mail = FileRouter::originOfKey(from, name);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto routing = to->route(copy, mail, now, std::nullopt, true);
        const FileRouteOutcome outcome = co_await std::move(routing);
        co_return FileRouter::outcomeName(outcome);
    });
}

} // namespace mivel
