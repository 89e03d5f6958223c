#pragma once

// HealthInsights: what the on-device health analysis last concluded (the links found between
// habits and outcomes, tomorrow's recovery forecast, the early warning against the user's last
// month, the sleep coach's result) and the 120-day table they were computed from; and when they
// are computed:
//
//   - `scheduleRefresh` on a change of the health store (or another source of the day table):
//     a refresh 8 s later when there never was one, else once the last one is 10 minutes old (at
//     least 8 s); each further change before then replaces the waiting one; a change of many
//     days at once (an import) refreshes at once, whatever the age of the last refresh;
//   - `refreshIfStale(now, minimumAge)`: views ask with 3 hours, the area 20 s after
//     launch and then every 3 hours with 3 hours, the scheduled refresh with 0.
//
// One computation runs at a time, on a worker thread of low priority; a request while it runs
// queues exactly one more, run when it ends. Results are applied on the main thread in one go
// (days, findings, forecast, warning, sleep, then `updated`); observers hear only of values that
// changed. When a refresh turns up an early warning that the previous one didn't have, one
// notice a day tells it ("health:warning:<day>", until midnight; "health.warning.told" holds the
// day once the queue's told record holds the key). Nothing is stored on disk here: the user's
// answers on a finding ("That's right", "Not right" and why) are handed to `Services::answer`
// (the signal marks, which the links read at the next run) and change the list at once; a run
// that began before an answer gets it applied too.
//
// The engines (`Engines`) are handed in: the forecast is `RecoveryForecast` over the table; an
// engine that is none leaves its result empty. `shutDown` stops the timers and waits for a
// computation under way; nothing is applied after it. Main thread only.

#include "healthstore/daytable.h"
#include "healthstore/healthnotice.h"
#include "healthstore/recoveryforecast.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

enum class Confidence { Low, Medium, High };

// One link between a habit and an outcome, as the insights engine gives it.
struct LifeFinding {
    QString id;
    QString title;
    QString advice;
    QString basis;
    QString symbol;
    std::optional<bool> good; // good for the user, bad, or neutral (none)
    double score = 0;
    Confidence tier = Confidence::Low;
    double withMean = 0;
    double withoutMean = 0;
    int withCount = 0;
    int withoutCount = 0;
    DayFeature driver = DayFeature::Sleep;
    DayFeature outcome = DayFeature::Sleep;
    QString family;
    bool operator==(const LifeFinding &) const = default;
};

// The findings that reach past health: every one not of the health family, and the health ones
// whose driver or outcome is a work habit (focus, meetings, late screen, hours at the computer,
// late meetings). Order kept.
[[nodiscard]] QList<LifeFinding> beyondHealth(const QList<LifeFinding> &findings);

struct EarlyWarningResult {
    QStringList signs;
    QString title;
    QString detail;
    double score = 0;
    bool operator==(const EarlyWarningResult &) const = default;
};

struct SleepResult {
    double need = 0; // hours
    bool personal = false;
    double debt = 0; // hours owed this week
    int nights = 0;
    bool operator==(const SleepResult &) const = default;
};

// A line about health (the daily brief's, the morning's estimate of tomorrow).
struct HealthNote {
    QString title;
    QString detail;
    QString symbol;
    QString tint; // "#RRGGBB"
    bool operator==(const HealthNote &) const = default;
};

// One insight as the phone's health snapshot carries it.
struct InsightItem {
    QString id;
    QString title;
    QString detail;
    QString basis;
    QString symbol;
    QString tint;
    bool operator==(const InsightItem &) const = default;
};

// What one refresh computes, in the order it is applied.
struct InsightResults {
    QList<LifeDay> days;
    QList<LifeFinding> findings;
    std::optional<RecoveryForecast::Result> forecast;
    std::optional<EarlyWarningResult> warning;
    std::optional<SleepResult> sleep;
};

