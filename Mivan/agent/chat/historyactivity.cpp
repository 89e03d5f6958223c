#include "agent/chat/historyactivity.h"

#include "agent/chat/mivanactivity.h"
#include "app/undojournal.h"

#include <algorithm>

namespace mivel {

ActivityListModel::ActivityListModel(std::shared_ptr<ActivityLog> log, UndoJournal &journal, Undo undo,
                                     std::function<QDateTime()> now, QObject *parent)
    : QAbstractListModel(parent)
    , m_log(std::move(log))
    , m_journal(journal)
    , m_undo(std::move(undo))
    , m_now(std::move(now))
{
    m_timer.setInterval(kReloadMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ActivityListModel::reload);
}

int ActivityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case EntryIdRole:
        return row.entry.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case TitleRole:
        return row.entry.title;
    case SubtitleRole:
        return row.subtitle;
    case SymbolRole:
        return row.entry.ok ? symbolFor(row.entry.tool) : QStringLiteral("exclamationmark.triangle.fill");
    case OkRole:
        return row.entry.ok;
    case DetailRole:
        return row.entry.detail;
    case CanUndoRole:
        return row.canUndo;
    case TrailingTextRole:
        return row.trailingText;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"}, {TitleRole, "title"},   {SubtitleRole, "subtitle"},
            {SymbolRole, "symbol"},   {OkRole, "ok"},         {DetailRole, "detail"},
            {CanUndoRole, "canUndo"}, {TrailingTextRole, "trailingText"}};
}

void ActivityListModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    setMessage(QString());
    if (active) {
        reload();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT activeChanged();
}

QList<ActivityEntry> ActivityListModel::entries() const
{
    QList<ActivityEntry> list;
    for (const Row &row : m_rows)
        list << row.entry;
    return list;
}

bool ActivityListModel::canUndo(const ActivityEntry &entry) const
{
    return std::any_of(entry.undoIDs.cbegin(), entry.undoIDs.cend(), [this](const QUuid &id) {
        const std::optional<UndoJournal::Entry> change = m_journal.entry(id);
        return change && !change->undone;
    });
}

QString ActivityListModel::symbolFor(const QString &tool)
{
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("system_settings"), QStringLiteral("slider.horizontal.3")},
        {QStringLiteral("trash_files"), QStringLiteral("trash.fill")},
        {QStringLiteral("run_mode"), QStringLiteral("switch.2")},
        {QStringLiteral("run_command"), QStringLiteral("terminal.fill")},
        {QStringLiteral("run_shortcut"), QStringLiteral("square.stack.3d.up.fill")},
        {QStringLiteral("create_automation"), QStringLiteral("bolt.fill")},
        {QStringLiteral("change_automation"), QStringLiteral("bolt.fill")},
        {QStringLiteral("delete_automation"), QStringLiteral("bolt.fill")},
        {QStringLiteral("rename_files"), QStringLiteral("doc.fill")},
        {QStringLiteral("organize_folder"), QStringLiteral("doc.fill")},
        {QStringLiteral("write_file"), QStringLiteral("doc.fill")},
        {QStringLiteral("mail_draft"), QStringLiteral("envelope.fill")},
        {QStringLiteral("message_draft"), QStringLiteral("envelope.fill")},
        {QStringLiteral("create_event"), QStringLiteral("calendar")},
        {QStringLiteral("create_reminder"), QStringLiteral("calendar")},
    };
    return symbols.value(tool, QStringLiteral("checkmark"));
}

ActivityListModel::Row ActivityListModel::rowFor(const ActivityEntry &entry, const QDateTime &now) const
{
    Row row;
    row.entry = entry;
    row.subtitle = entry.origin + QStringLiteral(" \u00b7 ") + MivanActivity::dayTimeLabel(entry.date, now);
    row.canUndo = canUndo(entry);
    if (row.canUndo || entry.tool.startsWith(QLatin1String("external_")))
        row.trailingText = QString();
    else
        row.trailingText = entry.undoIDs.isEmpty() ? QStringLiteral("No undo") : QStringLiteral("Undone");
    return row;
}

void ActivityListModel::reload()
{
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    // A copy of the log taken under its lock, newest first.
    const QList<ActivityEntry> logged = m_log ? m_log->entries() : QList<ActivityEntry>{};
    QList<Row> rows;
    rows.reserve(logged.size());
    for (auto entry = logged.crbegin(); entry != logged.crend(); ++entry)
        rows << rowFor(*entry, now);
    setRows(std::move(rows));
}

void ActivityListModel::setRows(QList<Row> rows)
{
    const qsizetype before = m_rows.size();
    // Most reloads find the same actions, or a few new ones on top and old ones gone at the
    // bottom: rows are inserted and removed so the rows shown keep their hover state.
    qsizetype added = -1;
    if (!m_rows.isEmpty()) {
        const QUuid top = m_rows.first().entry.id;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).entry.id == top) {
                added = i;
                break;
            }
    }
    // The rows after the new ones must be the old rows' beginning (older ones may be gone).
    const qsizetype kept = added < 0 ? 0 : rows.size() - added;
    const auto sameAction = [](const Row &a, const Row &b) { return a.entry.id == b.entry.id; };
    const bool shifted = added >= 0 && kept <= m_rows.size() &&
                         std::equal(rows.cbegin() + added, rows.cend(), m_rows.cbegin(), sameAction);
    if (!shifted) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        if (kept < m_rows.size()) {
            beginRemoveRows({}, int(kept), int(m_rows.size() - 1));
            m_rows.resize(kept);
            endRemoveRows();
        }
        if (added > 0) {
            beginInsertRows({}, 0, int(added - 1));
            m_rows = rows.mid(0, added) + m_rows;
            endInsertRows();
        }
        for (qsizetype i = added; i < rows.size(); ++i)
            if (!(m_rows.at(i) == rows.at(i))) {
                m_rows[i] = rows.at(i);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
    }
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

void ActivityListModel::setMessage(const QString &message, bool failed)
{
    if (message == m_message && failed == m_failed)
        return;
    m_message = message;
    m_failed = failed;
    Q_EMIT messageChanged();
}

void ActivityListModel::undo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const ActivityEntry entry = m_rows.at(row).entry;
    // A second click while the walk runs would put the same entries back twice.
    if (m_undoing.contains(entry.id))
        return;
    m_undoing.insert(entry.id);
    (void)undoTask(QPointer<ActivityListModel>(this), entry);
}

QCoro::Task<void> ActivityListModel::undoTask(QPointer<ActivityListModel> self, ActivityEntry entry)
{
    std::optional<QString> failure;
    for (auto id = entry.undoIDs.crbegin(); id != entry.undoIDs.crend(); ++id) {
        // Ends with the list: the journal is only known while the list lives.
        if (!self)
            co_return;
        const std::optional<UndoJournal::Entry> change = self->m_journal.entry(*id);
        if (!change || change->undone)
            continue;
        std::expected<int, QString> result = std::unexpected(QStringLiteral("Undo isn't available."));
        if (const Undo undo = self->m_undo) {
            try {
                QCoro::Task<std::expected<int, QString>> undoing = undo(*id);
                result = co_await std::move(undoing);
            } catch (...) {
                result = std::unexpected(QStringLiteral("Couldn't undo that change."));
            }
        }
        if (!result)
            failure = result.error();
    }
    if (!self)
        co_return;
    self->m_undoing.remove(entry.id);
    if (failure)
        self->setMessage(*failure, true);
    else
        self->setMessage(QStringLiteral("Put back: %1.").arg(entry.title));
    self->reload();
    Q_EMIT self->undoFinished();
}

} // namespace mivel
