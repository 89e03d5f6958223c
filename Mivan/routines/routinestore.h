#pragma once

// The routines and their runs, kept in "routines.json" and "routine-runs.json" of one folder
// (the data folder): each a JSON array, dates as seconds since 1970, written atomically, 0600.
//
//   RoutineStore store(dataFolder());
//   store.upsert(routine);           // both files are written, then onChange runs
//
// Entries this build can't read (a trigger kind of a newer build, a damaged entry) are kept as
// they were and written back after the others. A file that isn't a JSON array is set aside as
// "routines.unreadable-<UTC stamp>.json" and the store starts without its entries; when it can't
// be set aside it stays, and nothing is written over it.

#include "app/privatestore.h"
#include "routines/routines.h"

#include <QMutex>

#include <functional>

namespace mivel {

class RoutineStore final : public Routines
{
public:
    // Reads both files from `folder` at once; none: kept in memory only.
    explicit RoutineStore(std::optional<QString> folder);

    [[nodiscard]] static QString routinesFileName() { return QStringLiteral("routines.json"); }
    [[nodiscard]] static QString runsFileName() { return QStringLiteral("routine-runs.json"); }

    [[nodiscard]] QList<Routine> routines() const override;
    [[nodiscard]] QList<RoutineRun> runs() const override;
    [[nodiscard]] std::optional<Routine> find(const QString &text) const override;
    std::expected<void, QString> upsert(const Routine &routine) override;
    std::expected<void, QString> remove(const QUuid &id) override;
    std::expected<void, QString> addRun(const RoutineRun &run, qsizetype kept) override;

    // The entries of each file that this build can't read, as they were read.
    [[nodiscard]] QList<QJsonValue> unknownRoutines() const;
    [[nodiscard]] QList<QJsonValue> unknownRuns() const;

    // Writes "routines.json", then "routine-runs.json", then calls onChange. The first failure
    // stops it and is returned; onChange is not called then.
    std::expected<void, QString> save();

    // Called after each save that reached both files, on the saving thread.
    void setOnChange(std::function<void()> onChange);

private:
    // save(), telling whether "routines.json" was written.
    std::expected<void, QString> save(bool *routinesWritten);

    PrivateStore<StoredList<Routine>> m_routines;
    PrivateStore<StoredList<RoutineRun>> m_runs;
    QMutex m_hookLock;
    std::function<void()> m_onChange;
};

// The first of `routines` named `text` in any letter case, else the first whose name contains it.
[[nodiscard]] std::optional<Routine> findRoutine(const QList<Routine> &routines, const QString &text);

} // namespace mivel
