#pragma once

// The today page's stat cards as a model (`stats` of TodayPage.qml): one card per summary of the
// page's overview model, rebuilt when its summaries change, when the day's sources publish and on
// the minute's tick, never on a redraw. The figures the comparisons read besides the summaries
// (the days of recovery, the month's spending, the subscriptions) come from the stores on a
// worker, at most once a minute; the day's work days and trips from the sources on the main
// thread; the next bill from the bills on the main thread.
//
//   day::StatCards cards(feed);
//   engine.setInitialProperties({{"stats", QVariant::fromValue<QObject *>(&cards)}});
//
// `shutDown` (and the destructor) stop the tick and wait for a read still running.

#include "day/todaysources.h"
#include "overview/overviewmodel.h"
#include "overview/statcard.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include <functional>

namespace mivel::day {

struct StatFeed {
    // The summaries (and `open`): the page's overview model.
    QPointer<overview::OverviewModel> overview;
    // The day's parts, main thread (the overview's `readDay` over the sources).
    std::function<void(overview::Inputs &)> day;
    // The stores' parts, on a worker (the overview's `readStores`); none: the comparisons that
    // need them fall back to the tiles' details.
    std::function<overview::Inputs(QDateTime now, QList<Trip> trips)> stores;
    // The first bill due within three days while the bills feature is on (main thread).
    std::function<std::optional<BillDue>(QDateTime now)> bill;
    // The sources whose signals say the day's parts changed; may be null.
    QPointer<TodaySources> dayChanges;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TripClock()> clock = [] { return TripClock::desktop(); };
};

class StatCards final : public QObject
{
    Q_OBJECT
    // [StatCardText::toMap()] in the summaries' order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
public:
    static constexpr int kTickMs = 60000;

    explicit StatCards(StatFeed feed, QObject *parent = nullptr);
    ~StatCards() override;

    [[nodiscard]] QVariantList cards() const { return m_cards; }
    [[nodiscard]] const QList<StatCardText> &cardList() const { return m_list; }
    [[nodiscard]] bool reading() const { return m_reader.isRunning(); }

    Q_INVOKABLE void refresh();
    // Opens the card's section at its primary tile's focus (the overview's own link).
    Q_INVOKABLE void open(const QString &section);
    // The section picture's width for the card's width.
    Q_INVOKABLE double artWidth(double cardWidth) const { return statArtWidth(cardWidth); }
    void shutDown();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    void readStores(const QDateTime &now, const QList<Trip> &trips);

    StatFeed m_feed;
    QTimer m_tick;
    bool m_shutDown = false;
    overview::Inputs m_stores;
    QDateTime m_lastRead;
    QFutureWatcher<overview::Inputs> m_reader;
    QList<StatCardText> m_list;
    QVariantList m_cards;
};

} // namespace mivel::day
