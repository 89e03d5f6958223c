#include "agent/tools/uikeytool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/uikeys.h"
#include "agent/tools/uitargets.h"

#include "platform/signalwait.h"

#include <QJsonArray>

namespace mivel {

UIKey::UIKey(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{QStringLiteral("ui_key"),
                           QStringLiteral("Press a key, optionally with modifiers, in an app: return, tab, escape, "
                                          "delete, up, down, left, right, space, or a letter (e.g. cmd+s)."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject UIKey::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    const QJsonObject modifier{{QStringLiteral("type"), QStringLiteral("string")},
                               {QStringLiteral("enum"), QJsonArray{QStringLiteral("cmd"), QStringLiteral("shift"),
                                                                   QStringLiteral("option"), QStringLiteral("control")}}};
    return objectSchema({{QStringLiteral("key"), text},
                         {QStringLiteral("modifiers"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), modifier}}},
                         {QStringLiteral("app"), text}},
                        {QStringLiteral("key")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> UIKey::confirmation(const ToolArguments &arguments) const
{
    return appConfirmation(arguments, *m_services);
}

bool UIKey::allowedBefore(const ToolArguments &arguments, const ToolContext &context) const
{
    return appAllowedBefore(arguments, context, *m_services);
}

QCoro::Task<std::expected<ToolReply, ToolError>> UIKey::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    const auto app = co_await actionTarget(arguments, services, context.turn());
    if (!app)
        co_return std::unexpected(app.error());
    const QString key = stringArg(QStringLiteral("key"), arguments).value_or(QString());
    const std::optional<quint32> symbol = keySymbolForName(key.toLower());
    if (!symbol)
        co_return std::unexpected(ToolError{QStringLiteral("Unknown key.")});

    if (auto front = co_await bringToFront(services->windows, *app); !front)
        co_return std::unexpected(front.error());
    co_await sleepFor(kBeforePressing);
    if (wasStopped(context))
        co_return std::unexpected(ToolError{uitext::kStopped});
    if (services->windows->keyboardFocusPid() != app->pid)
        co_return std::unexpected(ToolError{
            QStringLiteral("%1 no longer has the keyboard focus, so nothing was pressed. Click into it, then ask again.")
                .arg(appName(*app, QStringLiteral("The app")))});
    const auto pressed = co_await services->input->pressKey(
        *symbol, modifiersFor(stringListArg(QStringLiteral("modifiers"), arguments)));
    if (!pressed)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't press the key: %1.").arg(pressed.error())});
    co_return jsonReply(QJsonObject{{QStringLiteral("pressed"), key}});
}

} // namespace mivel
