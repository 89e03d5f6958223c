#include "agent/chat/chatlibrary.h"

#include "app/environment.h"
#include "app/graphemes.h"
#include "app/log.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace mivel {

namespace {

// "chat-library.json" -> "chat-library.unreadable-1700000000.json"; "-2", "-3"... after the
// seconds when a file of that name is there already.
std::optional<QString> moveAsideUnreadable(const QString &path)
{
    const QFileInfo info(path);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    const QString stem = info.dir().filePath(base + QStringLiteral(".unreadable-")
                                             + QString::number(QDateTime::currentSecsSinceEpoch()));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target =
            stem + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt)) + QStringLiteral(".json");
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::rename(path, target))
            return target;
        break;
    }
    return std::nullopt;
}

} // namespace

QString ChatLibraryFile::defaultPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("chat-library.json"));
}

ChatLibraryRead ChatLibraryFile::load(const QString &path)
{
    ChatLibraryRead read;
    QFile file(path);
    if (!file.exists()) {
        read.status = ChatLibraryRead::Status::Missing;
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        read.status = ChatLibraryRead::Status::Unreadable;
        read.error = QStringLiteral("Couldn't read %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return read;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    auto decoded = json::decode<ChatLibraryData>(bytes, json::Options{kDates});
    if (decoded) {
        read.data = std::move(*decoded);
        read.status = ChatLibraryRead::Status::Loaded;
        return read;
    }
    read.status = ChatLibraryRead::Status::Undecodable;
    read.error = QStringLiteral("%1 isn't a chat library (%2)").arg(QFileInfo(path).fileName(), decoded.error());
    read.setAside = moveAsideUnreadable(path);
    if (read.setAside)
        logLine(QStringLiteral("%1; kept it as %2").arg(read.error, QFileInfo(*read.setAside).fileName()));
    else
        logLine(QStringLiteral("%1, and it couldn't be set aside").arg(read.error));
    return read;
}

std::expected<QSet<QUuid>, QString> ChatLibraryFile::pinnedOrFiled(const QString &path)
{
    const ChatLibraryRead read = load(path);
    switch (read.status) {
    case ChatLibraryRead::Status::Unreadable:
    case ChatLibraryRead::Status::Undecodable:
        return std::unexpected(read.error);
    case ChatLibraryRead::Status::Missing:
    case ChatLibraryRead::Status::Loaded:
        break;
    }
    QSet<QUuid> kept(read.data.pinned.begin(), read.data.pinned.end());
    for (const auto &[chat, folder] : read.data.placement) {
        Q_UNUSED(folder);
        const QUuid id = QUuid::fromString(chat);
        if (!id.isNull())
            kept.insert(id);
    }
    return kept;
}

std::optional<QDateTime> ChatLibraryFile::setAsideAt(const QString &path)
{
    const QFileInfo info(path);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".json")))
        base.chop(5);
    static const QRegularExpression seconds(QStringLiteral("^\\.unreadable-(\\d{1,12})(?:-\\d+)?\\.json$"));
    std::optional<qint64> newest;
    const QStringList names = info.dir().entryList({base + QStringLiteral(".unreadable-*.json")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = seconds.match(name.mid(base.size()));
        if (!match.hasMatch())
            continue;
        const qint64 when = match.captured(1).toLongLong();
        if (!newest || when > *newest)
            newest = when;
    }
    if (!newest)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*newest, Qt::UTC);
}

std::expected<void, QString> ChatLibraryFile::save(const QString &path, const ChatLibraryData &data)
{
    auto bytes = json::encode(data, json::Options{kDates});
    if (!bytes)
        return std::unexpected(QStringLiteral("Couldn't save the chat library: %1").arg(bytes.error()));
    // Owner-only: folder names and titles say what the user talks about.
    return writeFileAtomically(path, *bytes, FileMode::OwnerOnly);
}

