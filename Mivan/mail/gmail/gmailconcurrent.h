#pragma once

// Many Gmail requests at once with a fixed number in flight.

#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailworksignal.h"
#include "platform/signalwait.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel::gmail {

// Runs `transform` on every item with at most `width` (at least one) at work at once, started in
// item order; the results in item order, empty ones dropped. The first failure is the result,
// given once every started item has ended; no further items start after it.
template<class T, class Item>
QCoro::Task<Result<QList<T>>> concurrentMap(QList<Item> items, int width,
                                            std::function<QCoro::Task<Result<std::optional<T>>>(Item)> transform,
                                            int *mostInFlight = nullptr)
{
    struct State {
        std::vector<std::optional<T>> results;
        std::optional<Failure> failure;
        int running = 0;
        int most = 0;
        WorkSignal signal;
    };
    auto state = std::make_shared<State>();
    state->results.resize(size_t(items.size()));

    struct Child {
        static QCoro::Task<void> run(std::shared_ptr<State> state, qsizetype index, Item item,
                                     std::function<QCoro::Task<Result<std::optional<T>>>(Item)> transform)
        {
            auto result = co_await transform(std::move(item));
            if (result)
                state->results[size_t(index)] = std::move(*result);
            else if (!state->failure)
                state->failure = result.error();
            --state->running;
            Q_EMIT state->signal.finished();
        }
    };

    const int limit = std::max(width, 1);
    qsizetype next = 0;
    while (next < items.size() || state->running > 0) {
        while (next < items.size() && state->running < limit && !state->failure) {
            ++state->running;
            state->most = std::max(state->most, state->running);
            (void)Child::run(state, next, items[next], transform);
            ++next;
        }
        if (state->failure)
            next = items.size();
        if (state->running == 0)
            break;
        SignalWait wait;
        wait.on(&state->signal, &WorkSignal::finished);
        co_await wait;
    }
    if (mostInFlight)
        *mostInFlight = std::max(*mostInFlight, state->most);
    if (state->failure)
        co_return std::unexpected(*state->failure);
    QList<T> found;
    for (auto &slot : state->results)
        if (slot)
            found.push_back(std::move(*slot));
    co_return found;
}

} // namespace mivel::gmail
