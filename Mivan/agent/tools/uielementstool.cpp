#include "agent/tools/uielementstool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/uitargets.h"

#include <QDeadlineTimer>
#include <QJsonArray>

namespace mivel {

UIElements::UIElements(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{
          QStringLiteral("ui_elements"),
          QStringLiteral("List the buttons, fields, checkboxes, links and labels in an app's front window, each with an "
                         "id (e1, e2\u2026) for ui_click / ui_type. Use only when there's no direct tool for the job "
                         "(apps without an API)."),
          Risk::Safe, true})
    , m_services(std::move(services))
{
}

QJsonObject UIElements::schema() const
{
    return objectSchema({{QStringLiteral("app"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                             {QStringLiteral("description"),
                                                              QStringLiteral("Default: the front app.")}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> UIElements::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    if (!co_await services->automation->available())
        co_return std::unexpected(ToolError{uitext::kNeedsAccessibility});
    const auto app = targetApp(arguments, *services->windows, services->ownPid, services->ownAppId);
    if (!app)
        co_return std::unexpected(app.error());

    const QDeadlineTimer deadline(kWalkTimeLimit);
    const QList<UiElement> elements = co_await services->elements->build(
        services->automation, app->pid, UiElementMap::kListLimit,
        [deadline, &context] { return deadline.hasExpired() || wasStopped(context); });
    if (wasStopped(context))
        co_return std::unexpected(ToolError{uitext::kStopped});

    QJsonArray lines;
    for (const UiElement &element : elements)
        lines.append(element.id + QLatin1Char(' ') + element.role + QStringLiteral(": ") + element.label);
    co_return jsonReply(QJsonObject{{QStringLiteral("app"), app->name}, {QStringLiteral("elements"), lines}});
}

} // namespace mivel
