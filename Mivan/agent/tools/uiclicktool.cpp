#include "agent/tools/uiclicktool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/uitargets.h"

#include "platform/signalwait.h"

namespace mivel {
namespace {

const QString kUnknownElement = QStringLiteral("Unknown element; call ui_elements again.");

// A pointer click in the middle of the element, when the click would land on the app's own
// window: the app is brought to the front first and the window under the point is checked.
QCoro::Task<bool> pointerClick(ScreenToolServicesPtr services, DesktopApp app, AccessibleRef element)
{
    const std::optional<QRect> rect = co_await services->automation->screenRect(element);
    if (!rect)
        co_return false;
    const QPoint middle = rect->center();
    if (!co_await bringToFront(services->windows, app))
        co_return false;
    if (services->windows->ownerAt(middle) != app.pid)
        co_return false;
    const auto clicked = co_await services->input->click(middle);
    co_return clicked.has_value();
}

} // namespace

UIClick::UIClick(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{QStringLiteral("ui_click"),
                           QStringLiteral("Click an element (id from ui_elements) in an app. The user allows this once "
                                          "per app per task."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject UIClick::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("id"), text}, {QStringLiteral("app"), text}}, {QStringLiteral("id")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> UIClick::confirmation(const ToolArguments &arguments) const
{
    return appConfirmation(arguments, *m_services);
}

bool UIClick::allowedBefore(const ToolArguments &arguments, const ToolContext &context) const
{
    return appAllowedBefore(arguments, context, *m_services);
}

QCoro::Task<std::expected<ToolReply, ToolError>> UIClick::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    const auto app = co_await actionTarget(arguments, services, context.turn());
    if (!app)
        co_return std::unexpected(app.error());
    const std::optional<QString> id = stringArg(QStringLiteral("id"), arguments);
    const std::optional<AccessibleRef> element = id ? services->elements->lookup(app->pid, *id) : std::nullopt;
    if (!element)
        co_return std::unexpected(ToolError{kUnknownElement});

    services->windows->activate(app->pid);
    bool ok = co_await services->automation->press(*element);
    if (!ok && !wasStopped(context))
        ok = co_await pointerClick(services, *app, *element);
    if (!ok)
        co_await services->automation->focus(*element);
    co_await sleepFor(kSettle);
    co_return jsonReply(QJsonObject{{QStringLiteral("clicked"), *id},
                                    {QStringLiteral("ok"), ok},
                                    {QStringLiteral("note"), QStringLiteral("Call ui_elements again to see the result.")}});
}

} // namespace mivel
