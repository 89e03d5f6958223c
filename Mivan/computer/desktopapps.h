#pragma once

// The apps the user sees, as the app and window tools pick them: every app with an ordinary
// window except Mivel itself, and names matched against them.

#include "platform/windowcontrol.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mivel {

// The running apps without the process `ownPid`.
[[nodiscard]] QList<RunningApp> userApps(WindowControl &windows, qint32 ownPid);

// The name shown for an app: its name, else its id, else "?".
[[nodiscard]] QString appLabel(const RunningApp &app);

// For each name in order, the first app whose name or id equals it ignoring case, else the
// first whose name contains it ignoring case; names that match nothing give nothing. An app
// named twice comes back once.
[[nodiscard]] QList<RunningApp> matchApps(const QStringList &names, const QList<RunningApp> &apps);

// The first app whose name or id contains `name` ignoring case, leaving out the processes in
// `taken` (so that a name given twice finds two apps of that name); none when none does.
[[nodiscard]] std::optional<RunningApp> appContaining(const QString &name, const QList<RunningApp> &apps,
                                                     const QList<qint32> &taken = {});

// The window an app shows first: its front window that is not minimised, else its front one.
[[nodiscard]] std::optional<AppWindow> frontWindow(const RunningApp &app);

} // namespace mivel
