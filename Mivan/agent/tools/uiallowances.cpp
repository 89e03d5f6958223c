#include "agent/tools/uiallowances.h"

#include <QMutexLocker>

namespace mivel {

void UiAllowances::allow(const QUuid &turn, qint32 pid)
{
    QMutexLocker locker(&m_lock);
    for (auto &[id, pids] : m_turns)
        if (id == turn) {
            pids.insert(pid);
            return;
        }
    m_turns.append({turn, QSet<qint32>{pid}});
    if (m_turns.size() > kTurnsKept)
        m_turns.removeFirst();
}

bool UiAllowances::allowed(const QUuid &turn, qint32 pid) const
{
    QMutexLocker locker(&m_lock);
    for (const auto &[id, pids] : m_turns)
        if (id == turn)
            return pids.contains(pid);
    return false;
}

} // namespace mivel
