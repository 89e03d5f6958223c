#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

namespace mivel {

// The right to run a background AI turn: one holder at a time, handed on to waiters strictly in
// the order they asked. The composition root makes the app's one and hands it to every area
// that runs background turns. Lives on the main thread.
//
//   co_await turns.take();
//   ... the turn ...
//   turns.release();
class BackgroundAITurns : public QObject
{
    Q_OBJECT
public:
    BackgroundAITurns() = default;
    BackgroundAITurns(const BackgroundAITurns &) = delete;
    BackgroundAITurns &operator=(const BackgroundAITurns &) = delete;

    struct Take {
        BackgroundAITurns &turns;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    // Awaits the turn: at once when it is free, else after everyone who asked before.
    [[nodiscard]] Take take() { return Take{*this}; }
    // Gives the turn back: to the oldest waiter (resumed from the event loop), or frees it.
    void release();

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] qsizetype waiting() const { return qsizetype(m_waiting.size()); }

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace mivel
