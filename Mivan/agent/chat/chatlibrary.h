#pragma once

// "chat-library.json": the user's chat folders, which chat sits in which folder, pinned chats and
// custom titles. One JSON object with all four keys; folder dates are counted from 2001 (not
// 1970 like the chat files), so files written by earlier versions keep reading.
//
//   ChatLibraryData data = ChatLibraryFile::load(path).data;
//   data.pinned.append(chatID);
//   ChatLibraryFile::save(path, data);

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <expected>
#include <map>
#include <optional>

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

    // Writes the whole library atomically, compact, owner-only, dates counted from 2001.
    static std::expected<void, QString> save(const QString &path, const ChatLibraryData &data);

    // The colour a new folder takes when `folderCount` folders exist: the seven-colour palette
    // "#8B5CF6", "#0EA5E9", "#10B981", "#F59E0B", "#EF4444", "#EC4899", "#64748B" in turn.
    [[nodiscard]] static QString folderColor(qsizetype folderCount);

    static constexpr json::DateForm kDates = json::DateForm::SecondsSince2001;
};

} // namespace mivel