QString ChatLibraryFile::folderColor(qsizetype folderCount)
{
    static const char *const palette[] = {"#8B5CF6", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444", "#EC4899", "#64748B"};
    const qsizetype index = ((folderCount % 7) + 7) % 7;
    return QString::fromLatin1(palette[index]);
}

// ---- ChatLibrary ----

namespace {

const char *const kPalette[] = {"#8B5CF6", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444", "#EC4899", "#64748B"};
const char *const kColorNames[] = {"Violet", "Blue", "Green", "Amber", "Red", "Pink", "Grey"};

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start)
                lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    return lines;
}

// Spaces and tabs only; line breaks stay.
QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The position after the first `count` user-perceived characters; -1 when the text has no more.
qsizetype graphemeCut(const QString &text, qsizetype count, qsizetype *total = nullptr)
{
    GraphemeFinder finder(text);
    qsizetype seen = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++seen;
        if (seen == count)
            cut = finder.position();
    }
    if (total)
        *total = seen;
    return cut;
}

QString trimmedName(const QString &name)
{
    return name.trimmed();
}

// The canonical upper-case text of an id, as the library file keys chats.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

ChatLibrary::ChatLibrary(ChatArchive &archive, Services services, QObject *parent)
    : QObject(parent)
    , m_archive(archive)
    , m_services(std::move(services))
    , m_file(archive.libraryPath())
{
    sweepInterruptedSaves(m_file);
    m_data = ChatLibraryFile::load(m_file).data;
    m_chats = m_archive.loadAll();
    connect(&m_archive, &ChatArchive::didChange, this, &ChatLibrary::refresh);
}

void ChatLibrary::save()
{
    const auto saved = ChatLibraryFile::save(m_file, m_data);
    m_saveError = saved ? QString() : saved.error();
    if (!saved)
        logLine(saved.error());
    Q_EMIT changed();
}

void ChatLibrary::refresh()
{
    setChats(m_archive.loadAll());
}

