#pragma once

// What the assistant knows of the app in front: a hint for the system prompt and ready-made
// requests for the panel. Apps are named by their desktop-file ids (without ".desktop"), compared
// exactly; each group lists the ids of the Linux apps of its kind (editors and IDEs, mail
// clients, browsers, document viewers, spreadsheets, design tools, terminals, chat apps,
// calendars).

#include "agent/chat/suggestion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

struct AppContext {
    QString hint;
    QList<Suggestion> suggestions;
};

// The context of the app with that desktop-file id; none for no id or an app of no known kind.
[[nodiscard]] std::optional<AppContext> appContext(const std::optional<QString> &appId);

// The desktop-file ids of every group, in table order (for documentation and tests).
struct AppContextGroup {
    QString name;
    QStringList appIds;
};
[[nodiscard]] QList<AppContextGroup> appContextGroups();

} // namespace mivel
