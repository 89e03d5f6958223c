#pragma once

// The today page's overview cards (OverviewCards.qml in Mivel.Overview): the one summary line
// and the four section cards (health, work, life, trips), each its primary tile's figure, detail,
// bars, lines and chips. Two kinds of input: what the day's sources already hold (the brief, the
// trips, the promises and the work days, read on the main thread whenever they publish and on
// the minute's tick, with the trips' entry flags) and the stores' parts (money, subscriptions,
// documents, health, food), read on a worker by `Feed::stores` at most once a minute. A rebuild is the pure
// `overview::tiles` and `summaries` over copies: no store is read on the main thread.
//
//   overview::OverviewModel model(feed);
//   engine.setInitialProperties({{"overview", QVariant::fromValue<QObject *>(&model)}});
//
// `shutDown` (and the destructor) stop the tick and wait for a worker read still running.

#include "day/todaysources.h"
#include "overview/overview.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace mivel::overview {

struct Feed {
    // The day's parts, on the main thread (cheap: copies of what the day's sources hold):
    // fills `brief`, `trips`, `promises`, `week`, `memoryOn` and `entry` of the inputs.
    std::function<void(Inputs &)> day;
    // The stores' parts, on a worker: fills the rest (money, upcoming, documents, readiness,
    // recoveryWeek, training, meals, goals, hideCalories, mealPhoto, markers). `trips` is the
    // day's trips as last read. None: those tiles say how to get data.
    std::function<Inputs(QDateTime now, QList<Trip> trips)> stores;
    // The sources whose signals say the day's parts changed; may be null.
    QPointer<day::TodaySources> dayChanges;
    // Opens a link of the app ("mivel://dashboard?section=health&focus=training").
    std::function<void(const QUrl &)> openUrl;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TripClock()> clock = [] { return TripClock::desktop(); };
};

// A card's map for the view: {"section", "heading", "title", "symbol", "tint", "state",
// "value", "unit", "detail", "progress" (-1: none), "bars", "lines" [{"lead","text","tint"}],
// "chips" [{"symbol","text","tint","help"}], "route", "link"}.
[[nodiscard]] QVariantMap cardMap(const Summary &summary, const QLocale &locale);
// The link a section card opens: the section's page, at the tile's focus when it has one.
[[nodiscard]] QUrl cardLink(const Summary &summary);

class OverviewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
public:
    static constexpr int kTickMs = 60000;

    explicit OverviewModel(Feed feed, QObject *parent = nullptr);
    ~OverviewModel() override;

    [[nodiscard]] QString summaryLine() const { return m_line; }
    [[nodiscard]] QVariantList cards() const { return m_cards; }
    [[nodiscard]] const QList<Tile> &tileList() const { return m_tiles; }
    [[nodiscard]] const QList<Summary> &summaryList() const { return m_summaries; }
    [[nodiscard]] bool reading() const { return m_reader.isRunning(); }

    // Rebuilds from the day's parts and the stores' last read; starts a read of the stores when
    // none runs and the last one is a minute old.
    Q_INVOKABLE void refresh();
    // Opens the card's section (by its section name).
    Q_INVOKABLE void open(const QString &section);
    // No tick, no reads and no rebuild after this; waits for a read still running.
    void shutDown();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    void readStores();

    Feed m_feed;
    QTimer m_tick;
    bool m_shutDown = false;
    Inputs m_stores;
    bool m_storesRead = false;
    QDateTime m_lastRead;
    QList<Trip> m_lastTrips;
    QFutureWatcher<Inputs> m_reader;
    QList<Tile> m_tiles;
    QList<Summary> m_summaries;
    QString m_line;
    QVariantList m_cards;
};

} // namespace mivel::overview
