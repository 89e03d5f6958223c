#pragma once

// The background refreshes the areas bring (`AreaRefresh`, app/area.h), started by the
// scheduler's minute: each on its own clock and flag. A refresh is due when it has never
// started, or its last start lies more than its interval back (a stamp ahead of the clock, as
// after the clock was set back, counts as none, so it can't hold a refresh back for good). Its
// start is written before it runs, so a run that fails waits its full interval too. A refresh
// whose run is still under way is not started again, so a second start is a no-op, also past
// its time-out: a late run is logged once and waited for, never joined by another (each run
// ends its own outside calls within its time-out).
// Main thread only.

#include "app/area.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace mivel {

class SettingsStore;

class Refreshes : public QObject
{
    Q_OBJECT
public:
    explicit Refreshes(SettingsStore &settings, QObject *parent = nullptr);
    ~Refreshes() override;

    // The refreshes, kept in the order of their steps (equal steps in the order given).
    void use(QList<AreaRefresh> refreshes);

    // Starts the due refreshes whose step lies in [fromStep, toStep], in order; the names started.
    QStringList startDue(const QDateTime &now, int fromStep, int toStep);

    [[nodiscard]] bool running(const QString &name) const;
    // The refreshes' names, in step order.
    [[nodiscard]] QStringList names() const;

private:
    struct Entry {
        AreaRefresh refresh;
        QDateTime lastStart; // in memory; the settings key when the refresh has one
        QDateTime runStarted;
        bool running = false;
        bool toldLate = false; // the run went on past its time-out and the log said so
        quint64 generation = 0;
    };
    [[nodiscard]] QDateTime lastStart(const Entry &entry) const;
    [[nodiscard]] bool due(const Entry &entry, const QDateTime &now) const;

    SettingsStore &m_settings;
    QList<Entry> m_entries;
};

} // namespace mivel
