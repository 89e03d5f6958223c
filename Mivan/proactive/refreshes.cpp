#include "proactive/refreshes.h"

#include "app/log.h"
#include "app/settingsstore.h"

#include <QPointer>

#include <algorithm>

namespace mivel {

Refreshes::Refreshes(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

Refreshes::~Refreshes() = default;

void Refreshes::use(QList<AreaRefresh> refreshes)
{
    std::stable_sort(refreshes.begin(), refreshes.end(),
                     [](const AreaRefresh &a, const AreaRefresh &b) { return a.step < b.step; });
    m_entries.clear();
    for (AreaRefresh &refresh : refreshes) {
        if (refresh.run)
            m_entries.append(Entry{std::move(refresh), {}, {}, false, false, 0});
    }
}

QDateTime Refreshes::lastStart(const Entry &entry) const
{
    if (entry.refresh.stampKey.isEmpty())
        return entry.lastStart;
    const std::optional<QVariant> stored = m_settings.object(entry.refresh.stampKey);
    if (!stored || stored->typeId() != QMetaType::QDateTime)
        return {};
    return stored->toDateTime();
}

bool Refreshes::due(const Entry &entry, const QDateTime &now) const
{
    const QDateTime last = lastStart(entry);
    if (!last.isValid() || last > now)
        return true;
    return last.secsTo(now) > entry.refresh.every.count();
}

QStringList Refreshes::startDue(const QDateTime &now, int fromStep, int toStep)
{
    QStringList started;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.refresh.step < fromStep || entry.refresh.step > toStep)
            continue;
        if (entry.running) {
            // Never a second run beside one still under way: a run past its time-out is told
            // once in the log and waited for (each run ends its own outside calls by then), so
            // hung runs can't pile up.
            const bool late = entry.runStarted > now || entry.runStarted.secsTo(now) >= entry.refresh.timeOut.count();
            if (late && !entry.toldLate) {
                entry.toldLate = true;
                logLine(QStringLiteral("The %1 refresh has run for more than %2 s; it is waited for.")
                            .arg(entry.refresh.name)
                            .arg(entry.refresh.timeOut.count()));
            }
            continue;
        }
        if (!due(entry, now))
            continue;
        if (entry.refresh.heldBack && entry.refresh.heldBack())
            continue;
        // Written first: a run that fails waits its full interval like one that works.
        entry.lastStart = now;
        if (!entry.refresh.stampKey.isEmpty())
            m_settings.setValue(entry.refresh.stampKey, now);
        entry.running = true;
        entry.toldLate = false;
        entry.runStarted = now;
        const quint64 generation = ++entry.generation;
        const QString name = entry.refresh.name;
        started << name;
        QPointer<Refreshes> self(this);
        QCoro::connect(entry.refresh.run(now), this, [self, name, generation] {
            if (!self)
                return;
            for (Entry &e : self->m_entries) {
                if (e.refresh.name == name && e.generation == generation)
                    e.running = false;
            }
        });
    }
    return started;
}

QStringList Refreshes::names() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names << e.refresh.name;
    return names;
}

bool Refreshes::running(const QString &name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry &e) { return e.refresh.name == name && e.running; });
}

} // namespace mivel
