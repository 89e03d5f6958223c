#pragma once

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace mivel {

// The accessibility bus on a private connection of its own: its address asked of the session
// bus's org.a11y.Bus on first use, the connection made again when it dropped. None when the
// desktop has no accessibility bus. The object may go while a call waits: the call then ends
// with none.
class AtspiBus {
public:
    // `prefix` names the private connection (a unique suffix is added).
    AtspiBus(QDBusConnection sessionBus, const QString &prefix, std::chrono::milliseconds callTimeout);
    ~AtspiBus();
    AtspiBus(const AtspiBus &) = delete;
    AtspiBus &operator=(const AtspiBus &) = delete;

    QCoro::Task<std::optional<QDBusConnection>> connection();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mivel
