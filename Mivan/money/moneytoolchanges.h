#pragma once

#include <functional>
#include <vector>

namespace mivel {

// Who hears that a money tool changed the bills or the subscriptions (the ledger tells its own
// changes): the life page, so a bill added from a chat shows at once. Called on the main thread.
class MoneyToolChanges
{
public:
    void listen(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void changed() const
    {
        for (const auto &listener : m_listeners)
            listener();
    }

private:
    std::vector<std::function<void()>> m_listeners;
};

} // namespace mivel
