#include "agent/chat/planstate.h"

#include <utility>

namespace mivel {

PlanState::PlanState(const Card::Plan &plan)
    : m_title(plan.title)
    , m_steps(plan.steps)
{
}

void PlanState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void PlanState::setSteps(const QList<Card::Plan::Step> &steps)
{
    m_steps = steps;
    Q_EMIT stepsChanged();
}

QVariantList PlanState::stepRows() const
{
    QVariantList rows;
    rows.reserve(m_steps.size());
    for (const auto &step : m_steps)
        rows << QVariantMap{{QStringLiteral("title"), step.title},
                            {QStringLiteral("status"), planStatusName(step.status)}};
    return rows;
}

} // namespace mivel
