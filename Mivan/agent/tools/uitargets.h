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
inline const QString kActionConsent = QStringLiteral(
    "For the rest of this answer. Mivel presses the app's controls through the desktop's accessibility "
    "interface and sends keys and clicks as if you typed and clicked them, to whatever window is in front. "
    "Stop the answer in the panel to end it.");
} // namespace uitext

// The app a call means. With an "app" argument: the first regular running app whose name equals
// it, ignoring case, else the first whose name contains it (in the user's locale); none gives
// "<argument> isn't open.". Without: the app in front, unless there is none or it is this app
// ("Which app?").
[[nodiscard]] std::expected<DesktopApp, ToolError> targetApp(const ToolArguments &arguments, DesktopWindows &windows,
                                                             qint32 ownPid, const QString &ownAppId);

// The app a click, key or type call means (as targetApp), once the desktop's accessibility is
// there; without it, "Clicking and typing in apps needs Accessibility permission for Mivel.".
// The app found is allowed for the rest of `turn` (the call was approved to act in it).
[[nodiscard]] QCoro::Task<std::expected<DesktopApp, ToolError>>
actionTarget(ToolArguments arguments, ScreenToolServicesPtr services, std::optional<QUuid> turn);

// Remembers that the user let Mivel act in `app` for the rest of `turn` (nothing without a turn).
void allowInTurn(const ScreenToolServices &services, const std::optional<QUuid> &turn, const DesktopApp &app);

// Whether the user already let Mivel act in the app this call means during the context's turn.
[[nodiscard]] bool appAllowedBefore(const ToolArguments &arguments, const ToolContext &context,
                                    const ScreenToolServices &services);

// The app's name for messages, `fallback` when it has none.
[[nodiscard]] QString appName(const DesktopApp &app, const QString &fallback);

// The confirmation of ui_click, ui_type, ui_key and ui_menu: refuses when the session is known
// to have no accessibility, finds the app, and asks "Let Mivel click and type in <app>?",
// saying how: through the app's accessibility interface and with synthetic keys and clicks
// (XTEST), which go to whatever window is in front, until the answer ends.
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
