#pragma once

// LatestHealth: keeps the health numbers fresh when the user looks at them. A pull asks every
// connected source (WHOOP, Fitbit, the phone) for its latest data at once, at most every two
// minutes unless forced, and never while a pull runs. For the pull's budget the views hold
// (`holding`: they show "Getting your latest…"); after it they show what the store has, even
// while a slow source is still working. A caller can also wait for the pull, at most for the
// budget. `done` is called once after every pull.
//
// Lives on the main thread; its sources' pulls run there too.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel::wearables {

class WearableSync;

class LatestHealth final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
    Q_PROPERTY(QStringList failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QDateTime lastPull READ lastPull NOTIFY lastPullChanged)
    // What the last pull's failures said, in one line for the user ("Couldn't get your latest
    // from WHOOP: …"); empty when the last pull failed nowhere.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    static constexpr std::chrono::seconds kThrottle{120};
    static constexpr int kPullDays = 3;

    struct Source {
        QString name;
        std::function<bool()> isOn; // connected now
        // Fetches the source's latest data into the store; the reason when it failed.
        std::function<QCoro::Task<std::expected<void, QString>>()> pull;
    };

    explicit LatestHealth(QObject *parent = nullptr);
    ~LatestHealth() override;

    // Asked anew on every pull.
    void setSources(std::function<QList<Source>()> sources);
    void setDone(std::function<void()> done);
    void setClock(std::function<QDateTime()> now);

    // Starts a pull (see above) and returns at once.
    void pull(bool force, std::chrono::milliseconds budget);
    // Starts a pull, then waits until the running pull ends or `budget` passed.
    [[nodiscard]] QCoro::Task<void> pullAndWait(bool force, std::chrono::milliseconds budget);

    [[nodiscard]] bool holding() const { return m_holding; }
    [[nodiscard]] QStringList failed() const { return m_failed; }
    [[nodiscard]] QDateTime lastPull() const { return m_lastPull.value_or(QDateTime()); }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool running() const { return m_running; }

    // The source a wearable's sync gives: on while `isOn` says so; a pull stores `lastAttemptKey`
    // (through `attempted`) and syncs the last three days.
    [[nodiscard]] static Source wearable(WearableSync &sync, std::function<bool()> isOn,
                                         std::function<void()> attempted = {});

Q_SIGNALS:
    void holdingChanged();
    void failedChanged();
    void lastPullChanged();
    void problemChanged();
    // A pull ended (after `failed` and `lastPull` were set, before `done`).
    void pullEnded();

private:
    struct Run;
    static QCoro::Task<void> pullOne(std::shared_ptr<Run> run, qsizetype index, Source source);
    void sourceEnded(const std::shared_ptr<Run> &run);
    void setHolding(bool holding);

    std::function<QList<Source>()> m_sources;
    std::function<void()> m_done;
    std::function<QDateTime()> m_now;
    bool m_holding = false;
    QStringList m_failed;
    QString m_problem;
    std::optional<QDateTime> m_lastPull;
    bool m_running = false;
    QTimer m_holdTimer;
    std::shared_ptr<Run> m_run;
};

} // namespace mivel::wearables
