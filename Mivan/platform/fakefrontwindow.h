#pragma once

#include "platform/frontwindow.h"

#include <QHash>

namespace mivel {

// Test double: the test sets the active window and the icons windows carry.
class FakeFrontWindow final : public FrontWindowSource
{
public:
    std::optional<FrontWindow> active;
    QHash<quint64, QImage> icons;

    std::optional<FrontWindow> activeWindow() override { return active; }
    QImage windowIcon(quint64 windowId, int) override { return icons.value(windowId); }
};

} // namespace mivel
