#include "agent/chat/savedchat.h"

#include "agent/chat/chatlibrary.h"
#include "app/environment.h"
#include "app/graphemes.h"
#include "app/log.h"
#include "app/privatestore.h"
#include "app/undojournal.h"
#include "platform/trash.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentMap>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace mivel {

namespace {

constexpr json::Options kChatDates{json::DateForm::SecondsSince1970};

const QLatin1String kText("text");
const QLatin1String kError("error");
const QLatin1String kNote("note");
const QLatin1String kPayload("_0");

// The single-value case form: {"_0": text}.
json::Result<QString> caseText(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonValue text = value.toObject().value(kPayload);
    if (!text.isString())
        return std::unexpected(QStringLiteral("\"_0\": expected a text"));
    return text.toString();
}

} // namespace

} // namespace mivel

namespace mivel::json {

Result<QJsonValue> Codec<SavedChat::SavedItem>::encode(const SavedChat::SavedItem &item, const Options &o)
{
    using Item = SavedChat::SavedItem;
    QJsonObject object;
    if (const auto *text = std::get_if<Item::Text>(&item.value)) {
        object.insert(kText, QJsonObject{{kPayload, text->text}});
    } else if (const auto *error = std::get_if<Item::Error>(&item.value)) {
        object.insert(kError, QJsonObject{{kPayload, error->message}});
    } else {
        auto note = Codec<Item::Note>::encode(std::get<Item::Note>(item.value), o);
        if (!note)
            return std::unexpected(note.error());
        object.insert(kNote, *note);
    }
    return QJsonValue(object);
}

Result<SavedChat::SavedItem> Codec<SavedChat::SavedItem>::decode(const QJsonValue &value, const Options &o)
{
    using Item = SavedChat::SavedItem;
    if (!value.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    // Exactly one case key; other keys beside it are ignored.
    const int cases = int(object.contains(kText)) + int(object.contains(kError)) + int(object.contains(kNote));
    if (cases != 1)
        return std::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    if (object.contains(kText)) {
        auto text = caseText(object.value(kText));
        if (!text)
            return std::unexpected(keyError("text", text.error()));
        return Item{Item::Text{*text}};
    }
    if (object.contains(kError)) {
        auto message = caseText(object.value(kError));
        if (!message)
            return std::unexpected(keyError("error", message.error()));
        return Item{Item::Error{*message}};
    }
    auto note = Codec<Item::Note>::decode(object.value(kNote), o);
    if (!note)
        return std::unexpected(keyError("note", note.error()));
    return Item{std::move(*note)};
}

} // namespace mivel::json

namespace mivel {

std::expected<QByteArray, QString> SavedChat::encode(const SavedChat &chat)
{
    return json::encode(chat, kChatDates);
}

std::expected<SavedChat, QString> SavedChat::decode(const QByteArray &bytes)
{
    return json::decode<SavedChat>(bytes, kChatDates);
}

bool SavedChat::isLightning(const QString &title)
{
    static const QString bolt = QString(QChar(0x26A1));
    if (!title.startsWith(bolt))
        return false;
    GraphemeFinder clusters(title);
    const qsizetype end = clusters.toNextBoundary();
    if (end <= 0)
        return false;
    // Canonically equivalent spellings of the first character count alike.
    return title.left(end).normalized(QString::NormalizationForm_C) == bolt;
}

QList<QUuid> SavedChat::beyondLimits(const QList<SavedChat> &chats, qsizetype ordinaryLimit,
                                     qsizetype lightningLimit)
{
    QList<QUuid> lightning;
    QList<QUuid> ordinary;
    qsizetype lightningSeen = 0;
    qsizetype ordinarySeen = 0;
    for (const SavedChat &chat : chats) {
        if (isLightning(chat.title)) {
            if (++lightningSeen > lightningLimit)
                lightning << chat.id;
        } else if (++ordinarySeen > ordinaryLimit) {
            ordinary << chat.id;
        }
    }
    return lightning + ordinary;
}

ChatArchive::ChatArchive(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
{
    sweepInterruptedSavesIn(QDir(m_dataFolder).filePath(QStringLiteral("chats")), QStringLiteral(".json"));
}

QString ChatArchive::folder() const
{
    const QString path = QDir(m_dataFolder).filePath(QStringLiteral("chats"));
    if (!QFileInfo(path).isDir() && !ensurePrivateFolder(path))
        logLine(QStringLiteral("Couldn't make the chats folder %1").arg(path));
    return path;
}

QString ChatArchive::libraryPath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("chat-library.json"));
}

QString ChatArchive::fileFor(const QUuid &id) const
{
    return QDir(folder()).filePath(id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
}

std::optional<ChatArchive::FileStamp> ChatArchive::stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{quint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
}

std::expected<void, QString> ChatArchive::save(const SavedChat &chat)
{
    if (chat.turns.isEmpty())
        return {};
    const QString path = fileFor(chat.id);
    auto bytes = SavedChat::encode(chat);
    if (!bytes)
        return std::unexpected(QStringLiteral("Couldn't save the chat: %1").arg(bytes.error()));
    // Owner-only: a chat holds whatever the user asked and was told.
    if (auto written = writeFileAtomically(path, *bytes, FileMode::OwnerOnly); !written)
        return std::unexpected(written.error());
    // What was just written needs no reading back.
    if (const std::optional<FileStamp> stamp = stampOf(path))
        m_cache.insert(QFileInfo(path).fileName(), Cached{*stamp, chat});

    if (auto pruned = prune(); !pruned)
        logLine(QStringLiteral("Kept every saved chat this time: %1").arg(pruned.error()));
    Q_EMIT didChange();
    return {};
}

QList<SavedChat> ChatArchive::loadAll()
{
    const QDir dir(folder());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    struct Listed {
        QString name;
        FileStamp stamp;
        bool stale = false;
    };
    QList<Listed> files;
    files.reserve(names.size());
    QSet<QString> listed;
    for (const QString &name : names) {
        // The extension is exactly "json" (".json.bak", ".JSON" and a bare ".json" are not).
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || QStringView(name).mid(dot + 1) != QLatin1String("json"))
            continue;
        listed.insert(name);
        const std::optional<FileStamp> stamp = stampOf(dir.filePath(name));
        if (!stamp)
            continue;
        const auto cached = m_cache.constFind(name);
        files << Listed{name, *stamp, cached == m_cache.cend() || !(cached->stamp == *stamp)};
    }
    // New and changed files are read and decoded on the pool's threads (a cold archive holds
    // hundreds), then kept by their stamp here.
    QList<qsizetype> stale;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files.at(i).stale)
            stale << i;
    auto read = [&dir, &files](qsizetype i) -> std::optional<SavedChat> {
        QFile file(dir.filePath(files.at(i).name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        auto decoded = SavedChat::decode(file.readAll());
        return decoded ? std::optional<SavedChat>(std::move(*decoded)) : std::nullopt;
    };
    const QList<std::optional<SavedChat>> decoded =
        stale.size() > 8 ? QtConcurrent::blockingMapped<QList<std::optional<SavedChat>>>(stale, read) : [&] {
            QList<std::optional<SavedChat>> one;
            for (const qsizetype i : std::as_const(stale))
                one << read(i);
            return one;
        }();
    for (qsizetype k = 0; k < stale.size(); ++k)
        m_cache.insert(files.at(stale.at(k)).name, Cached{files.at(stale.at(k)).stamp, decoded.at(k)});
    QList<SavedChat> chats;
    chats.reserve(files.size());
    for (const Listed &file : std::as_const(files)) {
        const auto cached = m_cache.constFind(file.name);
        if (cached != m_cache.cend() && cached->chat)
            chats.append(*cached->chat);
    }
    // Files that went away leave the cache with them.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_cache.erase(it);
    }
    std::stable_sort(chats.begin(), chats.end(),
                     [](const SavedChat &a, const SavedChat &b) { return a.updated > b.updated; });
    return chats;
}

void ChatArchive::remove(const QUuid &id)
{
    (void)loadAll(); // brings the cache up to date, so files named otherwise are found
    removeListed(id);
}

std::expected<QUuid, QString> ChatArchive::moveToTrash(const QUuid &id, const QString &title, Trash &trash,
                                                       UndoJournal &journal)
{
    (void)loadAll(); // brings the cache up to date, so files named otherwise are found
    const QDir dir(folder());
    QStringList paths;
    if (const QString own = fileFor(id); QFileInfo::exists(own))
        paths << own;
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        if (it->chat && it->chat->id == id && !paths.contains(dir.filePath(it.key())))
            paths << dir.filePath(it.key());
    if (paths.isEmpty())
        return std::unexpected(QStringLiteral("That chat is already gone."));
    QList<UndoJournal::Move> moves;
    QString failure;
    for (const QString &path : std::as_const(paths)) {
        const std::expected<QString, QString> moved = trash.moveToTrash(path);
        if (!moved) {
            failure = moved.error();
            continue;
        }
        moves << UndoJournal::Move{path, *moved, std::nullopt};
        m_cache.remove(QFileInfo(path).fileName());
    }
    if (moves.isEmpty())
        return std::unexpected(QStringLiteral("Couldn't delete the chat: %1").arg(failure));
    const QUuid entry = journal.recordMoves(title, moves);
    Q_EMIT didChange();
    return entry;
}

void ChatArchive::removeListed(const QUuid &id)
{
    const QString path = fileFor(id);
    QFile::remove(path);
    m_cache.remove(QFileInfo(path).fileName());
    // A file whose name differs from the id inside it lists under that id, so deleting the id
    // removes it too; otherwise the chat would come back after every delete.
    const QDir dir(folder());
    QStringList others;
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        if (it->chat && it->chat->id == id)
            others << it.key();
    for (const QString &name : others) {
        QFile::remove(dir.filePath(name));
        m_cache.remove(name);
    }
    Q_EMIT didChange();
}

std::expected<QList<QUuid>, QString> ChatArchive::prune()
{
    auto kept = ChatLibraryFile::pinnedOrFiled(libraryPath());
    if (!kept)
        return std::unexpected(kept.error());
    // Chats saved by the time a damaged library was set aside may have been pinned or filed in it.
    const std::optional<QDateTime> setAside = ChatLibraryFile::setAsideAt(libraryPath());
    const std::optional<QDateTime> keptUntil = setAside ? std::optional(setAside->addSecs(1)) : std::nullopt;
    QList<SavedChat> chats = loadAll();
    chats.removeIf([&](const SavedChat &chat) {
        return kept->contains(chat.id) || (keptUntil && !(chat.updated >= *keptUntil));
    });
    const QList<QUuid> beyond = SavedChat::beyondLimits(chats, kOrdinaryLimit, kLightningLimit);
    for (const QUuid &id : beyond)
        removeListed(id); // just listed: the cache is current
    return beyond;
}

} // namespace mivel
