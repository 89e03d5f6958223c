#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace mivel {

// An awaitable that resumes the awaiting coroutine at the first of several signals, or when its
// time-out passes. Unlike a bare connection it is safe to abandon: when the coroutine frame is
// destroyed while it waits (its reader dropped the stream), the connections and the timer go
// with it and nothing resumes a dead frame.
//
//   SignalWait wait(std::chrono::seconds(60));
//   wait.on(reply, &QNetworkReply::readyRead).on(reply, &QNetworkReply::finished);
//   if (co_await wait == SignalWait::Result::TimedOut) ...
//
// Check the condition you wait for before waiting: a signal sent earlier is not seen.
class SignalWait
{
public:
    enum class Result { Signalled, TimedOut };

    // A zero or negative time-out waits without limit.
    explicit SignalWait(std::chrono::milliseconds timeout = std::chrono::milliseconds::zero())
        : m_state(std::make_shared<State>())
    {
        m_state->timeout = timeout;
    }

    // Resumes at the next turn of the event loop. A coroutine that hands out many items without
    // ever waiting (a stream whose data is all buffered) grows the stack with every item when
    // the compiler does not turn the coroutine hand-overs into tail calls (g++ without
    // optimisation); waiting for the next turn now and then unwinds it.
    [[nodiscard]] static SignalWait nextTurn()
    {
        SignalWait wait;
        wait.m_state->immediate = true;
        return wait;
    }

    // Resumes once `duration` has passed (at the next turn when it is zero or less): the app's one
    // timed pause, over a timer of its own. QCoro::sleepFor awaits QTimer::timeout with its
    // private-signal argument, which QCoro hands on as a reference to nothing.
    [[nodiscard]] static SignalWait after(std::chrono::milliseconds duration)
    {
        SignalWait wait(std::max(duration, std::chrono::milliseconds::zero()));
        wait.m_state->immediate = duration <= std::chrono::milliseconds::zero();
        return wait;
    }

    template<class Sender, class Signal>
    SignalWait &on(const Sender *sender, Signal signal)
    {
        m_state->sources.push_back([sender, signal](std::function<void()> wake) {
            return QObject::connect(sender, signal, sender, [wake] { wake(); });
        });
        return *this;
    }

    // Runs `action` once the signals are connected, just before suspending: start the work
    // there when it could signal at once.
    SignalWait &startWith(std::function<void()> action)
    {
        m_state->start = std::move(action);
        return *this;
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        State *state = m_state.get();
        state->awaiting = awaiting;
        auto wake = [state] { state->wake(Result::Signalled); };
        for (auto &connect : state->sources)
            state->connections.push_back(connect(wake));
        if (state->timeout > std::chrono::milliseconds::zero() || state->immediate) {
            state->timer = new QTimer;
            state->timer->setSingleShot(true);
            QObject::connect(state->timer, &QTimer::timeout, state->timer, [state] { state->wake(Result::TimedOut); });
            state->timer->start(state->timeout);
        }
        if (state->start)
            std::exchange(state->start, {})();
    }

    Result await_resume() const noexcept { return m_state->result; }

private:
    struct State {
        std::chrono::milliseconds timeout{};
        bool immediate = false;
        std::vector<std::function<QMetaObject::Connection(std::function<void()>)>> sources;
        std::vector<QMetaObject::Connection> connections;
        std::function<void()> start;
        QTimer *timer = nullptr;
        std::coroutine_handle<> awaiting;
        Result result = Result::Signalled;

        ~State() { release(); }

        void release()
        {
            for (auto &c : connections)
                QObject::disconnect(c);
            connections.clear();
            if (timer) {
                timer->stop();
                timer->disconnect();
                timer->deleteLater(); // we may be inside its timeout signal
                timer = nullptr;
            }
        }

        void wake(Result r)
        {
            if (!awaiting)
                return;
            result = r;
            release();
            auto h = std::exchange(awaiting, {});
            h.resume();
        }
    };

    // Shared so that the coroutine machinery may copy the awaiter before it suspends.
    std::shared_ptr<State> m_state;
};

// co_await sleepFor(250ms): SignalWait::after under the name a pause reads by.
[[nodiscard]] inline SignalWait sleepFor(std::chrono::milliseconds duration)
{
    return SignalWait::after(duration);
}

} // namespace mivel
