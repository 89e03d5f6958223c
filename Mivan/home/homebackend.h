#pragma once

// A home-device backend (the TVs, the local-network lights and plugs): the hub asks it for its
// devices, sends it changes and tells it to forget a device. Its failures are sentences for the
// user and reach the hub's caller unchanged.

#include "agent/tools/tooltypes.h"
#include "home/homedevice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <expected>

namespace mivel {

// What a backend did with a change: empty when it was carried out as asked, else what was
// really done, in the user's words (a TV that can only press its input key once, say), which
// the reply then says instead of claiming the change.
struct HomeDone {
    QString said;
};

class HomeBackend
{
public:
    virtual ~HomeBackend() = default;

    // The id its devices carry in `backend`.
    [[nodiscard]] virtual QString id() const = 0;
    // The devices it knows now, with state, lastSeen and unreachable as it found them. Never fails.
    [[nodiscard]] virtual QCoro::Task<QList<HomeDevice>> devices() = 0;
    // Carries the change out on the device.
    [[nodiscard]] virtual QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) = 0;
    // Drops what it keeps for the device; why not, in the user's words, when what it keeps
    // couldn't be written (then it keeps the device's credential too).
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> forget(HomeDevice device) = 0;
};

} // namespace mivel
