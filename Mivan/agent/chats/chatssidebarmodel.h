#pragma once

// The chats window's sidebar as one flat list for a list view: the "Pinned" header and its
// chats, the "Folders" header (with its new-folder button), each folder's label and, while it
// is open, its chats (or "Drag chats here"), then one header per date group with its chats, and
// the empty text when nothing is listed. Rebuilt from the library's sections whenever the
// library, the search text or the collapsed folders change.
//
// Roles: kind ("header", "folder", "chat", "folderEmpty", "empty"), rowId (chat or folder id,
// upper case), title, subtitle (a chat's second line), color (a folder's), count (a folder's
// chats), expanded (a folder), pinned, inFolder (a chat shown under its folder), addButton (the
// "Folders" header), running (the window's own chat is running).

#include "agent/chat/savedchat.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <functional>

namespace mivel {

class ChatLibrary;
class ChatsModel;

class ChatsSidebarModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        RowIdRole,
        TitleRole,
        SubtitleRole,
        ColorRole,
        CountRole,
        ExpandedRole,
        PinnedRole,
        InFolderRole,
        AddButtonRole,
        RunningRole,
    };

    struct Row {
        QString kind;
        QString rowId;
        QString title;
        QString subtitle;
        QString color;
        int count = 0;
        bool expanded = false;
        bool pinned = false;
        bool inFolder = false;
        bool addButton = false;
        bool running = false;
        bool operator==(const Row &) const = default;
    };

    // `runningChat`: the id of the window's chat while its last turn runs (null otherwise).
    ChatsSidebarModel(ChatLibrary &library, ChatsModel &model, std::function<QUuid()> runningChat,
                      QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }

    // Builds the rows again (also when the day changed).
    Q_INVOKABLE void rebuild();
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // A chat row's second line: "<time today or day and month> · <preview>", or the number of
    // messages when the last turn has no answer text.
    [[nodiscard]] static QString subtitle(const SavedChat &chat, const QDateTime &now, const QLocale &locale);
    // The preview of the last answer text of the chat's last turn; empty without one.
    [[nodiscard]] static QString lastAnswerPreview(const SavedChat &chat);

Q_SIGNALS:
    void countChanged();

private:
    ChatLibrary &m_library;
    ChatsModel &m_model;
    std::function<QUuid()> m_runningChat;
    std::function<QDateTime()> m_now;
    QLocale m_locale;
    QList<Row> m_rows;
    struct Preview {
        QDateTime updated;
        QDate today;
        QString text; // the answer's preview
        QString line; // the whole second line on `today`
    };
    QHash<QUuid, Preview> m_previews; // by chat, until it is saved again
};

} // namespace mivel
