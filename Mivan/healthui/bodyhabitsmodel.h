#pragma once

// The Body & habits part's own cards (BodyHabitsSection.qml, Mivel.HealthArea): the "Today"
// quick log, the weight card with its goal editor, the supplements card with its editor, and the
// blood pressure card (bodyhabits.h makes every text). The store is read on a worker at every
// `reload` (the page calls it when the health model has read the store again, and after each of
// the cards' own changes); the weight goal and the profile's "hide weight" are read from the
// settings on the main thread.
//
// A tap of the quick log adds one hand log (on a worker): the header says "+espresso noted" for
// 2.5 s (a later tap's text stays until its own time is up) and the health model reads the store
// again. Supplements are added, marked stopped or removed on a worker, the goal saved in the
// settings. A save that fails is `problem`, which says what was kept.

#include "app/clocktext.h"
#include "healthui/bodyhabits.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

class BodyHabitsModel : public QObject
{
    Q_OBJECT
    // {caffeine ("158 mg"), water ("1.5 L"), mood (1 to 5, 0: none today), tip (absent: none)}
    Q_PROPERTY(QVariantMap today READ today NOTIFY changed)
    // The last tap's confirmation while on show ("+espresso noted", "Mood noted"), else empty.
    Q_PROPERTY(QString logged READ logged NOTIFY loggedChanged)
    // bodyhabits.h's weightCard; empty: the card isn't shown (no weigh-in in 90 days, or the
    // profile hides weight).
    Q_PROPERTY(QVariantMap weight READ weight NOTIFY changed)
    // bodyhabits.h's supplementsCard.
    Q_PROPERTY(QVariantMap supplements READ supplements NOTIFY changed)
    // bodyhabits.h's pressureCard; empty: no reading in 30 days.
    Q_PROPERTY(QVariantMap pressure READ pressure NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // Why the last change couldn't be saved (empty: nothing to say).
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    struct Services {
        std::function<HealthStore &()> store;
        SettingsStore *settings = nullptr; // the weight goal and the profile; none: neither
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
        std::function<HourCycle()> clockHours;
        // The insights' sure findings (the late-caffeine tip); none: no tip.
        std::function<QList<LifeFinding>()> sureFindings;
        // Tells the health page's model to read the store again after a quick log.
        std::function<void()> healthChanged;
        // Runs `done` on this thread after `ms` (the confirmation's clearing); none: a timer.
        std::function<void(int ms, std::function<void()> done)> later;
    };

    // What one reading of the store holds (made on the worker).
    struct Snapshot {
        QList<HealthLog> caffeineLogs;
        QList<HealthLog> moodLogs;
        QList<DailyMetric> caffeine;
        QList<DailyMetric> water;
        QList<DailyMetric> weight;
        std::optional<DailyMetric> bodyFat;
        QList<HealthReading> pressure;
        QList<Supplement> supplements;
        QHash<QString, QList<LabMarker>> markers; // the linked markers' results
    };
    [[nodiscard]] static Snapshot read(const HealthStore &store, const QDateTime &now);

    explicit BodyHabitsModel(Services services, QObject *parent = nullptr);
    ~BodyHabitsModel() override;

    [[nodiscard]] QVariantMap today() const { return m_today; }
    [[nodiscard]] QString logged() const { return m_logged; }
    [[nodiscard]] QVariantMap weight() const { return m_weight; }
    [[nodiscard]] QVariantMap supplements() const { return m_supplements; }
    [[nodiscard]] QVariantMap pressure() const { return m_pressure; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool working() const { return m_working > 0; }

    // Reads the store again on a worker.
    Q_INVOKABLE void reload();
    // One tap of the quick log: a log of `kind` ("caffeine", "water", "mood") and `value`, with
    // `confirmation` in the header.
    Q_INVOKABLE void noteHabit(const QString &kind, double value, const QString &confirmation);

    // The weight chart for a plot of `width` × `height`: {path, goalY (absent: no goal)}.
    Q_INVOKABLE QVariantMap weightChart(double width, double height) const;
    // The weigh-in nearest the pointer at `x` (its index, -1: none), where it sits, its bubble.
    Q_INVOKABLE int weightSnap(double width, double x) const;
    Q_INVOKABLE double weightX(double width, int index) const { return m_chart.xOf(width, index); }
    Q_INVOKABLE QVariantMap weightBubble(int index) const;
    // The goal editor: {target, by (90 days on), earliest (14 days on), removable (a goal is
    // stored)} as it opens, its pace line {text, warn}, Save and Remove.
    Q_INVOKABLE QVariantMap goalEditor() const;
    Q_INVOKABLE QVariantMap goalPace(double target, const QDateTime &by) const;
    Q_INVOKABLE bool saveGoal(double target, const QDateTime &by);
    Q_INVOKABLE bool removeGoal();

    // The supplement editor's watch line for a name, and its Add (false: the name is blank).
    Q_INVOKABLE QString watchText(const QString &name) const { return supplementWatchText(name); }
    Q_INVOKABLE bool addSupplement(const QString &name, const QString &dose, const QDateTime &started,
                                   const QString &perDay, const QString &packSize, bool medicine);
    // "Stopped taking it" (kept with today's stop date) and "Remove" (every record of that id).
    Q_INVOKABLE void stopSupplement(const QString &id);
    Q_INVOKABLE void removeSupplement(const QString &id);

    // Waits for the worker's reading or change under way; nothing is applied afterwards.
    void shutDown();
    // Waits for what runs now (tests).
    void waitForWork();

Q_SIGNALS:
    void changed();
    void loggedChanged();
    void problemChanged();
    void workingChanged();

private:
    void apply(const Snapshot &snapshot);
    void setProblem(const QString &problem);
    template<class Work, class Done>
    void runOffMain(Work work, Done done);
    void changeSupplements(const QString &id, bool stop);

    Services m_s;
    QVariantMap m_today;
    QString m_logged;
    QVariantMap m_weight;
    QVariantMap m_supplements;
    QVariantMap m_pressure;
    WeightChart m_chart;
    bool m_loaded = false;
    QString m_problem;
    int m_working = 0;
    bool m_shutDown = false;
    quint64 m_generation = 0;
    QList<Supplement> m_taken; // the snapshot's supplements, for stop and remove
    QList<QFuture<void>> m_work;
};

} // namespace mivel::health
