#pragma once

// "chat-library.json": the user's chat folders, which chat sits in which folder, pinned chats and
// custom titles. One JSON object with all four keys; folder dates are counted from 2001 (not
// 1970 like the chat files), so files written by earlier versions keep reading.
//
//   ChatLibraryData data = ChatLibraryFile::load(path).data;
//   data.pinned.append(chatID);
//   ChatLibraryFile::save(path, data);

#include "agent/chat/savedchat.h"
#include "app/jsoncodec.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace mivel {

struct ChatFolder {
    QUuid id;
    QString name;
    QString color; // "#8B5CF6"
    QDateTime created;

    bool operator==(const ChatFolder &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &ChatFolder::id), json::field("name", &ChatFolder::name),
                          json::field("color", &ChatFolder::color), json::field("created", &ChatFolder::created)};
    }
};

struct ChatLibraryData {
    QList<ChatFolder> folders;                // in the user's order
    std::map<QString, QUuid> placement;       // chat id text (upper case) -> folder id
    QList<QUuid> pinned;                      // a set; order carries no meaning
    std::map<QString, QString> titles;        // chat id text (upper case) -> the user's title

    bool operator==(const ChatLibraryData &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("folders", &ChatLibraryData::folders),
                          json::field("placement", &ChatLibraryData::placement),
                          json::field("pinned", &ChatLibraryData::pinned),
                          json::field("titles", &ChatLibraryData::titles)};
    }
};

// What reading the library file found.
struct ChatLibraryRead {
    enum class Status {
        Loaded,
        Missing,    // no file yet: empty data
        Unreadable, // could not be opened: empty data, the file stays
        Undecodable // not a library: moved aside (see setAside), empty data
    };
    ChatLibraryData data;
    Status status = Status::Missing;
    std::optional<QString> setAside; // where an undecodable file went, when the move worked
    QString error;                   // why it could not be used
};

class ChatLibraryFile
{
public:
    // "chat-library.json" in the data folder.
    [[nodiscard]] static QString defaultPath();

    // Reads the file. An undecodable one is moved aside in its folder to
    // "chat-library.unreadable-<seconds since 1970>.json" (never over another file).
    [[nodiscard]] static ChatLibraryRead load(const QString &path);

    // The chats that pruning must keep: pinned ones and those placed in a folder (placement keys
    // that are not ids are skipped). Empty when there is no file. An error when the file exists
    // but can't be used: then nobody can tell which chats the user kept, and nothing may be pruned.
    [[nodiscard]] static std::expected<QSet<QUuid>, QString> pinnedOrFiled(const QString &path);

    // When the newest copy of an undecodable library was set aside beside `path` (from its name),
    // or nothing when none is there. The pins and folders of every chat that existed by then were
    // lost with it: pruning keeps those chats.
    [[nodiscard]] static std::optional<QDateTime> setAsideAt(const QString &path);

    // Writes the whole library atomically, compact, owner-only, dates counted from 2001.
    static std::expected<void, QString> save(const QString &path, const ChatLibraryData &data);

    // The colour a new folder takes when `folderCount` folders exist: the seven-colour palette
    // "#8B5CF6", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444", "#EC4899", "#64748B" in turn.
    [[nodiscard]] static QString folderColor(qsizetype folderCount);

    static constexpr json::DateForm kDates = json::DateForm::SecondsSince2001;
};

// The saved chats of the archive as the chats window shows them: the library file's folders,
// pins and custom titles over the archive's chats, grouped into the sidebar's sections and
// searched. One library per archive (the root's one, which the panel's history also lists): it
// reloads its chats whenever the archive announces a change, and writes the library file after
// every change it makes. Main thread only.
//
//   ChatLibrary library(archive, {.moveToTrash = …, .undo = …});
//   library.togglePin(chat.id);
//   const ChatLibrary::Sections s = library.sections(query, QDateTime::currentDateTime());
class ChatLibrary : public QObject
{
    Q_OBJECT

public:
    struct Sections {
        QList<SavedChat> pinned;                                    // newest first
        QList<std::pair<ChatFolder, QList<SavedChat>>> folders;     // in the folders' order
        QList<std::pair<QString, QList<SavedChat>>> groups;         // "Today" … "Older", non-empty only
    };

    struct Services {
        // Moves the chat's file to the Trash with one undo entry titled `title`; the entry's id,
        // or why nothing was moved. Empty: a delete removes the file for good.
        std::function<std::expected<QUuid, QString>(const QUuid &id, const QString &title)> moveToTrash;
        // Puts an undo entry back: the number of things put back, or why not.
        std::function<QCoro::Task<std::expected<int, QString>>(QUuid entry)> undo;
    };

