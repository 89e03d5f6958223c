#pragma once

// The process a chat runs in: the clock, the home folder, whether this is a test run, the tools
// the model can call, what the desktop lets the app see, and what the user told about
// themselves. The composition root gives the app's.

#include "agent/chat/suggestion.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

class ChatEnvironment
{
public:
    virtual ~ChatEnvironment() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    [[nodiscard]] virtual QString homeFolder() const = 0;
    // A test run never acts on its own (autopilot is off).
    [[nodiscard]] virtual bool isTestRun() const = 0;
    // The names of the tools the model can call; the system prompt describes only these.
    [[nodiscard]] virtual QStringList toolNames() const = 0;
    // The screen can be read (memory has screen text, screenshots work).
    [[nodiscard]] virtual bool screenCaptureAllowed() const = 0;
    // The desktop's accessibility bus is on (window titles and the front document are known).
    [[nodiscard]] virtual bool accessibilityEnabled() const = 0;
    // The paragraph about the user for the standing instructions ("About the user: …", from the
    // profile the first-run window fills); none until it is set up.
    [[nodiscard]] virtual std::optional<QString> aboutUser() const = 0;
    // What the user did in the last 20 minutes before `now`, as the screen memory's lines; none
    // while the memory is paused, can't be read or recorded nothing.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> recentActivity(QDateTime now) const
    {
        (void)now;
        co_return std::nullopt;
    }
    // The screen memory as the empty chat's suggestions lean on it: whether its store is open and
    // whether recording is paused.
    struct Memory {
        bool available = false;
        bool paused = false;
    };
    [[nodiscard]] virtual Memory memory() const { return {}; }
    // The user's habits to offer as automations, seen on the most days first; none with habit
    // suggestions off or without the screen memory.
    [[nodiscard]] virtual QCoro::Task<QList<HabitSuggestionInput>> habits() const { co_return {}; }
};

} // namespace mivel
