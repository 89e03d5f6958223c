#include "agent/chats/chatssidebarmodel.h"
#include "app/skeletondate.h"
#include "app/clocktext.h"
#include "app/relativedate.h"

#include "agent/chat/chatlibrary.h"
#include "agent/chats/chatsmodel.h"

#include <QRegularExpression>

namespace mivel {

ChatsSidebarModel::ChatsSidebarModel(ChatLibrary &library, ChatsModel &model, std::function<QUuid()> runningChat,
                                     QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
    , m_model(model)
    , m_runningChat(std::move(runningChat))
    , m_now([] { return QDateTime::currentDateTime(); })
{
    connect(&m_library, &ChatLibrary::changed, this, &ChatsSidebarModel::rebuild);
    connect(&m_model, &ChatsModel::queryChanged, this, &ChatsSidebarModel::rebuild);
    connect(&m_model, &ChatsModel::collapsedChanged, this, &ChatsSidebarModel::rebuild);
    rebuild();
}

int ChatsSidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatsSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return row.title;
    case KindRole: return row.kind;
    case RowIdRole: return row.rowId;
    case SubtitleRole: return row.subtitle;
    case ColorRole: return row.color;
    case CountRole: return row.count;
    case ExpandedRole: return row.expanded;
    case PinnedRole: return row.pinned;
    case InFolderRole: return row.inFolder;
    case AddButtonRole: return row.addButton;
    case RunningRole: return row.running;
    default: return {};
    }
}

QHash<int, QByteArray> ChatsSidebarModel::roleNames() const
{
    return {{KindRole, "kind"},         {RowIdRole, "rowId"},       {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {ColorRole, "color"},       {CountRole, "count"},
            {ExpandedRole, "expanded"}, {PinnedRole, "pinned"},     {InFolderRole, "inFolder"},
            {AddButtonRole, "addButton"}, {RunningRole, "running"}};
}

namespace {


QString dateText(const QDateTime &updatedAt, const QDate &today, const QLocale &locale)
{
    const QDateTime updated = updatedAt.toLocalTime();
    return updated.date() == today ? clockText(updated.time(), locale)
                                   : formattedDay(updated.date(), DayForm::DayMonth, locale);
}

QString secondLine(const SavedChat &chat, const QString &date, const QString &preview)
{
    if (!preview.isEmpty())
        return date + QString::fromUtf8(" \u00b7 ") + preview;
    const qsizetype n = chat.turns.size();
    return date + QString::fromUtf8(" \u00b7 ") + QString::number(n)
           + (n == 1 ? QStringLiteral(" message") : QStringLiteral(" messages"));
}

} // namespace

QString ChatsSidebarModel::lastAnswerPreview(const SavedChat &chat)
{
    if (chat.turns.isEmpty())
        return {};
    const QList<SavedChat::SavedItem> &items = chat.turns.last().items;
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (const auto *text = std::get_if<SavedChat::SavedItem::Text>(&it->value))
            return ChatLibrary::preview(text->text);
    return {};
}

QString ChatsSidebarModel::subtitle(const SavedChat &chat, const QDateTime &now, const QLocale &locale)
{
    return secondLine(chat, dateText(chat.updated, now.toLocalTime().date(), locale),
                      lastAnswerPreview(chat));
}

void ChatsSidebarModel::rebuild()
{
    const QDateTime now = m_now();
    const QString &query = m_model.query();
    const ChatLibrary::Sections sections = m_library.sections(query, now);
    const QUuid running = m_runningChat ? m_runningChat() : QUuid();
    const QDate today = now.toLocalTime().date();
    const QSet<QUuid> pinned(m_library.data().pinned.begin(), m_library.data().pinned.end());
    QList<Row> rows;
    auto chatRow = [&](const SavedChat &chat, bool inFolder) {
        Row row;
        row.kind = QStringLiteral("chat");
        row.rowId = ChatsModel::text(chat.id);
        row.title = m_library.title(chat);
        auto cached = m_previews.find(chat.id);
        if (cached == m_previews.end() || cached->updated != chat.updated || cached->today != today) {
            const QString preview = cached != m_previews.end() && cached->updated == chat.updated ? cached->text
                                                                                                 : lastAnswerPreview(chat);
            cached = m_previews.insert(chat.id, Preview{chat.updated, today, preview,
                                                        secondLine(chat, dateText(chat.updated, today, m_locale),
                                                                   preview)});
        }
        row.subtitle = cached->line;
        row.pinned = pinned.contains(chat.id);
        row.inFolder = inFolder;
        row.running = !running.isNull() && running == chat.id;
        return row;
    };
    auto header = [](const QString &title, bool addButton = false) {
        Row row;
        row.kind = QStringLiteral("header");
        row.title = title;
        row.addButton = addButton;
        return row;
    };
    if (!sections.pinned.isEmpty()) {
        rows << header(QStringLiteral("Pinned"));
        for (const SavedChat &chat : sections.pinned)
            rows << chatRow(chat, false);
    }
    rows << header(QStringLiteral("Folders"), true);
    bool anyFolderChat = false;
    for (const auto &[folder, chats] : sections.folders) {
        Row label;
        label.kind = QStringLiteral("folder");
        label.rowId = ChatsModel::text(folder.id);
        label.title = folder.name;
        label.color = folder.color;
        label.count = int(chats.size());
        label.expanded = m_model.expanded(folder.id);
        rows << label;
        anyFolderChat = anyFolderChat || !chats.isEmpty();
        if (!label.expanded)
            continue;
        if (chats.isEmpty()) {
            Row empty;
            empty.kind = QStringLiteral("folderEmpty");
            empty.rowId = label.rowId;
            empty.title = QStringLiteral("Drag chats here");
            rows << empty;
        }
        for (const SavedChat &chat : chats)
            rows << chatRow(chat, true);
    }
    for (const auto &[label, chats] : sections.groups) {
        rows << header(label);
        for (const SavedChat &chat : chats)
            rows << chatRow(chat, false);
    }
    if (sections.pinned.isEmpty() && sections.groups.isEmpty() && !anyFolderChat) {
        Row empty;
        empty.kind = QStringLiteral("empty");
        empty.title = query.isEmpty() ? QStringLiteral("No conversations yet.")
                                      : QString::fromUtf8("Nothing matches \u201c%1\u201d.").arg(query);
        rows << empty;
    }
    if (rows == m_rows)
        return;
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

} // namespace mivel
