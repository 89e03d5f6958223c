#include "agent/tools/undobarmodel.h"

namespace mivel {

UndoBarModel::UndoBarModel(QObject *parent, std::chrono::milliseconds showFor)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(showFor);
    connect(&m_timer, &QTimer::timeout, this, &UndoBarModel::dismiss);
}

void UndoBarModel::offer(Undoable item)
{
    m_item = std::move(item);
    m_error.clear();
    m_timer.start();
    Q_EMIT changed();
}

void UndoBarModel::undo()
{
    if (!m_item)
        return;
    const Undoable item = *m_item; // the closure may offer something new meanwhile
    std::expected<void, QString> done = item.run ? item.run() : std::unexpected(QStringLiteral("There is nothing to undo."));
    if (!m_item || m_item->id != item.id)
        return;
    if (!done) {
        m_error = done.error().isEmpty() ? QStringLiteral("Couldn't undo this.") : done.error();
        m_timer.start();
        Q_EMIT changed();
        return;
    }
    m_item.reset();
    m_error.clear();
    m_timer.stop();
    Q_EMIT changed();
    Q_EMIT undone(item.id);
}

void UndoBarModel::dismiss()
{
    if (!m_item)
        return;
    m_item.reset();
    m_error.clear();
    m_timer.stop();
    Q_EMIT changed();
}

} // namespace mivel
