#pragma once

#include <QCoro/QCoroTask>

namespace mivel::test {

// Runs a coroutine to its end on a nested event loop and returns its result.
template<class T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace mivel::test
