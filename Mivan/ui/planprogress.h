#pragma once

#include <QString>
#include <QStringList>

namespace mivel {

// A plan card's done count and how each step is drawn by its status.
struct PlanProgress {
    enum class Status { Pending, Running, Done, Failed, Skipped };
    // "pending", "running", "done", "failed", "skipped"; anything else reads as pending.
    [[nodiscard]] static Status statusFrom(const QString &name);

    // "2 of 5": steps done of all steps.
    [[nodiscard]] static QString text(const QStringList &statusNames);

    // The look of one step.
    enum class MarkTint { Dimmed, Green, Red };
    struct StepLook {
        QString markSymbol; // empty for the running step, which shows a spinner instead
        MarkTint markTint = MarkTint::Dimmed;
        bool spinner = false;
        bool semibold = false; // the running step's title
        bool dimmed = false;   // pending and skipped titles
        bool struck = false;   // skipped titles
    };
    [[nodiscard]] static StepLook look(Status status);
};

} // namespace mivel