class HealthInsights : public QObject
{
    Q_OBJECT
    // [{id, title, advice, basis, symbol, good (absent: neutral), tier: "high"/"medium",
    //   withMean, withoutMean, withCount, withoutCount, outcome (the feature's name)}]
    Q_PROPERTY(QVariantList sureFindings READ sureFindingsList NOTIFY findingsChanged)
    Q_PROPERTY(QVariantList maybeFindings READ maybeFindingsList NOTIFY findingsChanged)
    // {value, range, drivers, tips, basis}; empty without a forecast
    Q_PROPERTY(QVariantMap forecast READ forecastMap NOTIFY forecastChanged)
    // The sentence saying why there is no forecast (empty with one or before the first refresh).
    Q_PROPERTY(QString noForecast READ noForecast NOTIFY forecastChanged)
    // {signs, title, detail}; empty without a warning
    Q_PROPERTY(QVariantMap warning READ warningMap NOTIFY warningChanged)
    // {need, personal, debt, nights}; empty without a result
    Q_PROPERTY(QVariantMap sleep READ sleepMap NOTIFY sleepChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // The table's days with a recovery or a sleep value (what the engine learns from).
    Q_PROPERTY(int recordedDays READ recordedDays NOTIFY daysChanged)

public:
    struct Engines {
        std::function<QList<LifeFinding>(const QList<LifeDay> &days, double confidenceBar)> findings;
        // The forecast, or the sentence why there is none.
        std::function<std::expected<RecoveryForecast::Result, QString>(const QList<LifeDay> &days)> forecast;
        std::function<std::optional<EarlyWarningResult>(const QList<LifeDay> &days)> warning;
        std::function<std::optional<SleepResult>(const QList<LifeDay> &days)> sleep;
    };
    // The store's own engine: the recovery forecast over the table. The area runs the health
    // coach's full set (`insightEngines`, healthcoach/insightengines.h: the habit and outcome
    // links, the early warning and the sleep coach beside it).
    [[nodiscard]] static Engines standardEngines();

    struct Services {
        SettingsStore *settings = nullptr;
        // The day table at `now` (on the worker).
        std::function<QList<LifeDay>(const QDateTime &now)> days;
        Engines engines;
        // The bar health findings must reach now (0.75 unless told otherwise).
        std::function<double(const QDateTime &now)> confidenceBar;
        // Records finding ids as shown to the user.
        std::function<void(const QStringList &ids, const QDateTime &now)> markShown;
        // Puts a notice on the queue and delivers; whether the queue's told record holds a key.
        std::function<bool(const HealthQueueNotice &notice, const QDateTime &now)> post;
        std::function<bool(const QString &key)> told;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // Keeps the user's answer on a finding: `reason` empty, it is right; else why it is not
        // ("notReal", "wrongPerson", "alreadyDone", "dontCare").
        std::function<void(const QString &id, const QString &reason)> answer;
        // Sends a request to the user's AI in the chat beside the page (a fresh conversation).
        std::function<void(const QString &request)> ask;
    };

    explicit HealthInsights(Services services, QObject *parent = nullptr);
    ~HealthInsights() override;

    // How much of the day table a change touched: `Many` (an import) doesn't wait.
    enum class Change { Few, Many };
    void scheduleRefresh(Change change = Change::Few);
    void refreshIfStale(const QDateTime &now, double minimumAgeSeconds);
    // Stops the waiting refresh and waits for the one running; nothing is applied afterwards.
    void shutDown();

    [[nodiscard]] const QList<LifeFinding> &findings() const { return m_results.findings; }
    [[nodiscard]] QList<LifeFinding> highConfidenceFindings() const;
    [[nodiscard]] QList<LifeFinding> mediumConfidenceFindings() const;
    [[nodiscard]] const std::optional<RecoveryForecast::Result> &forecastResult() const { return m_results.forecast; }
    [[nodiscard]] const std::optional<EarlyWarningResult> &warningResult() const { return m_results.warning; }
    [[nodiscard]] const std::optional<SleepResult> &sleepResult() const { return m_results.sleep; }
    [[nodiscard]] const QList<LifeDay> &days() const { return m_results.days; }
    [[nodiscard]] QDateTime updated() const { return m_updated; }
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] bool again() const { return m_again; }
    // The wait of the scheduled refresh (none when none waits).
    [[nodiscard]] std::optional<int> pendingDelaySeconds() const;
    [[nodiscard]] QString noForecast() const { return m_noForecast; }
    [[nodiscard]] int recordedDays() const;

