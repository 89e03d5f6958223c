#pragma once

// Saved chats: one JSON file per chat in the "chats" folder of the data folder, named after the
// chat's id ("<UPPER-CASE-ID>.json"), so conversations can be listed, searched, reopened and
// continued. Every save prunes the folder to the newest 300 ordinary and 50 automation ("⚡")
// chats, never touching pinned or filed ones, and announces the change with
// ChatArchive::didChange.
//
//   ChatArchive archive(dataFolder());                       // the root's one
//   if (auto saved = archive.save(chat->savedChat()); !saved) logLine(saved.error());
//   for (const SavedChat &chat : archive.loadAll()) ...      // newest first
//   QObject::connect(&archive, &ChatArchive::didChange, ...);
//
// Dates in chat files are seconds since 1970 (the library file counts from 2001). An item is an
// object with exactly one of "text" ({"_0": text}), "error" ({"_0": message}) and "note"
// ({"symbol", "title", "detail"}); readers ignore unknown keys and key order.

#include "agent/chat/chatstore.h"
#include "app/jsoncodec.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>
#include <variant>

namespace mivel {

class Trash;
class UndoJournal;

struct SavedChat {
    struct SavedItem {
        struct Text {
            QString text;
            bool operator==(const Text &) const = default;
        };
        struct Error {
            QString message;
            bool operator==(const Error &) const = default;
        };
        // A result card frozen into words.
        struct Note {
            QString symbol; // a symbol name ("checkmark.circle")
            QString title;
            QString detail;
            bool operator==(const Note &) const = default;
            static auto jsonFields()
            {
                return std::tuple{json::field("symbol", &Note::symbol), json::field("title", &Note::title),
                                  json::field("detail", &Note::detail)};
            }
        };
        std::variant<Text, Error, Note> value;
        bool operator==(const SavedItem &) const = default;
    };

    struct SavedTurn {
        QString prompt;
        QList<SavedItem> items;
        std::optional<QString> model;
        bool operator==(const SavedTurn &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("prompt", &SavedTurn::prompt), json::field("items", &SavedTurn::items),
                              json::field("model", &SavedTurn::model)};
        }
    };

    QUuid id;
    QString title;
    QDateTime created;
    QDateTime updated;
    std::optional<QString> session; // the engine's session that the next turn continues
    QList<SavedTurn> turns;
    std::optional<QString> engine; // the id of the engine that owns `session`

    bool operator==(const SavedChat &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &SavedChat::id),           json::field("title", &SavedChat::title),
                          json::field("created", &SavedChat::created), json::field("updated", &SavedChat::updated),
                          json::field("session", &SavedChat::session), json::field("turns", &SavedChat::turns),
                          json::field("engine", &SavedChat::engine)};
    }

    // The chat's file text: compact JSON, dates as seconds since 1970.
    [[nodiscard]] static std::expected<QByteArray, QString> encode(const SavedChat &chat);
    [[nodiscard]] static std::expected<SavedChat, QString> decode(const QByteArray &bytes);

    // A title that begins with ⚡ as a character of its own (not joined to a variation selector
    // or combining mark): a chat an automation started.
    [[nodiscard]] static bool isLightning(const QString &title);

    // The ids pruning removes from `chats` (newest first): the lightning chats after the first
    // `lightningLimit`, then the ordinary ones after the first `ordinaryLimit`.
    [[nodiscard]] static QList<QUuid> beyondLimits(const QList<SavedChat> &chats, qsizetype ordinaryLimit,
                                                   qsizetype lightningLimit);
};

// The saved chats of one data folder, and the notice that they changed. The composition root
// makes the app's one archive, on the data folder, and hands it down. Lives on the main thread;
// every call runs there, synchronously.
class ChatArchive : public QObject, public ChatStore
{
    Q_OBJECT

public:
    static constexpr qsizetype kOrdinaryLimit = 300;
    static constexpr qsizetype kLightningLimit = 50;

    // The chats folder is `<dataFolder>/chats`, the library `<dataFolder>/chat-library.json`.
    explicit ChatArchive(QString dataFolder, QObject *parent = nullptr);


    // The chats folder, created (owner-only) when missing; returned even when that fails.
    [[nodiscard]] QString folder() const;
    [[nodiscard]] QString libraryPath() const;
    // "<folder>/<UPPER-CASE-ID>.json"
    [[nodiscard]] QString fileFor(const QUuid &id) const;

    // Writes the chat's file (atomically, owner-only), prunes, and emits didChange. A chat
    // without turns is not written and nothing happens. A failed encode or write is returned and
    // nothing is pruned or announced.
    std::expected<void, QString> save(const SavedChat &chat) override;

    // Every chat file that reads, newest `updated` first. Files that don't read are skipped and
    // left alone. Decoded files are kept by their identity (inode, size, modification time), so
    // only new or changed files are read again.
    [[nodiscard]] QList<SavedChat> loadAll() override;

    // Removes the chat's file, and any other chat file that carries this id, and emits
    // didChange (also when there was nothing to remove).
    void remove(const QUuid &id);

    // Moves the chat's file, and any other chat file that carries this id, to `trash`, records
    // one undo entry titled `title` in `journal` (Undo puts the files back), and emits didChange.
    // Answers the entry's id, or why nothing was moved.
    std::expected<QUuid, QString> moveToTrash(const QUuid &id, const QString &title, Trash &trash, UndoJournal &journal);

    // Deletes the chats beyond the limits that are neither pinned nor in a folder. Skipped (with
    // the reason returned) when the library can't be read: it alone knows what the user kept.
    std::expected<QList<QUuid>, QString> prune();

Q_SIGNALS:
    // After every save and every delete.
    void didChange();

private:
    struct FileStamp {
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Cached {
        FileStamp stamp;
        std::optional<SavedChat> chat; // none: the file didn't read
    };

    [[nodiscard]] static std::optional<FileStamp> stampOf(const QString &path);
    // remove() once the cache reflects the folder.
    void removeListed(const QUuid &id);

    QString m_dataFolder;
    QHash<QString, Cached> m_cache; // by file name
};

} // namespace mivel

namespace mivel::json {

// {"text": {"_0": …}}, {"error": {"_0": …}}, {"note": {"symbol", "title", "detail"}}
template<>
struct Codec<SavedChat::SavedItem> {
    static Result<QJsonValue> encode(const SavedChat::SavedItem &item, const Options &o);
    static Result<SavedChat::SavedItem> decode(const QJsonValue &value, const Options &o);
};

} // namespace mivel::json
