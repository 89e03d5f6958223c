#include "routines/routinestore.h"

#include <QDir>
#include <algorithm>

namespace mivel {
namespace {

std::optional<QString> fileIn(const std::optional<QString> &folder, const QString &name)
{
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(name);
}

const StoreFormat kFormat{json::DateForm::SecondsSince1970, FileMode::OwnerOnly};

} // namespace

std::optional<Routine> findRoutine(const QList<Routine> &routines, const QString &text)
{
    for (const Routine &routine : routines)
        if (routine.name.compare(text, Qt::CaseInsensitive) == 0)
            return routine;
    // An empty text is contained in every name but names none of them.
    if (text.isEmpty())
        return std::nullopt;
    for (const Routine &routine : routines)
        if (routine.name.contains(text, Qt::CaseInsensitive))
            return routine;
    return std::nullopt;
}

RoutineStore::RoutineStore(std::optional<QString> folder)
    : m_routines(fileIn(folder, routinesFileName()), {}, kFormat)
    , m_runs(fileIn(folder, runsFileName()), {}, kFormat)
{
}

QList<Routine> RoutineStore::routines() const
{
    return m_routines.read([](const StoredList<Routine> &list) { return list.entries; });
}

QList<RoutineRun> RoutineStore::runs() const
{
    return m_runs.read([](const StoredList<RoutineRun> &list) { return list.entries; });
}

QList<QJsonValue> RoutineStore::unknownRoutines() const
{
    return m_routines.read([](const StoredList<Routine> &list) { return list.unknown; });
}

QList<QJsonValue> RoutineStore::unknownRuns() const
{
    return m_runs.read([](const StoredList<RoutineRun> &list) { return list.unknown; });
}

std::optional<Routine> RoutineStore::find(const QString &text) const
{
    return findRoutine(routines(), text);
}

std::expected<void, QString> RoutineStore::upsert(const Routine &routine)
{
    // What stood there before, to put back when the save fails.
    std::optional<Routine> before;
    m_routines.modify([&](StoredList<Routine> &list) {
        for (Routine &stored : list.entries) {
            if (stored.id == routine.id) {
                before = stored;
                stored = routine;
                return;
            }
        }
        list.entries << routine;
    });
    // Only a routines file that couldn't be written takes the change back: once it is on disk
    // the store shows it, whatever becomes of the runs file after it.
    bool routinesWritten = false;
    auto saved = save(&routinesWritten);
    if (!saved && !routinesWritten) {
        m_routines.modify([&](StoredList<Routine> &list) {
            for (qsizetype i = 0; i < list.entries.size(); ++i) {
                if (list.entries[i].id != routine.id || list.entries[i] != routine)
                    continue; // changed again meanwhile: that change stands
                if (before)
                    list.entries[i] = *before;
                else
                    list.entries.removeAt(i);
                return;
            }
        });
    }
    return saved;
}

std::expected<void, QString> RoutineStore::remove(const QUuid &id)
{
    std::optional<std::pair<qsizetype, Routine>> removed;
    m_routines.modify([&](StoredList<Routine> &list) {
        for (qsizetype i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].id == id) {
                removed = std::pair{i, list.entries.takeAt(i)};
                return;
            }
    });
    if (!removed)
        return {};
    bool routinesWritten = false;
    auto saved = save(&routinesWritten);
    if (!saved && !routinesWritten)
        m_routines.modify([&](StoredList<Routine> &list) {
            list.entries.insert(std::min(removed->first, list.entries.size()), removed->second);
        });
    return saved;
}

std::expected<void, QString> RoutineStore::addRun(const RoutineRun &run, qsizetype kept)
{
    m_runs.modify([&](StoredList<RoutineRun> &list) {
        list.entries << run;
        if (list.entries.size() > kept)
            list.entries.remove(0, list.entries.size() - kept);
    });
    auto saved = save();
    if (!saved)
        m_runs.modify([&](StoredList<RoutineRun> &list) { list.entries.removeIf([&](const RoutineRun &r) { return r.id == run.id; }); });
    return saved;
}

std::expected<void, QString> RoutineStore::save()
{
    return save(nullptr);
}

std::expected<void, QString> RoutineStore::save(bool *routinesWritten)
{
    if (auto written = m_routines.save(); !written)
        return written;
    if (routinesWritten)
        *routinesWritten = true;
    if (auto written = m_runs.save(); !written)
        return written;
    std::function<void()> hook;
    {
        QMutexLocker locker(&m_hookLock);
        hook = m_onChange;
    }
    if (hook)
        hook();
    return {};
}

void RoutineStore::setOnChange(std::function<void()> onChange)
{
    QMutexLocker locker(&m_hookLock);
    m_onChange = std::move(onChange);
}

} // namespace mivel
