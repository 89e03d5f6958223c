#pragma once

#include "app/httpexchange.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QProcess;

namespace mivel {

// The cancellable handle of one running engine turn, shared between the caller (the chat, a
// background turn) and the engine. It only moves one way: not cancelled -> cancelled.
// Every member may be called from any thread.
//
// A handle made with inPlace() is for an owner that cancels its work as it goes (a settings
// page, the panel's state, at exit too): a cancel on the work's thread ends its requests and
// probes before cancel returns, so the work's coroutines run to their end there instead of
// waiting for good on a network manager or an event loop that goes next. Work that runs on
// after such a cancel must check isCancelled() before it touches its owner.
class RunHandle final : public StopSource
{
public:
    RunHandle() = default;
    RunHandle(const RunHandle &) = delete;
    RunHandle &operator=(const RunHandle &) = delete;

    [[nodiscard]] static std::shared_ptr<RunHandle> make() { return std::make_shared<RunHandle>(); }
    [[nodiscard]] static std::shared_ptr<RunHandle> inPlace()
    {
        auto handle = make();
        handle->m_inPlace = true;
        return handle;
    }

    // Marks the turn cancelled, sends SIGTERM to the attached child's whole process group (when
    // one is attached and still there; it is not waited for), then runs the cancel actions in
    // the order they were added, outside the lock. A second cancel runs nothing.
    void cancel();

    [[nodiscard]] bool isCancelled() const;

    // Runs `action` at cancel. When the handle is already cancelled the action runs at once, in
    // the caller, and is not kept. Actions may run on any thread: one that touches a QObject
    // must post to that object's thread.
    void addCancelAction(std::function<void()> action);
    void addStopAction(std::function<void()> action) override { addCancelAction(std::move(action)); }
    [[nodiscard]] bool stopsInPlace() const override { return m_inPlace; }

    // The child process of the turn, by the id of the process leading its own process group
    // (start the child with startInOwnProcessGroup). Replaces any earlier one. Attach before
    // starting the child's work, then check isCancelled(): a cancel that came first must stop
    // the turn without launching, or end the child at once.
    void attachProcess(pid_t processGroupLeader);

    // Forgets the child once it has exited, so a later cancel never signals a process group id
    // the system may have handed to someone else. Does nothing when `pid` is not the attached one.
    void detachProcess(pid_t processGroupLeader);

    // The attached process group leader, 0 when none.
    [[nodiscard]] pid_t process() const;

private:
    mutable std::mutex m_lock;
    pid_t m_process = 0;
    bool m_cancelled = false;
    bool m_inPlace = false; // set once, before the handle is shared
    std::vector<std::function<void()>> m_onCancel;
};

// Makes the child started by `process` lead its own process group (setpgid(0, 0) in the child
// before exec), so that RunHandle::cancel ends the child and everything it started.
void startInOwnProcessGroup(QProcess &process);

} // namespace mivel
