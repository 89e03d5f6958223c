#pragma once

// The undo entries a run of a mode or a routine made, each once, in the order they were made.
// Tools report them from any thread.

#include <QList>
#include <QMutex>
#include <QUuid>

namespace mivel {

class UndoIDs
{
public:
    void note(const QUuid &id)
    {
        QMutexLocker locker(&m_lock);
        if (!m_ids.contains(id))
            m_ids << id;
    }
    [[nodiscard]] QList<QUuid> list() const
    {
        QMutexLocker locker(&m_lock);
        return m_ids;
    }

private:
    mutable QMutex m_lock;
    QList<QUuid> m_ids;
};

} // namespace mivel
