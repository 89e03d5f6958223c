#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

namespace mivel {

// Puts one question to the user outside any chat (an outside AI app wants to change something)
// and waits for the answer. Main thread.
class Approvals
{
public:
    virtual ~Approvals() = default;
    // True only when the user approved within `timeout`; no answer, a dismissal or a failure to
    // ask at all is no.
    [[nodiscard]] virtual QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout) = 0;
};

// The two answers an approval offers, as buttons.
inline constexpr auto kAllowLabel = "Allow";
inline constexpr auto kDeclineLabel = "Don't Allow";

} // namespace mivel
