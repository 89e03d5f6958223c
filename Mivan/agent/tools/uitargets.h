#pragma once

// What the interface tools share: which app a call means, the question put to the user before
// a tool acts inside another app, and bringing that app to the front.

#include "agent/tools/screentoolservices.h"
#include "agent/tools/toolcontext.h"
#include "agent/tools/tooltypes.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <optional>

namespace mivel {

namespace uitext {
inline const QString kWhichApp = QStringLiteral("Which app?");
inline const QString kNeedsAccessibility = QStringLiteral("This needs Accessibility permission for Mivel.");
inline const QString kActionsNeedAccessibility =
    QStringLiteral("Clicking and typing in apps needs Accessibility permission for Mivel.");
inline const QString kStopped = QStringLiteral("Stopped.");
} // namespace uitext

// The app a call means. With an "app" argument: the first regular running app whose name equals
// it, ignoring case, else the first whose name contains it (in the user's locale); none gives
// "<argument> isn't open.". Without: the app in front, unless there is none or it is this app
// ("Which app?").
[[nodiscard]] std::expected<DesktopApp, ToolError> targetApp(const ToolArguments &arguments, DesktopWindows &windows,
                                                             qint32 ownPid, const QString &ownAppId);

// The app a click, key or type call means (as targetApp), once the desktop's accessibility is
// there; without it, "Clicking and typing in apps needs Accessibility permission for Mivel.".
[[nodiscard]] QCoro::Task<std::expected<DesktopApp, ToolError>> actionTarget(ToolArguments arguments,
                                                                             ScreenToolServicesPtr services);

// The app's name for messages, `fallback` when it has none.
[[nodiscard]] QString appName(const DesktopApp &app, const QString &fallback);

// The confirmation of ui_click, ui_type, ui_key and ui_menu: refuses when the session is known
// to have no accessibility, finds the app, and asks "Let Mivel click and type in <app>?".
[[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
appConfirmation(const ToolArguments &arguments, const ScreenToolServices &services);

// Asks the window manager to activate the app, then checks up to 20 times, 50 ms apart, that it
// is in front. Fails with "Couldn't bring <app> to the front, so nothing was typed. …".
[[nodiscard]] QCoro::Task<std::expected<void, ToolError>> bringToFront(std::shared_ptr<DesktopWindows> windows,
                                                                       DesktopApp app);
inline constexpr int kFrontChecks = 20;
inline constexpr std::chrono::milliseconds kFrontCheckInterval{50};

// Whether the user stopped the turn this call runs in.
[[nodiscard]] bool wasStopped(const ToolContext &context);

} // namespace mivel
