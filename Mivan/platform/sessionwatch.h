#pragma once

#include <QObject>

namespace mivel {

// Whether the desktop session is locked (or its screen saver is on) and whether the computer is
// about to sleep. Implementations report changes through the protected setters, which signal
// only on a change.
class SessionWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Subscribes to the session's announcements and reads the current state.
    virtual void start() = 0;

    [[nodiscard]] bool locked() const { return m_locked; }
    [[nodiscard]] bool sleeping() const { return m_sleeping; }

Q_SIGNALS:
    void lockedChanged(bool locked);
    void sleepingChanged(bool sleeping);

protected:
    void setLocked(bool locked)
    {
        if (locked == m_locked)
            return;
        m_locked = locked;
        Q_EMIT lockedChanged(locked);
    }
    void setSleeping(bool sleeping)
    {
        if (sleeping == m_sleeping)
            return;
        m_sleeping = sleeping;
        Q_EMIT sleepingChanged(sleeping);
    }

private:
    bool m_locked = false;
    bool m_sleeping = false;
};

} // namespace mivel
