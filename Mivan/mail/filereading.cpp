#include "mail/filereading.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutexLocker>

#include <exception>

namespace mivel {

namespace {

constexpr qint64 kDocumentGraceSeconds = 2'592'000; // 30 days

bool actedOn(const MailSense::Reading &reading)
{
    return reading.certainty != QStringLiteral("no") && reading.owner != QStringLiteral("other");
}

std::optional<FileRouteKind> routeKindOf(const QString &kind)
{
    static const QList<std::pair<QString, FileRouteKind>> kinds{
        {QStringLiteral("lab_report"), FileRouteKind::LabReport}, {QStringLiteral("statement"), FileRouteKind::Statement},
        {QStringLiteral("booking"), FileRouteKind::Booking},      {QStringLiteral("bill"), FileRouteKind::Bill},
        {QStringLiteral("receipt"), FileRouteKind::Receipt},      {QStringLiteral("document"), FileRouteKind::Document},
    };
    for (const auto &[name, routeKind] : kinds) {
        if (kind == name)
            return routeKind;
    }
    return std::nullopt;
}

bool storedSomething(const FileRouteOutcome &outcome)
{
    return !std::holds_alternative<FileOutcome::Nothing>(outcome)
           && !std::holds_alternative<FileOutcome::LabNeedsYou>(outcome)
           && !std::holds_alternative<FileOutcome::Locked>(outcome)
           && !std::holds_alternative<FileOutcome::Unsaved>(outcome);
}

} // namespace

const QStringList &documentKinds()
{
    static const QStringList kinds{
        QStringLiteral("passport"), QStringLiteral("idCard"),   QStringLiteral("drivingLicence"),
        QStringLiteral("residencePermit"), QStringLiteral("visa"), QStringLiteral("insurance"),
        QStringLiteral("warranty"), QStringLiteral("contract"), QStringLiteral("vehicle"),
        QStringLiteral("other"),
    };
    return kinds;
}

bool isPlainAbsolutePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2)
        return false;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// ---- the waiting list ---------------------------------------------------------------------

namespace json {

Result<QJsonValue> Codec<WaitingFile>::encode(const WaitingFile &file, const Options &)
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), file.path);
    object.insert(QStringLiteral("tries"), file.tries);
    return QJsonValue(object);
}

Result<WaitingFile> Codec<WaitingFile>::decode(const QJsonValue &value, const Options &options)
{
    if (value.isString())
        return WaitingFile{value.toString(), 0};
    if (!value.isObject())
        return std::unexpected(QStringLiteral("a waiting file is a path or an object"));
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(QStringLiteral("path"));
    if (!path.isString())
        return std::unexpected(QStringLiteral("\"path\" must be a string"));
    WaitingFile file{path.toString(), 0};
    const QJsonValue tries = object.value(QStringLiteral("tries"));
    if (!tries.isUndefined() && !tries.isNull()) {
        Result<int> count = Codec<int>::decode(tries, options);
        if (!count)
            return std::unexpected(count.error());
        file.tries = std::max(0, *count);
    }
    return file;
}

} // namespace json

WaitingFiles::WaitingFiles(std::optional<QString> file)
    : m_store(std::move(file), QList<WaitingFile>{})
{
}

WaitingFiles &WaitingFiles::shared()
{
    static WaitingFiles waiting(dataFolder() + QStringLiteral("/files-waiting.json"));
    return waiting;
}

std::optional<QString> WaitingFiles::file() const
{
    return m_store.file();
}

QList<WaitingFile> WaitingFiles::files() const
{
    return m_store.value();
}

bool WaitingFiles::add(const QString &path)
{
    if (!isPlainAbsolutePath(path)) {
        logLine(QStringLiteral("Files waiting for reading: refused a path that isn't a plain absolute path"));
        return false;
    }
    const bool added = m_store.modify([&](QList<WaitingFile> &files) {
        for (const WaitingFile &file : std::as_const(files)) {
            if (file.path == path)
                return false;
        }
        files.append(WaitingFile{path, 0});
        if (files.size() > kMostFiles)
            files.remove(0, files.size() - kMostFiles);
        return true;
    });
    if (added)
        (void)m_store.save();
    return true;
}

