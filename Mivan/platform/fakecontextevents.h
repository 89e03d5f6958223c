#pragma once

#include "platform/contextevents.h"

namespace mivel {

// Context events a test makes happen with `happen`.
class FakeContextEvents final : public ContextEvents
{
public:
    using ContextEvents::ContextEvents;
    int observed = 0; // how often the observation started
    void happen(const ContextEvent &event) { tell(event); }

protected:
    void observe() override { ++observed; }
};

} // namespace mivel
