#include "agent/engines/runhandle.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace mivel {

void RunHandle::cancel()
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(m_lock);
        m_cancelled = true;
        // The negative id addresses the whole group: the child and whatever it started.
        // kill() fails harmlessly (ESRCH) when the group is already gone.
        if (m_process > 0)
            ::kill(-m_process, SIGTERM);
        actions.swap(m_onCancel);
    }
    for (auto &action : actions)
        if (action)
            action();
}

bool RunHandle::isCancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancelled;
}

void RunHandle::addCancelAction(std::function<void()> action)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_cancelled) {
            m_onCancel.push_back(std::move(action));
            return;
        }
    }
    if (action)
        action();
}

void RunHandle::attachProcess(pid_t processGroupLeader)
{
    std::lock_guard guard(m_lock);
    m_process = processGroupLeader;
}

void RunHandle::detachProcess(pid_t processGroupLeader)
{
    std::lock_guard guard(m_lock);
    if (m_process == processGroupLeader)
        m_process = 0;
}

pid_t RunHandle::process() const
{
    std::lock_guard guard(m_lock);
    return m_process;
}

void startInOwnProcessGroup(QProcess &process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

} // namespace mivel
