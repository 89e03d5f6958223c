#pragma once

// A quick command: something the panel runs at once when the user types "/" and its name
// (settings, windows, modes, automations, workspaces, apps), without asking the agent.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {

struct QuickCommand {
    QString title;
    QString subtitle;
    QString symbol;            // the icon's symbol name
    std::function<void()> run; // on the main thread
};

// The commands for the composer's text: none unless it begins with "/" (then possibly an empty
// list), at most 8.
using QuickCommandMatcher = std::function<std::optional<QList<QuickCommand>>(const QString &draft)>;

} // namespace mivel
