#pragma once

#include "platform/appactivationwatch.h"

namespace mivel {

// Test double: the test says when another window comes to the front.
class FakeAppActivationWatch final : public AppActivationWatch
{
    Q_OBJECT
public:
    using AppActivationWatch::AppActivationWatch;

    void activate() { Q_EMIT activated(); }
};

} // namespace mivel
