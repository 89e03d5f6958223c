#include "ui/planprogress.h"

#include <QCoreApplication>

#include <algorithm>

namespace mivel {

PlanProgress::Status PlanProgress::statusFrom(const QString &name)
{
    if (name == QLatin1String("running"))
        return Status::Running;
    if (name == QLatin1String("done"))
        return Status::Done;
    if (name == QLatin1String("failed"))
        return Status::Failed;
    if (name == QLatin1String("skipped"))
        return Status::Skipped;
    return Status::Pending;
}

QString PlanProgress::text(const QStringList &statusNames)
{
    const auto done = std::count_if(statusNames.begin(), statusNames.end(),
                                    [](const QString &s) { return statusFrom(s) == Status::Done; });
    return QCoreApplication::translate("PlanCardView", "%1 of %2").arg(done).arg(statusNames.size());
}

PlanProgress::StepLook PlanProgress::look(Status status)
{
    StepLook look;
    switch (status) {
    case Status::Pending:
        look.markSymbol = QStringLiteral("circle");
        look.dimmed = true;
        break;
    case Status::Running:
        look.spinner = true;
        look.semibold = true;
        break;
    case Status::Done:
        look.markSymbol = QStringLiteral("checkmark.circle.fill");
        look.markTint = MarkTint::Green;
        break;
    case Status::Failed:
        look.markSymbol = QStringLiteral("xmark.circle.fill");
        look.markTint = MarkTint::Red;
        break;
    case Status::Skipped:
        look.markSymbol = QStringLiteral("minus.circle");
        look.dimmed = true;
        look.struck = true;
        break;
    }
    return look;
}

} // namespace mivel
