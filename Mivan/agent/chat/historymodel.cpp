#include "agent/chat/historymodel.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatstore.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/mivanactivity.h"

#include <algorithm>

namespace mivel {
namespace {

// Spaces and tabs, not line breaks.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedQuery(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isBlank(query.at(begin)))
        ++begin;
    while (end > begin && isBlank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

bool answersContain(const SavedChat &chat, const QString &text)
{
    return std::any_of(chat.turns.cbegin(), chat.turns.cend(), [&text](const SavedChat::SavedTurn &turn) {
        return std::any_of(turn.items.cbegin(), turn.items.cend(), [&text](const SavedChat::SavedItem &item) {
            const auto *answer = std::get_if<SavedChat::SavedItem::Text>(&item.value);
            return answer && answer->text.contains(text, Qt::CaseInsensitive);
        });
    });
}

} // namespace

HistoryModel::HistoryModel(Chat *chat, std::shared_ptr<ActivityLog> log, HistoryServices services, QObject *parent)
    : QAbstractListModel(parent)
    , m_chat(chat)
    , m_services(std::move(services))
    , m_activity(std::move(log), chat->journal(), [undo = &chat->ports().undo](QUuid id) { return undo->undo(id); },
                 m_services.now)
{
    reload();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedChat &chat = m_shown.at(index.row());
    switch (role) {
    case ChatIdRole:
        return chat.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case TitleRole:
        return chat.title;
    case SubtitleRole:
        return rowSubtitle(chat, m_services.now ? m_services.now() : QDateTime::currentDateTime());
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {{ChatIdRole, "chatId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

void HistoryModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refilter();
}

QString HistoryModel::emptyText() const
{
    if (!m_shown.isEmpty())
        return {};
    return m_chats.isEmpty() ? QStringLiteral("No conversations yet.") : QStringLiteral("Nothing matches.");
}

QList<SavedChat> HistoryModel::filtered(const QList<SavedChat> &chats, const QString &query)
{
    const QString text = trimmedQuery(query);
    if (text.isEmpty())
        return chats;
    QList<SavedChat> found;
    for (const SavedChat &chat : chats)
        if (chat.title.contains(text, Qt::CaseInsensitive) || answersContain(chat, text))
            found << chat;
    return found;
}

QString HistoryModel::rowSubtitle(const SavedChat &chat, const QDateTime &now, const QLocale &locale)
{
    const qsizetype turns = chat.turns.size();
    return MivanActivity::dayTimeLabel(chat.updated, now, locale) + QStringLiteral(" \u00b7 ") +
           QString::number(turns) + (turns == 1 ? QStringLiteral(" message") : QStringLiteral(" messages"));
}

void HistoryModel::reload()
{
    if (m_services.loadChats)
        m_chats = m_services.loadChats();
    else if (ChatStore *store = m_chat ? m_chat->ports().store : nullptr)
        m_chats = store->loadAll();
    else
        m_chats.clear();
    refilter();
}

void HistoryModel::refilter()
{
    beginResetModel();
    m_shown = filtered(m_chats, m_query);
    endResetModel();
    Q_EMIT rowsChanged();
}

void HistoryModel::open(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    const SavedChat saved = m_shown.at(row);
    Q_EMIT closeRequested();
    // The chats window may already show it in a chat of its own; the panel then stays as it is.
    if (m_services.showInOtherWindow && m_services.showInOtherWindow(saved))
        return;
    if (m_chat)
        m_chat->restore(saved);
}

void HistoryModel::remove(int row)
{
    if (row < 0 || row >= m_shown.size() || !m_services.deleteChat || !m_chat)
        return;
    const SavedChat saved = m_shown.at(row);
    const QString title = saved.title.isEmpty() ? QStringLiteral("the chat") : saved.title;
    const std::expected<QUuid, QString> deleted = m_services.deleteChat(saved, m_chat->journal());
    if (!deleted) {
        setDeleted(deleted.error(), std::nullopt);
        reload();
        return;
    }
    if (m_services.forgetInOtherWindows)
        m_services.forgetInOtherWindows(saved.id);
    // The panel's own conversation empties when it is the chat deleted.
    if (m_chat->chatID() == saved.id)
        m_chat->reset(false);
    m_deletedTitle = title;
    setDeleted(QString::fromUtf8("Deleted \u201c%1\u201d").arg(title), *deleted);
    reload();
}

void HistoryModel::undoDelete()
{
    if (!m_deletedEntry || m_undoingDelete)
        return;
    m_undoingDelete = true;
    (void)undoDeleteTask(QPointer<HistoryModel>(this), *m_deletedEntry, m_deletedTitle);
}

QCoro::Task<void> HistoryModel::undoDeleteTask(QPointer<HistoryModel> self, QUuid entry, QString title)
{
    std::expected<int, QString> result = std::unexpected(QStringLiteral("Undo isn't available."));
    if (self && self->m_chat) {
        QCoro::Task<std::expected<int, QString>> undoing = self->m_chat->ports().undo.undo(entry);
        result = co_await std::move(undoing);
    }
    if (!self)
        co_return;
    self->m_undoingDelete = false;
    if (result)
        self->setDeleted(QString::fromUtf8("Put back \u201c%1\u201d").arg(title), std::nullopt);
    else
        self->setDeleted(result.error(), entry);
    self->reload();
    Q_EMIT self->undoDeleteFinished();
}

void HistoryModel::setDeleted(QString text, std::optional<QUuid> entry)
{
    if (m_deletedText == text && m_deletedEntry == entry)
        return;
    m_deletedText = std::move(text);
    m_deletedEntry = entry;
    Q_EMIT deletedChanged();
}

} // namespace mivel
