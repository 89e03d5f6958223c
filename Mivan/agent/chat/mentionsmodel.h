#pragma once

// The composer's mention picker: the candidates for the query typed at the end of the chat's
// draft (at most six; none when there is no query), recomputed as the draft changes, and the
// pick that writes "@" and the mention's title into the draft and attaches a picked document.
// The picker view (Mivel.Agent's MentionPicker) shows the rows; the composer forwards Tab:
//
//   auto *mentions = new MentionPickerModel(&chat, &catalogue, composer);
//   // QML: MentionPicker { mentions: composerMentions }    Keys.onTabPressed: event.accepted = mentions.pickFirst()
//
// Opening a query (typing "@") has the catalogue read the recent documents anew; the rows follow
// when that read ends. Keystrokes only search the catalogue's index in memory.
//
// Besides the list model, the picker's rows are objects (rowAt(0) to rowAt(rowLimit - 1)) that
// live as long as the model and change in place: a view made once over them makes no controls
// when the picker opens or a letter is typed.

#include "agent/chat/mentions.h"

#include <QAbstractListModel>
#include <QPointer>

namespace mivel {

class Chat;
class MentionCatalogue;

// One place of the picker's list: the candidate shown there, or nothing (`shown` false).
class MentionRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString mentionId READ mentionId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool isApp READ isApp NOTIFY changed)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    Q_PROPERTY(QString desktopId READ desktopId NOTIFY changed)

public:
    using QObject::QObject;

    [[nodiscard]] bool shown() const { return m_mention.has_value(); }
    [[nodiscard]] QString mentionId() const { return m_mention ? m_mention->id : QString(); }
    [[nodiscard]] QString title() const { return m_mention ? m_mention->title : QString(); }
    [[nodiscard]] QString subtitle() const { return m_mention ? m_mention->subtitle : QString(); }
    [[nodiscard]] bool isApp() const { return m_mention && m_mention->kind == Mention::Kind::App; }
    [[nodiscard]] QUrl url() const { return m_mention ? m_mention->url : QUrl(); }
    [[nodiscard]] QString desktopId() const { return m_mention ? m_mention->desktopId() : QString(); }

    void setMention(const std::optional<Mention> &mention);

Q_SIGNALS:
    void changed();

private:
    std::optional<Mention> m_mention;
};

class MentionPickerModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(QString query READ queryText NOTIFY itemsChanged)
    // How many rows the picker can show: rowAt() answers for 0 to rowLimit - 1.
    Q_PROPERTY(int rowLimit READ rowLimit CONSTANT)

public:
    enum Role { MentionIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, IsAppRole, UrlRole, DesktopIdRole, IsFirstRole };

    // `catalogue` null: no candidates (there are no mentions in this build). Both must outlive
    // the model or be destroyed with it (the model follows neither after that).
    explicit MentionPickerModel(Chat *chat, MentionCatalogue *catalogue = nullptr, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<Mention> &items() const { return m_items; }
    [[nodiscard]] int count() const { return int(m_items.size()); }
    // The query at the end of the draft; none when the picker is closed.
    [[nodiscard]] const std::optional<QString> &query() const { return m_query; }
    [[nodiscard]] QString queryText() const { return m_query.value_or(QString()); }

    [[nodiscard]] static int rowLimit() { return int(Mention::kPickerLimit); }
    // The object of a place of the list; null outside 0 to rowLimit - 1.
    Q_INVOKABLE mivel::MentionRow *rowAt(int index) const;

    // Tab: picks the first row and answers true; with no rows answers false, so the key keeps
    // its usual meaning.
    Q_INVOKABLE bool pickFirst();
    // A click on a row.
    Q_INVOKABLE void pick(int row);

    // What a pick does to the chat: nothing when the draft has no query; otherwise the "@" and
    // the query at its end become "@", the title and a space, and a document's path is added to
    // the attachments unless it is there already.
    static void applyPick(Chat &chat, const Mention &mention);

Q_SIGNALS:
    void itemsChanged();

private:
    void recompute();

    QPointer<Chat> m_chat;
    QPointer<MentionCatalogue> m_catalogue;
    std::optional<QString> m_query;
    QList<Mention> m_items;
    QList<MentionRow *> m_rows;
};

} // namespace mivel
