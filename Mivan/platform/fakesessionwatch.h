#pragma once

#include "platform/sessionwatch.h"

namespace mivel {

// Test double: the test locks, unlocks, sends to sleep and wakes.
class FakeSessionWatch final : public SessionWatch
{
    Q_OBJECT
public:
    using SessionWatch::SessionWatch;
    void start() override { ++started; }
    void lock(bool locked) { setLocked(locked); }
    void sleep(bool sleeping) { setSleeping(sleeping); }

    int started = 0;
};

} // namespace mivel