void ChatLibrary::setChats(QList<SavedChat> chats)
{
    if (chats == m_chats)
        return;
    m_chats = std::move(chats);
    // Search texts of chats that are gone are dropped; changed chats are rebuilt on their date.
    QSet<QUuid> ids;
    for (const SavedChat &chat : std::as_const(m_chats))
        ids.insert(chat.id);
    for (auto it = m_search.begin(); it != m_search.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_search.erase(it);
    Q_EMIT changed();
}

ChatFolder ChatLibrary::createFolder(const QString &name)
{
    QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        trimmed = newFolderName();
    ChatFolder folder{QUuid::createUuid(), trimmed, ChatLibraryFile::folderColor(m_data.folders.size()),
                      QDateTime::currentDateTimeUtc()};
    m_data.folders.append(folder);
    save();
    return folder;
}

QString ChatLibrary::newFolderName() const
{
    QSet<QString> names;
    for (const ChatFolder &folder : m_data.folders)
        names.insert(folder.name);
    const QString base = QStringLiteral("New Folder");
    if (!names.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

void ChatLibrary::renameFolder(const QUuid &folder, const QString &name)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return;
    for (ChatFolder &f : m_data.folders) {
        if (f.id == folder) {
            f.name = trimmed;
            save();
            return;
        }
    }
}

void ChatLibrary::recolorFolder(const QUuid &folder, const QString &color)
{
    for (ChatFolder &f : m_data.folders) {
        if (f.id == folder) {
            f.color = color;
            save();
            return;
        }
    }
}

void ChatLibrary::deleteFolder(const QUuid &folder)
{
    m_data.folders.removeIf([&](const ChatFolder &f) { return f.id == folder; });
    std::erase_if(m_data.placement, [&](const auto &entry) { return entry.second == folder; });
    save();
}

std::optional<ChatFolder> ChatLibrary::folderOf(const QUuid &chat) const
{
    const auto it = m_data.placement.find(idText(chat));
    if (it == m_data.placement.end())
        return std::nullopt;
    for (const ChatFolder &folder : m_data.folders)
        if (folder.id == it->second)
            return folder;
    return std::nullopt;
}

void ChatLibrary::move(const QUuid &chat, const std::optional<ChatFolder> &folder)
{
    if (folder)
        m_data.placement[idText(chat)] = folder->id;
    else
        m_data.placement.erase(idText(chat));
    save();
}

bool ChatLibrary::isPinned(const QUuid &chat) const
{
    return m_data.pinned.contains(chat);
}

void ChatLibrary::togglePin(const QUuid &chat)
{
    if (m_data.pinned.contains(chat))
        m_data.pinned.removeAll(chat);
    else
        m_data.pinned.append(chat);
    save();
}

void ChatLibrary::rename(const QUuid &chat, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        m_data.titles.erase(idText(chat));
    else
        m_data.titles[idText(chat)] = trimmed;
    m_search.remove(chat);
    save();
}

std::expected<QUuid, QString> ChatLibrary::deleteChat(const QUuid &chat)
{
    const SavedChat *saved = this->chat(chat);
    const QString shown = saved ? title(*saved) : QStringLiteral("Chat");
    const QString entryTitle = QString::fromUtf8("Deleted chat \u201c%1\u201d").arg(shown);
    QUuid entry;
    if (m_services.moveToTrash) {
        const auto moved = m_services.moveToTrash(chat, entryTitle);
        if (!moved)
            return std::unexpected(moved.error());
        entry = *moved;
    } else {
        m_archive.remove(chat);
    }
    const QString key = idText(chat);
    Deleted taken;
    if (const auto it = m_data.placement.find(key); it != m_data.placement.end())
        taken.folder = it->second;
    taken.pinned = m_data.pinned.contains(chat);
    if (const auto it = m_data.titles.find(key); it != m_data.titles.end())
        taken.title = it->second;
    if (!entry.isNull()) {
        m_deleted.insert(entry, taken);
        m_deletedChat.insert(entry, chat);
    }
    m_data.placement.erase(key);
    m_data.pinned.removeAll(chat);
    m_data.titles.erase(key);
    m_search.remove(chat);
    save();
    refresh();
    return entry;
}

QCoro::Task<std::expected<int, QString>> ChatLibrary::undoDelete(QUuid entry)
{
    QPointer<ChatLibrary> self(this);
    if (!m_services.undo)
        co_return std::unexpected(QStringLiteral("Undo isn't available."));
    QCoro::Task<std::expected<int, QString>> undoing = m_services.undo(entry);
    std::expected<int, QString> result = co_await std::move(undoing);
    if (!self)
        co_return result;
    if (result && self->m_deleted.contains(entry)) {
        const Deleted taken = self->m_deleted.take(entry);
        const QUuid chat = self->m_deletedChat.take(entry);
        const QString key = idText(chat);
        if (taken.folder)
            self->m_data.placement[key] = *taken.folder;
        if (taken.pinned && !self->m_data.pinned.contains(chat))
            self->m_data.pinned.append(chat);
        if (taken.title)
            self->m_data.titles[key] = *taken.title;
        self->save();
    }
    // The Trash gave the file back without the archive hearing of it.
    self->refresh();
    co_return result;
}

void ChatLibrary::prepareSearch()
{
    if (m_preparing)
        return;
    m_preparing = true;
    m_prepared = 0;
    QPointer<ChatLibrary> self(this);
    // About 4 ms of work a batch; a change of the list starts over where it stands.
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, step] {
        if (!self)
            return;
        const qsizetype end = std::min(self->m_chats.size(), self->m_prepared + 40);
        for (; self->m_prepared < end; ++self->m_prepared)
            (void)self->searchText(self->m_chats.at(self->m_prepared));
        if (self->m_prepared >= self->m_chats.size()) {
            self->m_preparing = false;
            return;
        }
        QTimer::singleShot(0, self, *step);
    };
    QTimer::singleShot(0, this, *step);
}

const SavedChat *ChatLibrary::chat(const QUuid &id) const
{
    for (const SavedChat &chat : m_chats)
        if (chat.id == id)
            return &chat;
    return nullptr;
}

QString ChatLibrary::derivedTitle(const QString &stored)
{
    const QStringList lines = nonEmptyLines(stored);
    const QString line = lines.isEmpty() ? stored : lines.first();
    qsizetype total = 0;
    const qsizetype cut = graphemeCut(line, 78, &total);
    if (total <= 80)
        return line;
    return line.left(cut) + QString(QChar(0x2026));
}

ChatLibrary::Derived &ChatLibrary::derived(const SavedChat &chat) const
{
    auto it = m_search.find(chat.id);
    if (it == m_search.end() || it->updated != chat.updated || it->storedTitle != chat.title)
        it = m_search.insert(chat.id, Derived{chat.updated, chat.title, derivedTitle(chat.title), {}, {}, false});
    return *it;
}

QString ChatLibrary::title(const SavedChat &chat) const
{
    const auto it = m_data.titles.find(idText(chat.id));
    if (it != m_data.titles.end())
        return it->second;
    return derived(chat).title;
}

QString ChatLibrary::preview(const QString &message)
{
    static const QRegularExpression marker(QStringLiteral("^(#+\\s|>\\s?|[-*\u2022]\\s\\[[ xX]\\]\\s|[-*\u2022]\\s|\\d+[.)]\\s)"));
    static const QRegularExpression emphasis(QStringLiteral("\\*\\*|__|`|~~"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    QString line;
    for (const QString &raw : nonEmptyLines(message)) {
        const QString trimmed = trimSpaces(raw);
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("```"))) {
            line = trimmed;
            break;
        }
    }
    if (line.isEmpty())
        return {};
    line.remove(marker);
    line.remove(emphasis);
    line.replace(link, QStringLiteral("\\1"));
    return trimSpaces(line);
}

QString ChatLibrary::fold(const QString &text)
{
    // ASCII is lower-cased as it goes; every run of other characters is decomposed, loses its
    // marks and is case-folded.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && text.at(i).unicode() >= 0x80)
            ++i;
        const QString decomposed = text.mid(start, i - start).normalized(QString::NormalizationForm_KD);
        QString kept;
        kept.reserve(decomposed.size());
        for (const QChar d : decomposed) {
            const QChar::Category cat = d.category();
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Mark_SpacingCombining)
                continue;
            kept.append(d);
        }
        out.append(kept.toCaseFolded());
    }
    return out;
}

