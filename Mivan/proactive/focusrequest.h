#pragma once

// What a call of the focus tool asks for, read from the model's arguments. Nothing the model
// sends makes the reading fail: a missing or unknown action is a look at the session, missing
// minutes are 50, and any number is held between 5 and 480.

#include "agent/tools/tooltypes.h"

#include <QStringList>

namespace mivel {

struct FocusRequest {
    enum class Action { Start, Stop, Status };

    Action action = Action::Status;
    int minutes = kDefaultMinutes;
    // Sites and app ids as the model named them, trimmed, each once, in order; a text holding
    // several names separated by commas or spaces gives each name. Empty: the built-in list.
    QStringList distractions;

    static constexpr int kDefaultMinutes = 50;
    static constexpr int kFewestMinutes = 5;
    static constexpr int kMostMinutes = 480;

    bool operator==(const FocusRequest &) const = default;
};

// "action": exactly "start" or "stop" (after trimming), anything else a status look; "minutes":
// a number (or a decimal number as text) cut toward zero, then held within 5 to 480;
// "distractions": a list of texts, or one text.
[[nodiscard]] FocusRequest readFocusRequest(const ToolArguments &arguments);

} // namespace mivel