QList<WaitingFile> WaitingFiles::takeAll()
{
    const QList<WaitingFile> taken = m_store.modify([](QList<WaitingFile> &files) { return std::exchange(files, {}); });
    if (!taken.isEmpty())
        (void)m_store.save();
    return taken;
}

void WaitingFiles::setTries(const QString &path, int tries)
{
    const bool changed = m_store.modify([&](QList<WaitingFile> &files) {
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files[i].path != path)
                continue;
            if (tries >= kMostTries) {
                files.removeAt(i);
                logLine(QStringLiteral("Files waiting for reading: gave up a file after %1 tries").arg(tries));
            } else {
                files[i].tries = tries;
            }
            return true;
        }
        return false;
    });
    if (changed)
        (void)m_store.save();
}

bool WaitingFiles::remove(const QString &path)
{
    const bool changed = m_store.modify([&](QList<WaitingFile> &files) {
        return files.removeIf([&](const WaitingFile &f) { return f.path == path; }) > 0;
    });
    if (changed)
        (void)m_store.save();
    return changed;
}

// ---- reading a file as mail ---------------------------------------------------------------

MailItem fileMailItem(const QString &path, const QString &text, const std::optional<QString> &sender,
                      const std::optional<QDateTime> &received, const QDateTime &readAt)
{
    const QFileInfo info(path);
    QDateTime when;
    if (received && received->isValid())
        when = *received;
    else if (const QDateTime born = info.birthTime(); born.isValid())
        when = born.toUTC();
    else
        when = readAt;
    MailItem item;
    item.header.ref = MailHeader::Local{0, 0};
    item.header.messageID = QStringLiteral("file:") + path;
    item.header.subject = info.completeBaseName();
    item.header.sender = sender.value_or(QStringLiteral("a file on their computer"));
    item.header.received = when;
    item.subject = item.header.subject;
    item.body = text;
    return item;
}

