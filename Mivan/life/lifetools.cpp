#include "life/lifetools.h"

#include "agent/tools/toolarguments.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

namespace mivel {

namespace {

QString dashboardDescription(bool documentsKept)
{
    return documentsKept
               ? QStringLiteral("Open Money & documents: this month's spending by category, what's coming up to pay, "
                                "and the documents to renew.")
               : QStringLiteral("Open Money on the dashboard: this month's spending by category, what's coming up to "
                                "pay, bills and subscriptions.");
}

} // namespace

MoneyDashboardTool::MoneyDashboardTool(LifeToolServices services)
    : MivanTool(ToolTraits{QStringLiteral("money_dashboard"), dashboardDescription(services.documentsKept), Risk::Safe,
                           false})
    , m_services(std::move(services))
{
}

QJsonObject MoneyDashboardTool::schema() const
{
    QJsonArray tabs{QStringLiteral("money")};
    if (m_services.documentsKept)
        tabs.append(QStringLiteral("documents"));
    return objectSchema(
        {{QStringLiteral("tab"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), tabs}}}});
}

QCoro::Task<std::expected<ToolReply, ToolError>> MoneyDashboardTool::run(ToolArguments arguments, ToolContext &) const
{
    const bool documents = m_services.documentsKept
                           && stringArg(QStringLiteral("tab"), arguments) == std::optional<QString>(QStringLiteral("documents"));
    if (!m_services.showLife)
        co_return std::unexpected(ToolError{QStringLiteral("The dashboard can't be opened here.")});
    // Windows are shown on the main thread.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [show = m_services.showLife, documents] { show(documents); }, Qt::QueuedConnection);
    else
        m_services.showLife(documents);
    co_return jsonReply(QJsonObject{{QStringLiteral("opened"), documents ? QStringLiteral("Documents") : QStringLiteral("Money")}});
}

QList<ToolPtr> lifeTools(const LifeToolServices &services)
{
    return {std::make_shared<MoneyDashboardTool>(services)};
}

} // namespace mivel
