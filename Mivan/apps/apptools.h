#pragma once

// The apps area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"

#include <QList>

#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;
class TextRecognizer;

// What the app tools reach of the app; the composition root fills it.
struct AppToolEnv {
    // The calendar folders and the user's calendar and reminder consent (app/calendarfolders.h).
    SettingsStore *settings = nullptr;
    // The user's clock, zone and region.
    LocalClock clock;
    // Told after a tool wrote an event or a reminder, so their alarms are scheduled.
    std::function<void()> calendarChanged;
    // Reads the text in pictures for read_file; none: pictures are refused with a clear error.
    std::shared_ptr<TextRecognizer> recognizer;
};

[[nodiscard]] QList<ToolPtr> appTools(const AppToolEnv &env);

} // namespace mivel
