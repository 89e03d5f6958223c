#include "agent/tools/uimenutool.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/uitargets.h"

#include "platform/signalwait.h"

#include <QLocale>

namespace mivel {

UIMenu::UIMenu(ScreenToolServicesPtr services)
    : MivanTool(ToolTraits{QStringLiteral("ui_menu"),
                           QStringLiteral("Choose a menu command in an app by its path, e.g. [\"File\", \"Export\u2026\"] "
                                          "or [\"View\", \"Show Sidebar\"]."),
                           Risk::Safe, false})
    , m_services(std::move(services))
{
}

QJsonObject UIMenu::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("path"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), text}}},
                         {QStringLiteral("app"), text}},
                        {QStringLiteral("path")});
}

std::expected<std::optional<ConfirmRequest>, ToolError> UIMenu::confirmation(const ToolArguments &arguments) const
{
    return appConfirmation(arguments, *m_services);
}

std::optional<qsizetype> UIMenu::match(const QStringList &titles, const QString &component)
{
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (titles[i].compare(component, Qt::CaseInsensitive) == 0)
            return i;
    const QLocale locale;
    const QString needle = locale.toLower(QString(component).remove(QChar(0x2026)));
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (locale.toLower(titles[i]).contains(needle))
            return i;
    return std::nullopt;
}

bool UIMenu::allowedBefore(const ToolArguments &arguments, const ToolContext &context) const
{
    return appAllowedBefore(arguments, context, *m_services);
}

QCoro::Task<std::expected<ToolReply, ToolError>> UIMenu::run(ToolArguments arguments, ToolContext &context) const
{
    const ScreenToolServicesPtr services = m_services;
    const auto app = targetApp(arguments, *services->windows, services->ownPid, services->ownAppId);
    if (!app)
        co_return std::unexpected(app.error());
    allowInTurn(*services, context.turn(), *app);
    const QStringList path = stringListArg(QStringLiteral("path"), arguments);
    if (path.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("Give the menu path.")});
    if (!co_await services->automation->available())
        co_return std::unexpected(ToolError{uitext::kActionsNeedAccessibility});

    services->windows->activate(app->pid);
    const std::optional<AccessibleRef> bar = co_await services->automation->menuBar(app->pid);
    if (!bar)
        co_return std::unexpected(ToolError{QStringLiteral("That app has no menu bar.")});

    AccessibleRef current = *bar;
    for (qsizetype level = 0; level < path.size(); ++level) {
        if (wasStopped(context))
            co_return std::unexpected(ToolError{uitext::kStopped});
        QList<AccessibleRef> children = co_await services->automation->children(current);
        // A pressed menu title holds its open menu as its only child.
        if (children.size() == 1) {
            const QString onlyRole = co_await services->automation->role(children.first());
            if (onlyRole == QLatin1String("AXMenu"))
                children = co_await services->automation->children(children.first());
        }
        QStringList titles;
        for (const AccessibleRef &child : std::as_const(children))
            titles << (co_await services->automation->title(child)).value_or(QString());

        const QString &component = path[level];
        const std::optional<qsizetype> found = match(titles, component);
        if (!found) {
            QStringList options;
            for (const QString &title : std::as_const(titles))
                if (!title.isEmpty() && options.size() < kMostOptionsListed)
                    options << title;
            co_return std::unexpected(ToolError{QStringLiteral("No \u201c%1\u201d there. Options: %2.")
                                                    .arg(component, options.join(QStringLiteral(", ")))});
        }
        current = children[*found];
        // An app that refuses the press says so; one that ignores it can't be told apart.
        const bool pressed = co_await services->automation->press(current);
        if (!pressed)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't choose \u201c%1\u201d: the app refused it.")
                                                    .arg(titles[*found])});
        if (level + 1 < path.size())
            co_await sleepFor(kMenuOpens);
    }
    co_return jsonReply(QJsonObject{{QStringLiteral("chose"), path.join(QStringLiteral(" \u203a "))}});
}

} // namespace mivel
