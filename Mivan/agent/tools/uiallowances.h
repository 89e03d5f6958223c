#pragma once

// The apps the user let Mivel click and type in, per chat turn: once allowed, further calls into
// the same app within that turn run without asking again. Only the newest turns are kept.
// Any thread.

#include <QList>
#include <QMutex>
#include <QSet>
#include <QUuid>

#include <utility>

namespace mivel {

class UiAllowances
{
public:
    static constexpr qsizetype kTurnsKept = 32;

    void allow(const QUuid &turn, qint32 pid);
    [[nodiscard]] bool allowed(const QUuid &turn, qint32 pid) const;

private:
    mutable QMutex m_lock;
    QList<std::pair<QUuid, QSet<qint32>>> m_turns; // oldest first
};

} // namespace mivel
