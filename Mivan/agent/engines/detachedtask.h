#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace mivel {

// Awaiting a QCoro::Task from a coroutine that may be destroyed while it waits (an engine
// stream whose reader dropped it) is unsafe: the task resumes its awaiter when it ends, even a
// destroyed one. awaitDetached runs the task on its own and lets the awaiting coroutine wait for
// its result through a shared slot; a waiter that is destroyed first simply stops waiting, and
// the task runs to its end unobserved.
//
//   auto reply = co_await awaitDetached(tools->run(request, name, args));
template<class T>
class DetachedAwait
{
    struct Slot {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
        const void *owner = nullptr; // the awaiter object that set `waiter`
    };

public:
    explicit DetachedAwait(QCoro::Task<T> task)
        : m_slot(std::make_shared<Slot>())
    {
        (void)run(std::move(task), m_slot);
    }
    DetachedAwait(const DetachedAwait &other) = default;
    DetachedAwait &operator=(const DetachedAwait &) = delete;
    ~DetachedAwait()
    {
        if (m_slot && m_slot->owner == this)
            m_slot->waiter = {};
    }

    bool await_ready() const noexcept { return m_slot->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept
    {
        m_slot->waiter = h;
        m_slot->owner = this;
    }
    T await_resume() { return std::move(*m_slot->value); }

private:
    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<Slot> slot)
    {
        slot->value.emplace(co_await std::move(task));
        if (auto h = std::exchange(slot->waiter, {})) {
            slot->owner = nullptr;
            h.resume();
        }
    }

    std::shared_ptr<Slot> m_slot;
};

template<class T>
[[nodiscard]] DetachedAwait<T> awaitDetached(QCoro::Task<T> task)
{
    return DetachedAwait<T>(std::move(task));
}

} // namespace mivel