    // The library file is the archive's (`ChatArchive::libraryPath`); the archive must outlive
    // the library.
    explicit ChatLibrary(ChatArchive &archive, Services services = {}, QObject *parent = nullptr);

    [[nodiscard]] const ChatLibraryData &data() const { return m_data; }
    [[nodiscard]] const QList<SavedChat> &chats() const { return m_chats; }
    [[nodiscard]] const QString &file() const { return m_file; }
    [[nodiscard]] ChatArchive &archive() const { return m_archive; }
    // Why the last write of the library file failed; empty after a write that worked.
    [[nodiscard]] const QString &saveError() const { return m_saveError; }

    // Reads the archive again.
    void refresh();

    ChatFolder createFolder(const QString &name);
    [[nodiscard]] QString newFolderName() const;
    void renameFolder(const QUuid &folder, const QString &name);
    void recolorFolder(const QUuid &folder, const QString &color);
    void deleteFolder(const QUuid &folder);
    [[nodiscard]] std::optional<ChatFolder> folderOf(const QUuid &chat) const;
    void move(const QUuid &chat, const std::optional<ChatFolder> &folder);
    void togglePin(const QUuid &chat);
    [[nodiscard]] bool isPinned(const QUuid &chat) const;
    void rename(const QUuid &chat, const QString &title);

    // Deletes a chat: its file goes to the Trash (one undo entry) and its pin, folder and
    // custom title are dropped; `undoDelete` puts all of it back. The undo entry's id, or why
    // the chat couldn't be deleted (then nothing changed).
    std::expected<QUuid, QString> deleteChat(const QUuid &chat);
    // Undoes the newest delete of this library: the file comes back with its pin, folder and
    // title. The number of things put back, or why not.
    QCoro::Task<std::expected<int, QString>> undoDelete(QUuid entry);

    // Builds the search text of every chat in small batches while the event loop is idle, so
    // that the first keystroke of a search finds them made.
    void prepareSearch();

    [[nodiscard]] const SavedChat *chat(const QUuid &id) const;
    [[nodiscard]] Sections sections(const QString &query, const QDateTime &now) const;
    [[nodiscard]] QString title(const SavedChat &chat) const;
    [[nodiscard]] bool matches(const SavedChat &chat, const QString &query) const;

    // The title derived from a stored one: its first non-empty line, cut to 78 characters and
    // "…" when longer than 80.
    [[nodiscard]] static QString derivedTitle(const QString &stored);
    // One line of a message for a chat row: the first line that isn't a code fence, without a
    // leading list, heading or quote marker, emphasis marks and link targets.
    [[nodiscard]] static QString preview(const QString &message);
    // Case and diacritics folded ("Café" → "cafe").
    [[nodiscard]] static QString fold(const QString &text);
    // The date group of `updated` seen at `now`: "Today", "Yesterday", "Previous 7 Days",
    // "Previous 30 Days" or "Older" (counted back in whole days of seconds from today's midnight).
    [[nodiscard]] static QString dateGroup(const QDateTime &updated, const QDateTime &now);
    // The colour names of the folder menu ("Violet" for "#8B5CF6"); other texts unchanged.
    [[nodiscard]] static QString folderColorName(const QString &color);
    [[nodiscard]] static QStringList palette();

Q_SIGNALS:
    // `data` or `chats` changed.
    void changed();

private:
    struct Deleted {
        std::optional<QUuid> folder;
        bool pinned = false;
        std::optional<QString> title;
    };
    // What is derived from one chat's content, kept until the chat is saved again.
    struct Derived {
        QDateTime updated;
        QString storedTitle;
        QString title;      // derivedTitle(storedTitle)
        QString customTitle; // the custom title the search text was built with
        QString folded;     // the search text, folded; built on the first search
        bool searchable = false;
    };

    void save();
    void setChats(QList<SavedChat> chats);
    Derived &derived(const SavedChat &chat) const;
    const QString &searchText(const SavedChat &chat) const;
    // Every part (already folded) occurs in the chat's search text.
    bool matchesFolded(const SavedChat &chat, const QStringList &parts) const;

    ChatArchive &m_archive;
    Services m_services;
    QString m_file;
    ChatLibraryData m_data;
    QList<SavedChat> m_chats;
    QString m_saveError;
    QHash<QUuid, Deleted> m_deleted; // by undo entry: what a delete took from the library
    QHash<QUuid, QUuid> m_deletedChat; // undo entry -> chat id
    mutable QHash<QUuid, Derived> m_search;
    qsizetype m_prepared = 0; // chats whose search text the idle batches made
    bool m_preparing = false;
};

} // namespace mivel