FileReader::FileReader(ReadNow readNow, WaitingFiles &waiting, SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_readNow(std::move(readNow))
    , m_waiting(waiting)
    , m_settings(settings)
{
}

void FileReader::setRoute(FileRouteKind kind, std::shared_ptr<FileRoute> route)
{
    QMutexLocker locker(&m_lock);
    if (route)
        m_routes.insert(int(kind), std::move(route));
    else
        m_routes.remove(int(kind));
}

bool FileReader::hasRoute(FileRouteKind kind) const
{
    QMutexLocker locker(&m_lock);
    return m_routes.contains(int(kind));
}

std::shared_ptr<FileRoute> FileReader::route(FileRouteKind kind) const
{
    QMutexLocker locker(&m_lock);
    return m_routes.value(int(kind));
}

QCoro::Task<std::optional<FileRouteOutcome>> FileReader::routeReading(FileReading reading)
{
    const std::optional<FileRouteKind> kind = routeKindOf(reading.reading.kind);
    if (!kind)
        co_return std::nullopt;
    if (*kind == FileRouteKind::Bill && !m_settings.storedBool(QStringLiteral("life.bills"), true))
        co_return std::nullopt;
    if (*kind == FileRouteKind::Receipt && !m_settings.storedBool(QStringLiteral("life.receipts"), true))
        co_return std::nullopt;
    if (*kind == FileRouteKind::Document) {
        // A document is kept for its expiry: a known kind and a day not long gone.
        const std::optional<QString> &documentKind = reading.reading.documentKind;
        if (!documentKind || *documentKind == QLatin1String("other") || !documentKinds().contains(*documentKind))
            co_return std::nullopt;
        const std::optional<QDateTime> expires = parseDay(reading.reading.due);
        if (!expires || *expires <= reading.readAt.addSecs(-kDocumentGraceSeconds))
            co_return std::nullopt;
    }
    const std::shared_ptr<FileRoute> target = route(*kind);
    if (!target)
        co_return std::nullopt; // that feature hasn't landed
    reading.mail.sense = reading.reading;
    const QString file = reading.file;
    std::optional<FileRouteOutcome> outcome;
    try {
        auto routing = target->route(std::move(reading));
        outcome = co_await std::move(routing);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Reading a file: a route failed: %1").arg(QString::fromLocal8Bit(e.what())));
        outcome.reset();
    } catch (...) {
        logLine(QStringLiteral("Reading a file: a route failed"));
        outcome.reset();
    }
    if (outcome && storedSomething(*outcome))
        Q_EMIT featuresChanged();
    if (outcome && std::holds_alternative<FileOutcome::Unsaved>(*outcome)) {
        // What it read wasn't all kept: the file is read again later rather than forgotten.
        logLine(QStringLiteral("Reading a file: its reading wasn't saved: %1")
                    .arg(std::get<FileOutcome::Unsaved>(*outcome).error));
        m_waiting.add(file);
    }
    co_return outcome;
}

QCoro::Task<std::optional<FileRouteOutcome>> FileRoute::routeUnread(FileReading reading)
{
    (void)reading;
    co_return std::nullopt;
}

QCoro::Task<FileRouteOutcome> FileReader::readAsMail(QString path, QString text, std::optional<FileOrigin> origin,
                                                     std::optional<QDateTime> received, QDateTime readAt)
{
    const std::optional<QString> sender = origin ? std::optional<QString>(origin->sender) : std::nullopt;
    const MailItem item = fileMailItem(path, text, sender, received, readAt);
    // A route that reads the file on this computer alone goes first (a lab report whose results
    // read on their own, a statement the app's reader reads), in the order the kinds compare.
    if (!text.trimmed().isEmpty())
        for (const FileRouteKind kind : {FileRouteKind::LabReport, FileRouteKind::Statement, FileRouteKind::Booking,
                                         FileRouteKind::Bill, FileRouteKind::Receipt, FileRouteKind::Document}) {
            const std::shared_ptr<FileRoute> placing = route(kind);
            if (!placing)
                continue;
            FileReading unread{MailSense::Reading{}, path, text, item, origin.has_value(), readAt};
            std::optional<FileRouteOutcome> outcome;
            try {
                auto early = placing->routeUnread(std::move(unread));
                outcome = co_await std::move(early);
            } catch (...) {
                logLine(QStringLiteral("Reading a file: a route failed on the unread file"));
                outcome.reset();
            }
            if (outcome) {
                if (storedSomething(*outcome))
                    Q_EMIT featuresChanged();
                if (std::holds_alternative<FileOutcome::Unsaved>(*outcome))
                    m_waiting.add(path); // read again later: what it read wasn't all kept
                co_return *outcome;
            }
        }
    std::optional<QList<MailSense::Reading>> readings;
    if (m_readNow) {
        auto reading = m_readNow(item, readAt);
        readings = co_await std::move(reading);
    }
    if (!readings) {
        m_waiting.add(path);
        co_return FileOutcome::Nothing{};
    }
    for (const MailSense::Reading &reading : std::as_const(*readings)) {
        if (!actedOn(reading))
            continue;
        FileReading fileReading{reading, path, text, item, origin.has_value(), readAt};
        auto routing = routeReading(std::move(fileReading));
        const std::optional<FileRouteOutcome> outcome = co_await std::move(routing);
        if (outcome)
            co_return *outcome;
    }
    co_return FileOutcome::Nothing{};
}

QCoro::Task<void> FileReader::rereadWaitingFiles(WaitingFiles &waiting, RouteFile routeFile)
{
    if (!routeFile)
        co_return; // nobody to read them: they keep waiting
    const QList<WaitingFile> files = waiting.takeAll();
    for (const WaitingFile &file : files) {
        if (!isPlainAbsolutePath(file.path))
            continue;
        const QFileInfo info(file.path);
        if (!info.exists() || !info.isFile())
            continue; // deleted or moved meanwhile (or no longer a plain file)
        const QString path = file.path;
        auto routing = routeFile(path);
        co_await std::move(routing);
        // Back on the list: its reading failed again.
        const QList<WaitingFile> now = waiting.files();
        const bool back = std::any_of(now.cbegin(), now.cend(), [&](const WaitingFile &w) { return w.path == path; });
        if (back)
            waiting.setTries(path, file.tries + 1);
    }
}

} // namespace mivel
