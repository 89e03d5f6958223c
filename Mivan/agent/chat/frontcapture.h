#pragma once

// The app in front when a request is sent, for the request's context.

#include "app/frontapp.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

class FrontCapture
{
public:
    virtual ~FrontCapture() = default;
    // The app in front with the file manager's selection; none when none or this app is in
    // front. Has its own time-outs.
    [[nodiscard]] virtual QCoro::Task<std::optional<FrontApp>> capture() = 0;
    // The panel is on screen: it is in front then, so a request sent now captures nothing.
    [[nodiscard]] virtual bool panelShowing() const = 0;
};

} // namespace mivel