    // "That's right": the answer is kept and every finding with `id` becomes sure at once.
    Q_INVOKABLE void confirmFinding(const QString &id);
    // "Not right" with a reason's raw value: the answer is kept and the findings with `id` go at
    // once. An unknown reason changes nothing.
    Q_INVOKABLE void dismissFinding(const QString &id, const QString &reason);
    // Hands the findings with these ids (in the list's order) to the user's AI; only on a click.
    Q_INVOKABLE void askAbout(const QStringList &ids);
    // The section came into view: a refresh when the last one is 3 hours old or there is none.
    Q_INVOKABLE void refreshWhenStale();

    // The brief's line: the warning, else the sure finding shown least recently
    // ("brief.health.shown" rotates them by day).
    [[nodiscard]] std::optional<HealthNote> briefNote(const QDateTime &now);
    // "Tomorrow's recovery: about 66" with the first tip or driver.
    [[nodiscard]] std::optional<HealthNote> tomorrowNote() const;
    // The warning first, then the first five sure findings.
    [[nodiscard]] QList<InsightItem> phoneInsights() const;

    [[nodiscard]] QVariantList sureFindingsList() const;
    [[nodiscard]] QVariantList maybeFindingsList() const;
    [[nodiscard]] QVariantMap forecastMap() const;
    [[nodiscard]] QVariantMap warningMap() const;
    [[nodiscard]] QVariantMap sleepMap() const;

    // Applies one refresh's results (the main thread's half of a refresh).
    void apply(InsightResults results, const QDateTime &now);

    static constexpr double kStaleSeconds = 10800;
    static constexpr std::array<const char *, 4> kNotRightReasons = {"notReal", "wrongPerson", "alreadyDone",
                                                                     "dontCare"};
    static constexpr int kDebounceSeconds = 600;
    static constexpr int kFirstDelaySeconds = 8;
    static constexpr auto kBriefShownKey = "brief.health.shown";
    static constexpr auto kWarningToldKey = "health.warning.told";

Q_SIGNALS:
    void findingsChanged();
    void forecastChanged();
    void warningChanged();
    void sleepChanged();
    void updatedChanged();
    void workingChanged();
    void daysChanged();
    // A refresh's results were applied.
    void refreshed();

private:
    void start(const QDateTime &now);
    void finished();
    void postWarning(const QString &title, const QString &detail, const QDateTime &now);
    void setWorking(bool working);
    // `findings` with the user's answers of this run of the app applied.
    [[nodiscard]] QList<LifeFinding> answered(QList<LifeFinding> findings) const;
    void setFindings(QList<LifeFinding> findings);

    Services m_services;
    InsightResults m_results;
    QString m_noForecast;
    QDateTime m_updated;
    bool m_working = false;
    bool m_again = false;
    bool m_shutDown = false;
    QTimer m_pending;
    QThreadPool m_pool;
    QFutureWatcher<std::pair<InsightResults, QString>> m_watcher;
    QDateTime m_startedAt;
    QHash<QString, bool> m_answers; // finding id → right (true) or not right (false)
};

// The request that hands findings to the user's AI: an opening line, one "• title (basis)" line
// per finding, and the question.
[[nodiscard]] QString askAboutText(const QList<LifeFinding> &findings);

} // namespace mivel::health
