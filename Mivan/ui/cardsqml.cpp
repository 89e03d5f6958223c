#include "ui/cardsqml.h"

#include "ui/listcardlogic.h"
#include "ui/planprogress.h"

namespace mivel {

int CardsQml::visibleRows(int rowCount, int collapsed, bool showAll) const
{
    return ListCardLogic::visibleRows(rowCount, collapsed, showAll);
}

bool CardsQml::hasToggle(int rowCount, int collapsed) const
{
    return ListCardLogic::hasToggle(rowCount, collapsed);
}

QString CardsQml::toggleText(int rowCount, int collapsed, bool showAll) const
{
    return ListCardLogic::toggleText(rowCount, collapsed, showAll);
}

QString CardsQml::planProgress(const QVariantList &steps) const
{
    QStringList statuses;
    for (const QVariant &step : steps)
        statuses.append(step.toMap().value(QStringLiteral("status")).toString());
    return PlanProgress::text(statuses);
}

QVariantMap CardsQml::stepLook(const QString &status) const
{
    const PlanProgress::StepLook look = PlanProgress::look(PlanProgress::statusFrom(status));
    QString tint = QStringLiteral("dimmed");
    if (look.markTint == PlanProgress::MarkTint::Green)
        tint = QStringLiteral("green");
    else if (look.markTint == PlanProgress::MarkTint::Red)
        tint = QStringLiteral("red");
    return {{QStringLiteral("markSymbol"), look.markSymbol}, {QStringLiteral("markTint"), tint},
            {QStringLiteral("spinner"), look.spinner},        {QStringLiteral("semibold"), look.semibold},
            {QStringLiteral("dimmed"), look.dimmed},          {QStringLiteral("struck"), look.struck}};
}

} // namespace mivel
