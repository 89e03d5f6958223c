#pragma once

#include <QString>
#include <QStringList>

namespace mivel {

// What this run of the executable is: a bridge for a coding-agent engine run, a bridge for an
// outside AI program, the usage text, or the status-area app itself.
struct EntryChoice {
    enum class Kind { EngineBridge, ExternalBridge, Usage, Application };
    Kind kind = Kind::Application;
    QString socketPath; // EngineBridge only
    QString runToken;   // EngineBridge only
};

// Reads the full argument list (argument 0 included). "--help" or "-h" anywhere asks for the usage.
[[nodiscard]] EntryChoice chooseEntry(const QStringList &arguments);

// What "mivel --help" prints: every way to start the executable.
[[nodiscard]] QString usageText();

} // namespace mivel
