#pragma once

#include <QString>
#include <QStringList>

namespace mivel {

// What this run of the executable is: a bridge for a coding-agent engine run, a bridge for an
// outside AI program, or the status-area app itself.
struct EntryChoice {
    enum class Kind { EngineBridge, ExternalBridge, Application };
    Kind kind = Kind::Application;
    QString socketPath; // EngineBridge only
    QString runToken;   // EngineBridge only
};

// Reads the full argument list (argument 0 included).
[[nodiscard]] EntryChoice chooseEntry(const QStringList &arguments);

} // namespace mivel
