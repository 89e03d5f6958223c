#pragma once

// How a page hands a file or a question to the chat beside it: the page asks whether a turn
// still runs or a draft waits, shows the chat, or starts a fresh request there.

#include <QString>

#include <functional>

namespace mivel {

struct HandOverChat {
    std::function<bool()> isRunning;     // the chat's last turn still runs
    std::function<bool()> hasDraft;      // the user typed something or attached files not sent yet
    std::function<void()> showPanel;
    // Sends `request` as the user's words (all the chat shows) with `context` for the AI beside
    // them (the files' full paths and the tools to read them with), never shown as the user's.
    std::function<void(const QString &request, const QString &context)> startFresh;
};

} // namespace mivel
