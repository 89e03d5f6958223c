#include "overview/overviewmodel.h"

#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel::overview {

namespace {

QString heading(Section section)
{
    switch (section) {
    case Section::Today:
        return QStringLiteral("Today");
    case Section::Health:
        return QStringLiteral("Health");
    case Section::Work:
        return QStringLiteral("Work");
    case Section::Life:
        return QStringLiteral("Life");
    case Section::Trips:
        return QStringLiteral("Trips");
    }
    return QString();
}

QString stateName(Tile::State state)
{
    switch (state) {
    case Tile::State::Loading:
        return QStringLiteral("loading");
    case Tile::State::Empty:
        return QStringLiteral("empty");
    case Tile::State::Ready:
        return QStringLiteral("ready");
    }
    return QString();
}

} // namespace

QUrl cardLink(const Summary &summary)
{
    QUrl url(QStringLiteral("mivel://dashboard"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("section"), sectionName(summary.section));
    if (summary.primary.focus)
        query.addQueryItem(QStringLiteral("focus"), *summary.primary.focus);
    url.setQuery(query);
    return url;
}

QVariantMap cardMap(const Summary &summary, const QLocale &locale)
{
    const Tile &t = summary.primary;
    QVariantList bars;
    for (double bar : t.bars)
        bars << bar;
    QVariantList lines;
    for (const Line &line : t.lines)
        lines << QVariantMap{{QStringLiteral("lead"), line.lead},
                             {QStringLiteral("text"), line.text},
                             {QStringLiteral("tint"), line.tint.value_or(QString())}};
    QVariantList chips;
    for (const Chip &chip : summary.chips)
        chips << QVariantMap{{QStringLiteral("symbol"), chip.symbol},
                             {QStringLiteral("text"), chip.text},
                             {QStringLiteral("tint"), chip.tint},
                             {QStringLiteral("help"), chip.help}};
    return {{QStringLiteral("section"), sectionName(summary.section)},
            {QStringLiteral("heading"), heading(summary.section)},
            {QStringLiteral("title"), t.title},
            {QStringLiteral("symbol"), t.symbol},
            {QStringLiteral("tint"), t.tint},
            {QStringLiteral("state"), stateName(t.state)},
            {QStringLiteral("value"), t.state == Tile::State::Ready ? t.displayValue(locale) : QString()},
            {QStringLiteral("unit"), t.state == Tile::State::Ready ? t.unit : QString()},
            {QStringLiteral("detail"), t.detail},
            {QStringLiteral("progress"), t.progress.value_or(-1.0)},
            {QStringLiteral("bars"), bars},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("route"), t.route},
            {QStringLiteral("link"), cardLink(summary).toString()}};
}

OverviewModel::OverviewModel(Feed feed, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
{
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &OverviewModel::refresh);
    m_tick.start();
    connect(&m_reader, &QFutureWatcher<Inputs>::finished, this, [this] {
        if (m_shutDown || m_reader.isCanceled())
            return;
        m_stores = m_reader.result();
        m_storesRead = true;
        rebuild();
    });
    if (day::TodaySources *changes = m_feed.dayChanges.data())
        for (auto signal : {&day::TodaySources::briefChanged, &day::TodaySources::tripsChanged,
                            &day::TodaySources::promisesChanged, &day::TodaySources::weekChanged})
            connect(changes, signal, this, &OverviewModel::rebuild);
    refresh();
}

OverviewModel::~OverviewModel()
{
    shutDown();
}

void OverviewModel::shutDown()
{
    m_shutDown = true;
    m_tick.stop();
    m_reader.waitForFinished();
}

void OverviewModel::refresh()
{
    if (m_shutDown)
        return;
    rebuild();
    const QDateTime now = m_feed.now();
    if (!m_reader.isRunning() && (!m_lastRead.isValid() || m_lastRead.secsTo(now) >= kTickMs / 1000 - 1
                                  || m_lastRead > now))
        readStores();
}

void OverviewModel::readStores()
{
    if (!m_feed.stores)
        return;
    const QDateTime now = m_feed.now();
    m_lastRead = now;
    m_reader.setFuture(QtConcurrent::run([stores = m_feed.stores, now, trips = m_lastTrips] { return stores(now, trips); }));
}

void OverviewModel::rebuild()
{
    if (m_shutDown)
        return;
    Inputs in = m_stores;
    in.now = m_feed.now();
    in.clock = m_feed.clock();
    in.brief.reset();
    in.trips.reset();
    in.promises.reset();
    in.week.reset();
    if (m_feed.day)
        m_feed.day(in);
    m_lastTrips = in.trips.value_or(QList<Trip>());
    QList<Tile> built = tiles(in);
    if (!m_storesRead && m_feed.stores) {
        // Until the first read of the stores is in, their tiles wait rather than say "nothing".
        for (Tile &t : built)
            if (t.id != QLatin1String("today") && t.id != QLatin1String("todo") && t.id != QLatin1String("trip")
                && t.id != QLatin1String("promises") && t.id != QLatin1String("work")) {
                t.state = Tile::State::Loading;
                t.detail.clear();
            }
    }
    QList<Summary> cards = summaries(built, in.clock.locale);
    const QString line = overview::summaryLine(built, in.clock.locale);
    if (built == m_tiles && cards == m_summaries && line == m_line)
        return;
    m_tiles = std::move(built);
    m_summaries = std::move(cards);
    m_line = line;
    m_cards.clear();
    for (const Summary &summary : std::as_const(m_summaries))
        m_cards << cardMap(summary, in.clock.locale);
    Q_EMIT changed();
}

void OverviewModel::open(const QString &section)
{
    if (m_shutDown || !m_feed.openUrl)
        return;
    for (const Summary &summary : std::as_const(m_summaries))
        if (sectionName(summary.section) == section) {
            m_feed.openUrl(cardLink(summary));
            return;
        }
}

} // namespace mivel::overview
