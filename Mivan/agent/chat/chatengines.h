#pragma once

// The engines a chat can run on: the routed engine for a new conversation, the engine of the
// kind the user selected, and an engine by its id (for a conversation that continues on the
// engine that owns its session). The app's implementation is SettingsChatEngines.

#include "agent/engines/engine.h"

#include <QString>

namespace mivel {

class ChatEngines
{
public:
    virtual ~ChatEngines() = default;
    // The engine for a new conversation that starts with `text`; none when none is set up.
    [[nodiscard]] virtual EnginePtr routed(const QString &text) = 0;
    // The engine of the selected kind; none when it can't be made.
    [[nodiscard]] virtual EnginePtr selected() = 0;
    // None when no engine has that id.
    [[nodiscard]] virtual EnginePtr withID(const QString &id) = 0;
};

} // namespace mivel