const QString &ChatLibrary::searchText(const SavedChat &chat) const
{
    const QString shown = title(chat);
    Derived &d = derived(chat);
    if (d.searchable && d.customTitle == shown)
        return d.folded;
    QString text = shown + QLatin1Char('\n');
    for (const SavedChat::SavedTurn &turn : chat.turns) {
        text += turn.prompt + QLatin1Char('\n');
        for (const SavedChat::SavedItem &item : turn.items) {
            if (const auto *t = std::get_if<SavedChat::SavedItem::Text>(&item.value))
                text += t->text + QLatin1Char('\n');
            else if (const auto *e = std::get_if<SavedChat::SavedItem::Error>(&item.value))
                text += e->message + QLatin1Char('\n');
            else if (const auto *n = std::get_if<SavedChat::SavedItem::Note>(&item.value))
                text += n->title + QLatin1Char(' ') + n->detail + QLatin1Char('\n');
        }
    }
    d.folded = fold(text);
    d.customTitle = shown;
    d.searchable = true;
    return d.folded;
}

namespace {

QStringList foldedParts(const QString &query)
{
    QStringList parts = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = ChatLibrary::fold(part);
    return parts;
}

} // namespace

bool ChatLibrary::matchesFolded(const SavedChat &chat, const QStringList &parts) const
{
    if (parts.isEmpty())
        return true;
    const QString &text = searchText(chat);
    for (const QString &part : parts)
        if (!text.contains(part))
            return false;
    return true;
}

