#pragma once

// The apps area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"

#include <QDBusConnection>
#include <QList>

namespace mivel {

class ClipboardWriter;
class ScriptRunner;

// What the app tools reach of the app; the composition root fills it.
struct AppToolEnv {
    QString notesFolder;                  // notes_search, notes_create: none without it
    ScriptRunner *scripts = nullptr;      // music: none without it
    QDBusConnection bus = QDBusConnection::sessionBus(); // where media players are found
    QString musicFolder;                  // music: what play_search looks through
    ClipboardWriter *clipboard = nullptr; // message_draft: none without it
};

[[nodiscard]] QList<ToolPtr> appTools(const AppToolEnv &env);

} // namespace mivel
