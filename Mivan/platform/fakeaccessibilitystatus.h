#pragma once

#include "platform/accessibilitystatus.h"

namespace mivel {

// Test double: the answer is the test's; requests are counted.
class FakeAccessibilityStatus final : public AccessibilityStatus
{
    Q_OBJECT
public:
    using AccessibilityStatus::AccessibilityStatus;

    [[nodiscard]] bool enabled() const override { return isEnabled; }
    void requestEnable() override { ++requests; }

    bool isEnabled = false;
    int requests = 0;
};

} // namespace mivel
