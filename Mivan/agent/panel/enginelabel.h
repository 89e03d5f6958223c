#pragma once

// What the panel's footer says about the engine that will answer: its readiness dot, its label
// ("Claude Code · Opus", "Ollama · llama3.2", or the health summary when it isn't ready), the
// tip, and the engine menu's titles.

#include "agent/engines/engine.h"
#include "agent/engines/enginesettings.h"

#include <QString>

#include <optional>

namespace mivel {

struct EngineLabel {
    // Green while no report exists or the engine is ready; orange otherwise.
    [[nodiscard]] static bool ready(const std::optional<EngineHealth> &health);
    // The health summary for an engine that isn't ready; else the engine's name and the model:
    // "Opus" or "Sonnet" by depth for the Claude engines ("claude", "anthropic"), the first
    // listed model's label for the others (left out when there is none). Parts joined " · ".
    [[nodiscard]] static QString label(const std::optional<EngineHealth> &health, const Engine *engine, bool deep);
    // The health's fix when there is one (even for a ready engine), else "Which AI answers".
    [[nodiscard]] static QString help(const std::optional<EngineHealth> &health);
    // The engine menu's title of a kind: "Claude Code (your subscription)", ...
    [[nodiscard]] static QString menuTitle(EngineSettings::Kind kind);
};

} // namespace mivel