bool ChatLibrary::matches(const SavedChat &chat, const QString &query) const
{
    return matchesFolded(chat, foldedParts(query));
}

namespace {

const QStringList &groupLabels()
{
    static const QStringList labels = {QStringLiteral("Today"), QStringLiteral("Yesterday"),
                                       QStringLiteral("Previous 7 Days"), QStringLiteral("Previous 30 Days"),
                                       QStringLiteral("Older")};
    return labels;
}

// The index of the date group of `updated`, given today's midnight in seconds since 1970.
int groupIndex(qint64 updated, qint64 midnight)
{
    if (updated >= midnight)
        return 0;
    if (updated >= midnight - 86400)
        return 1;
    if (updated >= midnight - 604800)
        return 2;
    if (updated >= midnight - 2592000)
        return 3;
    return 4;
}

} // namespace

QString ChatLibrary::dateGroup(const QDateTime &updated, const QDateTime &now)
{
    const qint64 midnight = now.toLocalTime().date().startOfDay().toSecsSinceEpoch();
    return groupLabels().at(groupIndex(updated.toSecsSinceEpoch(), midnight));
}

ChatLibrary::Sections ChatLibrary::sections(const QString &query, const QDateTime &now) const
{
    const QStringList parts = foldedParts(query);
    struct Entry {
        const SavedChat *chat;
        qint64 updated;
    };
    QList<Entry> sorted;
    sorted.reserve(m_chats.size());
    for (const SavedChat &chat : m_chats)
        if (matchesFolded(chat, parts))
            sorted << Entry{&chat, chat.updated.toMSecsSinceEpoch()};
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.updated > b.updated; });
    const QSet<QUuid> pinned(m_data.pinned.begin(), m_data.pinned.end());
    QHash<QString, QUuid> placement;
    placement.reserve(qsizetype(m_data.placement.size()));
    for (const auto &[chat, folder] : m_data.placement)
        placement.insert(chat, folder);
    QHash<QUuid, qsizetype> folderIndex;
    for (qsizetype i = 0; i < m_data.folders.size(); ++i)
        folderIndex.insert(m_data.folders.at(i).id, i);
    const qint64 midnight = now.toLocalTime().date().startOfDay().toSecsSinceEpoch();

    Sections s;
    QList<QList<SavedChat>> byFolder(m_data.folders.size());
    QList<QList<SavedChat>> grouped(groupLabels().size());
    for (const Entry &entry : std::as_const(sorted)) {
        const SavedChat &chat = *entry.chat;
        if (pinned.contains(chat.id)) {
            s.pinned << chat;
            continue;
        }
        const auto placed = placement.constFind(idText(chat.id));
        if (placed != placement.cend()) {
            const auto folder = folderIndex.constFind(*placed);
            if (folder != folderIndex.cend()) {
                byFolder[*folder] << chat;
                continue;
            }
        }
        grouped[groupIndex(entry.updated / 1000, midnight)] << chat;
    }
    for (qsizetype i = 0; i < m_data.folders.size(); ++i) {
        if (!query.isEmpty() && byFolder.at(i).isEmpty())
            continue;
        s.folders.append({m_data.folders.at(i), byFolder.at(i)});
    }
    for (qsizetype i = 0; i < groupLabels().size(); ++i)
        if (!grouped.at(i).isEmpty())
            s.groups.append({groupLabels().at(i), grouped.at(i)});
    return s;
}

QString ChatLibrary::folderColorName(const QString &color)
{
    for (int i = 0; i < 7; ++i)
        if (color == QLatin1String(kPalette[i]))
            return QString::fromLatin1(kColorNames[i]);
    return color;
}

QStringList ChatLibrary::palette()
{
    QStringList list;
    for (const char *color : kPalette)
        list << QString::fromLatin1(color);
    return list;
}

} // namespace mivel
