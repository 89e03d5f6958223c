#include "agent/tools/uitargets.h"

#include "agent/engines/runhandle.h"
#include "agent/tools/toolarguments.h"

#include "platform/signalwait.h"

#include <QLocale>

namespace mivel {

std::expected<DesktopApp, ToolError> targetApp(const ToolArguments &arguments, DesktopWindows &windows, qint32 ownPid,
                                               const QString &ownAppId)
{
    const QList<DesktopApp> apps = windows.runningApps();
    if (const std::optional<QString> wanted = stringArg(QStringLiteral("app"), arguments)) {
        const QLocale locale;
        const QString needle = locale.toLower(*wanted);
        // An exact name first, so "Notes" never means "Sticky Notes" when both run.
        for (const DesktopApp &app : apps)
            if (app.regular && locale.toLower(app.name) == needle)
                return app;
        for (const DesktopApp &app : apps)
            if (app.regular && locale.toLower(app.name).contains(needle))
                return app;
        return std::unexpected(ToolError{*wanted + QStringLiteral(" isn't open.")});
    }
    const std::optional<qint32> front = windows.frontmostPid();
    if (!front || *front == ownPid)
        return std::unexpected(ToolError{uitext::kWhichApp});
    for (const DesktopApp &app : apps)
        if (app.pid == *front) {
            if (!ownAppId.isEmpty() && app.appId == ownAppId)
                return std::unexpected(ToolError{uitext::kWhichApp});
            return app;
        }
    // A window the window manager doesn't list (an override-redirect pop-up, say) still names
    // its process.
    return DesktopApp{*front, QString(), QString(), false};
}

QString appName(const DesktopApp &app, const QString &fallback)
{
    return app.name.isEmpty() ? fallback : app.name;
}

std::expected<std::optional<ConfirmRequest>, ToolError> appConfirmation(const ToolArguments &arguments,
                                                                        const ScreenToolServices &services)
{
    // Known before the call only from an earlier check; the run checks again either way.
    if (services.automation->lastKnownAvailable() == false)
        return std::unexpected(ToolError{uitext::kActionsNeedAccessibility});
    const auto app = targetApp(arguments, *services.windows, services.ownPid, services.ownAppId);
    if (!app)
        return std::unexpected(app.error());
    ConfirmRequest request;
    request.title = QStringLiteral("Let Mivel click and type in %1?").arg(appName(*app, QStringLiteral("this app")));
    request.detail = uitext::kActionConsent;
    request.confirmLabel = QStringLiteral("Allow");
    return request;
}

bool appAllowedBefore(const ToolArguments &arguments, const ToolContext &context, const ScreenToolServices &services)
{
    const std::optional<QUuid> turn = context.turn();
    if (!turn)
        return false;
    const auto app = targetApp(arguments, *services.windows, services.ownPid, services.ownAppId);
    return app && services.allowances->allowed(*turn, app->pid);
}

void allowInTurn(const ScreenToolServices &services, const std::optional<QUuid> &turn, const DesktopApp &app)
{
    if (turn)
        services.allowances->allow(*turn, app.pid);
}

QCoro::Task<std::expected<DesktopApp, ToolError>> actionTarget(ToolArguments arguments, ScreenToolServicesPtr services,
                                                               std::optional<QUuid> turn)
{
    const auto app = targetApp(arguments, *services->windows, services->ownPid, services->ownAppId);
    if (!app)
        co_return std::unexpected(app.error());
    // Before any other check: the user allowed this app for the turn, even if this call fails.
    allowInTurn(*services, turn, *app);
    const bool available = co_await services->automation->available();
    if (!available)
        co_return std::unexpected(ToolError{uitext::kActionsNeedAccessibility});
    co_return *app;
}

QCoro::Task<std::expected<void, ToolError>> bringToFront(std::shared_ptr<DesktopWindows> windows, DesktopApp app)
{
    windows->activate(app.pid);
    for (int check = 0; check < kFrontChecks; ++check) {
        if (windows->frontmostPid() == app.pid)
            co_return {};
        co_await sleepFor(kFrontCheckInterval);
    }
    co_return std::unexpected(ToolError{
        QStringLiteral("Couldn't bring %1 to the front, so nothing was typed. Click into it, then ask again.")
            .arg(appName(app, QStringLiteral("the app")))});
}

bool wasStopped(const ToolContext &context)
{
    const std::shared_ptr<RunHandle> handle = context.runHandle();
    return handle && handle->isCancelled();
}

} // namespace mivel
