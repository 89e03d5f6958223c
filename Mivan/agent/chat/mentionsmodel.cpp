#include "agent/chat/mentionsmodel.h"

#include "agent/chat/chat.h"
#include "agent/chat/mentionscatalogue.h"

namespace mivel {

MentionPickerModel::MentionPickerModel(Chat *chat, MentionCatalogue *catalogue, QObject *parent)
    : QAbstractListModel(parent)
    , m_chat(chat)
    , m_catalogue(catalogue)
{
    for (int i = 0; i < rowLimit(); ++i)
        m_rows << new MentionRow(this);
    if (m_chat)
        connect(m_chat, &Chat::draftChanged, this, &MentionPickerModel::recompute);
    if (m_catalogue)
        connect(m_catalogue, &MentionCatalogue::changed, this, &MentionPickerModel::recompute);
    recompute();
}

int MentionPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MentionPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Mention &mention = m_items.at(index.row());
    switch (role) {
    case MentionIdRole:
        return mention.id;
    case Qt::DisplayRole:
    case TitleRole:
        return mention.title;
    case SubtitleRole:
        return mention.subtitle;
    case IsAppRole:
        return mention.kind == Mention::Kind::App;
    case UrlRole:
        return mention.url;
    case DesktopIdRole:
        return mention.desktopId();
    case IsFirstRole:
        return index.row() == 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> MentionPickerModel::roleNames() const
{
    return {{MentionIdRole, "mentionId"}, {TitleRole, "title"},         {SubtitleRole, "subtitle"},
            {IsAppRole, "isApp"},         {UrlRole, "url"},             {DesktopIdRole, "desktopId"},
            {IsFirstRole, "isFirst"}};
}

void MentionPickerModel::recompute()
{
    const std::optional<QString> query = m_chat ? Mention::query(m_chat->draft()) : std::nullopt;
    // Typing "@" opens the picker: the recent documents are read anew for it.
    if (query && !m_query && m_catalogue)
        m_catalogue->refresh();
    QList<Mention> items;
    if (query && m_catalogue)
        items = m_catalogue->search(*query, Mention::kPickerLimit);
    const bool queryChanged = query != m_query;
    m_query = query;
    if (items == m_items) {
        if (queryChanged)
            Q_EMIT itemsChanged();
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setMention(i < m_items.size() ? std::optional<Mention>(m_items[i]) : std::nullopt);
    Q_EMIT itemsChanged();
}

MentionRow *MentionPickerModel::rowAt(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr;
}

void MentionRow::setMention(const std::optional<Mention> &mention)
{
    if (mention == m_mention)
        return;
    m_mention = mention;
    Q_EMIT changed();
}

bool MentionPickerModel::pickFirst()
{
    if (m_items.isEmpty())
        return false;
    pick(0);
    return true;
}

void MentionPickerModel::pick(int row)
{
    if (!m_chat || row < 0 || row >= m_items.size())
        return;
    // The pick changes the draft, which recomputes the rows; the mention is copied first.
    const Mention mention = m_items.at(row);
    applyPick(*m_chat, mention);
}

void MentionPickerModel::applyPick(Chat &chat, const Mention &mention)
{
    const std::optional<QString> query = Mention::query(chat.draft());
    if (!query)
        return;
    QString draft = chat.draft();
    draft.chop(query->size() + 1);
    chat.setDraft(draft + QLatin1Char('@') + mention.title + QLatin1Char(' '));
    if (mention.kind == Mention::Kind::File && !chat.attachments().contains(mention.id)) {
        QStringList attachments = chat.attachments();
        attachments << mention.id;
        chat.setAttachments(attachments);
    }
}

} // namespace mivel
