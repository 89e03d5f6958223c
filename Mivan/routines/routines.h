#pragma once

// The one interface through which the rest of the app reaches the user's automations: the
// routines in stored order (the habit suggestions, the quick commands and the automations page
// read them), their runs, finding one by the name the user says, and adding or replacing one.
// RoutineStore is the app's one implementation.

#include "routines/routine.h"

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

class Routines
{
public:
    virtual ~Routines() = default;

    // Every routine, enabled or not, in stored order.
    [[nodiscard]] virtual QList<Routine> routines() const = 0;
    // Every run kept, in stored order.
    [[nodiscard]] virtual QList<RoutineRun> runs() const = 0;
    // The first routine named `text` in any letter case, else the first whose name contains it
    // in any letter case; none for an empty text that names none.
    [[nodiscard]] virtual std::optional<Routine> find(const QString &text) const = 0;
    // Replaces the routine with the same id where it stands, or adds it at the end, and saves.
    // When it can't be saved nothing changes and the error says why in the app's words.
    virtual std::expected<void, QString> upsert(const Routine &routine) = 0;
    // Takes out the routine with this id (nothing when there is none) and saves; when it can't
    // be saved the routine stays.
    virtual std::expected<void, QString> remove(const QUuid &id) = 0;
    // Adds a run at the end, keeping the newest `kept`, and saves; a failed save keeps nothing.
    virtual std::expected<void, QString> addRun(const RoutineRun &run, qsizetype kept) = 0;
};

} // namespace mivel
