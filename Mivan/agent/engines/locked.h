#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace mivel {

// One value shared between threads and tasks, reachable only while its mutex is held.
//
//   auto cache = std::make_shared<Locked<QHash<QString, QString>>>();
//   auto copy = cache->read([](const auto &map) { return map; });
//   cache->update([&](auto &map) { map.insert(key, value); });
//
// Actions run with the lock held: keep them short, never await, never call back into code
// that may take the same lock (the mutex is not recursive). A read followed by an update is
// two separate lock periods; callers that compute a missing value do it between them, and the
// later store wins when two race.
template<class T>
class Locked
{
public:
    Locked()
        requires std::is_default_constructible_v<T>
    = default;
    explicit Locked(T initial)
        : m_value(std::move(initial))
    {
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

    // Runs `action` on the value (read only) under the lock and gives its result.
    template<class F>
    decltype(auto) read(F &&action) const
    {
        std::lock_guard guard(m_lock);
        return std::forward<F>(action)(std::as_const(m_value));
    }

    // Runs `action` on the stored value (changes happen in place) under the lock and gives
    // its result.
    template<class F>
    decltype(auto) update(F &&action)
    {
        std::lock_guard guard(m_lock);
        return std::forward<F>(action)(m_value);
    }

    // A copy of the value.
    [[nodiscard]] T get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

    void set(T value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_lock;
    T m_value{};
};

} // namespace mivel
