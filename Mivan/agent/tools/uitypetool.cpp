#include "agent/tools/uitypetool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/uikeys.h"
#include "agent/tools/uitargets.h"

#include "platform/signalwait.h"

namespace mivel {
namespace {

ToolError focusLeft(const DesktopApp &app, qsizetype typed, qsizetype total)
{
    const QString name = appName(app, QStringLiteral("the app"));
    if (typed == 0)
        return {QStringLiteral("Stopped typing: %1 no longer has the keyboard focus, so nothing was typed. Click into "
                               "it, then ask again.")
                    .arg(name)};
    return {QStringLiteral("Stopped typing: %1 lost the keyboard focus, so only %2 of %3 characters were typed. "
                           "Click into it, then ask again.")
                .arg(name)
                .arg(typed)
                .arg(total)};
}

} // namespace

UIType::UIType(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{QStringLiteral("ui_type"),
                           QStringLiteral("Type text into a field (id from ui_elements), or into whatever has focus. The "
                                          "user allows this once per app per task."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject UIType::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("text"), text},
                         {QStringLiteral("id"), text},
                         {QStringLiteral("app"), text},
                         {QStringLiteral("replace"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}},
                        {QStringLiteral("text")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> UIType::confirmation(const ToolArguments &arguments) const
{
    return appConfirmation(arguments, *m_services);
}

bool UIType::allowedBefore(const ToolArguments &arguments, const ToolContext &context) const
{
    return appAllowedBefore(arguments, context, *m_services);
}

QCoro::Task<std::expected<ToolReply, ToolError>> UIType::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    const auto app = co_await actionTarget(arguments, services, context.turn());
    if (!app)
        co_return std::unexpected(app.error());
    const QString text = stringArg(QStringLiteral("text"), arguments).value_or(QString());
    const qsizetype total = characterCount(text);

    const std::optional<QString> id = stringArg(QStringLiteral("id"), arguments);
    const std::optional<AccessibleRef> element = id ? services->elements->lookup(app->pid, *id) : std::nullopt;
    if (element) {
        co_await services->automation->focus(*element);
        if (boolArg(QStringLiteral("replace"), arguments) == true) {
            const bool replaced = co_await services->automation->setText(*element, text);
            if (replaced)
                co_return jsonReply(QJsonObject{{QStringLiteral("typed"), double(total)}, {QStringLiteral("into"), *id}});
        }
    }

    if (auto front = co_await bringToFront(services->windows, *app); !front)
        co_return std::unexpected(front.error());
    co_await sleepFor(kBeforeTyping);
    qsizetype typed = 0;
    for (const QString &chunk : textChunks(kChunkCharacters, text)) {
        if (wasStopped(context))
            co_return std::unexpected(ToolError{uitext::kStopped});
        // The user may have clicked elsewhere since the last piece: keys go to the focus.
        if (services->windows->keyboardFocusPid() != app->pid)
            co_return std::unexpected(focusLeft(*app, typed, total));
        if (auto sent = co_await services->input->typeText(chunk); !sent)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't type: %1.").arg(sent.error())});
        typed += characterCount(chunk);
        co_await sleepFor(kBetweenChunks);
    }
    co_return jsonReply(QJsonObject{{QStringLiteral("typed"), double(total)}});
}

} // namespace mivel
