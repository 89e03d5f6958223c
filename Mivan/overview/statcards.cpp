#include "overview/statcards.h"

#include <QtConcurrent/QtConcurrentRun>

namespace mivel::day {

StatCards::StatCards(StatFeed feed, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
{
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &StatCards::refresh);
    m_tick.start();
    connect(&m_reader, &QFutureWatcher<overview::Inputs>::finished, this, [this] {
        if (m_shutDown || m_reader.isCanceled())
            return;
        m_stores = m_reader.result();
        rebuild();
    });
    if (overview::OverviewModel *model = m_feed.overview.data())
        connect(model, &overview::OverviewModel::changed, this, &StatCards::rebuild);
    if (TodaySources *changes = m_feed.dayChanges.data())
        for (auto signal : {&TodaySources::briefChanged, &TodaySources::tripsChanged, &TodaySources::weekChanged})
            connect(changes, signal, this, &StatCards::refresh);
    refresh();
}

StatCards::~StatCards()
{
    shutDown();
}

void StatCards::shutDown()
{
    m_shutDown = true;
    m_tick.stop();
    m_reader.waitForFinished();
}

void StatCards::refresh()
{
    if (m_shutDown)
        return;
    rebuild();
}

void StatCards::readStores(const QDateTime &now, const QList<Trip> &trips)
{
    if (!m_feed.stores || m_reader.isRunning())
        return;
    // At most once a minute (a clock set back reads again).
    if (m_lastRead.isValid() && m_lastRead <= now && m_lastRead.secsTo(now) < kTickMs / 1000 - 1)
        return;
    m_lastRead = now;
    m_reader.setFuture(QtConcurrent::run([stores = m_feed.stores, now, trips] { return stores(now, trips); }));
}

void StatCards::rebuild()
{
    if (m_shutDown)
        return;
    overview::Inputs in;
    in.now = m_feed.now();
    in.clock = m_feed.clock();
    in.recoveryWeek = m_stores.recoveryWeek;
    in.money = m_stores.money;
    in.upcoming = m_stores.upcoming;
    if (m_feed.day)
        m_feed.day(in);
    readStores(in.now, in.trips.value_or(QList<Trip>{}));
    const std::optional<BillDue> bill = m_feed.bill ? m_feed.bill(in.now) : std::nullopt;
    QList<StatCardText> list;
    if (const overview::OverviewModel *model = m_feed.overview.data())
        for (const overview::Summary &summary : model->summaryList())
            list << statCard(summary, in, bill);
    if (list == m_list)
        return;
    m_list = std::move(list);
    m_cards.clear();
    for (const StatCardText &card : std::as_const(m_list))
        m_cards << card.toMap();
    Q_EMIT changed();
}

void StatCards::open(const QString &section)
{
    if (m_shutDown)
        return;
    if (overview::OverviewModel *model = m_feed.overview.data())
        model->open(section);
}

} // namespace mivel::day
