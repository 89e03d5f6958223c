#include "day/todaymodel.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/undojournal.h"
#include "healthcoach/readiness.h"
#include "life/cards/comingup.h"
#include "money/bills.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace mivel::day {
namespace {

QString hoursOf(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0 min");
    return health::hoursText(double(seconds) / 3600.0);
}

bool timedBusy(const brief::Event &e)
{
    return e.busy && !e.allDay && e.start.isValid() && e.end.isValid();
}

QString weekdayOf(const QDateTime &now, const TripClock &clock)
{
    const QDate day = now.toTimeZone(clock.userZone()).date();
    return clock.locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
}

QString dateOf(const QDateTime &now, const TripClock &clock)
{
    const QDate day = now.toTimeZone(clock.userZone()).date();
    if (clock.locale.language() != QLocale::C)
        if (std::optional<QString> text = skeletonText(day, QTime(12, 0), "dMMMM", clock.locale))
            return *text;
    return QString::number(day.day()) + u' ' + clock.locale.monthName(day.month(), QLocale::LongFormat);
}

} // namespace

QString suggestionTitle(const EnergyDay::Move &move)
{
    const qsizetype cut = move.title.indexOf(QStringLiteral(" · "));
    const QString shortTitle = (cut < 0 ? move.title : move.title.left(cut)).trimmed().toLower();
    return QStringLiteral("Better time for ") + (shortTitle.isEmpty() ? QStringLiteral("this block") : shortTitle);
}

QString suggestionBasis(const health::Readiness &readiness)
{
    if (readiness.sleep || readiness.recovery)
        return QStringLiteral("a typical day and your sleep");
    return QStringLiteral("a typical day");
}

bool likelyDip(const brief::Event &event, const EnergyDay::Plan &plan)
{
    if (!plan.dip || !std::ranges::any_of(plan.moves, [&](const EnergyDay::Move &m) { return m.id == event.id; }))
        return false;
    const QDateTime end = std::max(event.end, event.start);
    return event.start <= plan.dip->end && end >= plan.dip->start;
}

QString countdownText(qint64 seconds)
{
    const qint64 minutes = std::max<qint64>(1, seconds / 60);
    if (minutes < 60)
        return QStringLiteral("in %1 min").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("in %1 h").arg(minutes / 60);
    return QStringLiteral("in %1 h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString lengthText(double seconds)
{
    const qint64 minutes = std::max<qint64>(1, std::llround(seconds / 60.0));
    if (minutes <= 59)
        return QStringLiteral("%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1 h").arg(minutes / 60);
    return QStringLiteral("%1 h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString loadLine(const QList<brief::Event> &events, const QDateTime &now)
{
    QList<brief::Event> timed;
    for (const brief::Event &e : events)
        if (timedBusy(e))
            timed << e;
    if (timed.isEmpty())
        return QStringLiteral("a free day");
    std::ranges::stable_sort(timed, [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
    // Only the gaps before the events still to come count, from now on.
    qint64 free = 0;
    QDateTime cursor = now;
    for (const brief::Event &e : std::as_const(timed)) {
        if (e.end <= now)
            continue;
        if (e.start > cursor)
            free += cursor.secsTo(e.start);
        if (e.end >= cursor)
            cursor = e.end;
    }
    QString line = QStringLiteral("%1 event%2").arg(timed.size()).arg(timed.size() == 1 ? "" : "s");
    if (free >= kFreeCountsSeconds)
        line += QStringLiteral(" · %1 free").arg(lengthText(double(free)));
    return line;
}

QString eventTimeText(const brief::Event &event, const TripClock &clock)
{
    if (event.allDay)
        return QStringLiteral("All day");
    return clockText(event.start, clock) + QStringLiteral("–") + clockText(event.end, clock);
}

std::optional<QString> eventZoneText(const brief::Event &event, const TripClock &clock)
{
    if (event.allDay || !event.start.isValid() || event.start.timeSpec() != Qt::TimeZone)
        return std::nullopt;
    const QTimeZone own = event.start.timeZone();
    const QTimeZone user = clock.userZone();
    if (!own.isValid() || own.offsetFromUtc(event.start) == user.offsetFromUtc(event.start))
        return std::nullopt;
    TripClock there = clock;
    there.zone = own;
    return clockText(event.start, there) + u' ' + zoneName(own, event.start);
}

QString hourLabel(const QDateTime &at, int hour, bool twelveHour, const TripClock &clock)
{
    if (!twelveHour)
        return QStringLiteral("%1").arg(hour % 24, 2, 10, QLatin1Char('0'));
    // The clock's own hour with its AM or PM, the minutes left out: "9 AM".
    QString text = clockText(at, clock);
    const qsizetype colon = text.indexOf(u':');
    if (colon > 0 && colon + 3 <= text.size())
        text.remove(colon, 3);
    return text;
}

bool joinShown(const brief::Event &event, const QDateTime &now)
{
    if (!event.join || now.secsTo(event.start) >= kJoinBeforeSeconds || event.end <= now)
        return false;
    const QUrl link(*event.join, QUrl::StrictMode);
    return link.isValid() && !link.scheme().isEmpty();
}

QString planTitle(const DayPlan &plan, bool added)
{
    if (added)
        return QStringLiteral("In your calendar");
    if (!plan.blocks.isEmpty())
        return QStringLiteral("%1 to-do%2 fitted into your free time")
            .arg(plan.blocks.size())
            .arg(plan.blocks.size() == 1 ? "" : "s");
    if (plan.empty)
        return *plan.empty;
    return QStringLiteral("Nothing fits today");
}

ActivityEntry planLogEntry(const QList<PlanBlock> &blocks, const QUuid &undo, const QDateTime &now, const TripClock &clock)
{
    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = now;
    entry.tool = QStringLiteral("plan_my_day");
    entry.title = plannedTitle(blocks.size());
    QStringList detail;
    for (const PlanBlock &b : blocks)
        detail << clockText(b.start, clock) + u' ' + b.item.title;
    entry.detail = detail.join(QStringLiteral(", "));
    entry.origin = QStringLiteral("Today");
    entry.ok = true;
    entry.undoIDs = {undo};
    return entry;
}

QString planDetail(const DayPlan &plan, bool added)
{
    if (plan.blocks.isEmpty() && !plan.left.isEmpty()) {
        QStringList titles;
        for (const PlanItem &item : plan.left)
            titles << item.title;
        return QStringLiteral("Didn't fit: ") + titles.join(QStringLiteral(", "));
    }
    if (added)
        return QStringLiteral("Undo takes them out again");
    qint64 taken = 0;
    for (const PlanBlock &b : plan.blocks)
        taken += b.start.secsTo(b.end);
    return QStringLiteral("Dashed below · takes %1 of %2 free").arg(hoursOf(taken), hoursOf(qint64(plan.free)));
}

QString dueLabel(const std::optional<QDateTime> &due, const QDateTime &now, const TripClock &clock)
{
    if (!due || !due->isValid())
        return QStringLiteral("today");
    const QTimeZone zone = clock.userZone();
    const QDateTime local = due->toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    if (local.date() < today) {
        const qint64 days = std::max<qint64>(1, local.date().daysTo(today));
        return QStringLiteral("overdue · %1 day%2").arg(days).arg(days == 1 ? "" : "s");
    }
    if (local.time() == QTime(0, 0))
        return QStringLiteral("due ") + relativeDayLabel(*due, now, clock.locale);
    if (local.date() == today)
        return QStringLiteral("due ") + clockText(*due, clock);
    return QStringLiteral("due ") + relativeDayLabel(*due, now, clock.locale) + u' ' + clockText(*due, clock);
}

QDateTime tripEnd(const Trip &trip)
{
    if (trip.arrives && trip.arrives->isValid())
        return *trip.arrives;
    return trip.departs.addSecs(3600);
}

double TimelineSpan::y(const QDateTime &at) const
{
    return double(top.secsTo(at)) / 3600.0 * kHourHeight;
}

TimelineSpan timelineSpan(const QList<brief::Event> &timed, const UserProfile &profile, QDate day, const QTimeZone &zone,
                          const std::optional<QDateTime> &now)
{
    int first = std::clamp(profile.workStart, 0, 23);
    int last = std::clamp(std::max(profile.workEnd, profile.workStart + 1), 1, 24);
    const QDateTime dayTop = dayStart(day, zone);
    const QDateTime dayBottom = dayStart(day.addDays(1), zone);
    // Half an hour at least on either side of now, within the day.
    if (now && *now >= dayTop && *now < dayBottom) {
        const double hour = double(dayTop.secsTo(*now)) / 3600.0;
        first = std::min(first, std::max(0, int(std::floor(hour - 0.5))));
        last = std::max(last, std::min(24, int(std::ceil(hour + 0.5))));
    }
    for (const brief::Event &e : timed) {
        const QDateTime start = std::max(e.start, dayTop).toTimeZone(zone);
        const QDateTime end = std::min(e.end, dayBottom).toTimeZone(zone);
        if (start.date() == day)
            first = std::min(first, start.time().hour());
        if (end >= dayBottom)
            last = 24;
        else if (end.date() == day)
            last = std::max(last, end.time().hour() + (end.time().minute() > 0 || end.time().second() > 0 ? 1 : 0));
    }
    TimelineSpan span;
    span.top = wallHour(day, first, zone);
    span.bottom = last >= 24 ? dayBottom : wallHour(day, last, zone);
    for (int h = first; h < last; ++h) {
        const QDateTime at = wallHour(day, h, zone);
        // A skipped hour gives the next existing moment: the next row's, so it has none.
        if (at.toTimeZone(zone).time().hour() != h)
            continue;
        span.hours << std::pair{at, h};
    }
    return span;
}

std::optional<double> freeLabelY(double top, double bottom)
{
    if (bottom - top < 24)
        return std::nullopt;
    const double mid = top + (bottom - top) / 2;
    const double line = std::round(mid / kHourHeight) * kHourHeight;
    if (std::abs(mid - line) >= 9)
        return mid;
    // Off the line with the whole label inside the stretch: below it, else above it, else as far
    // from it as the stretch allows; never over the events around it.
    const double low = top + kFreeLabelHalf;
    const double high = bottom - kFreeLabelHalf;
    for (const double at : {line + 13, line - 13})
        if (at >= low && at <= high)
            return at;
    const double below = std::clamp(line + 13, low, high);
    const double above = std::clamp(line - 13, low, high);
    return std::abs(below - line) >= std::abs(above - line) ? below : above;
}

QList<Placed> placeEvents(const QList<Interval> &events)
{
    QList<Placed> placed(events.size());
    qsizetype groupStart = 0;
    QDateTime groupEnd;
    QList<QDateTime> columnEnds; // the end of the last event in each column of the group
    auto closeGroup = [&](qsizetype end) {
        for (qsizetype i = groupStart; i < end; ++i)
            placed[i].columns = int(columnEnds.size());
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Interval &e = events[i];
        if (i > groupStart && e.start >= groupEnd) {
            closeGroup(i);
            groupStart = i;
            columnEnds.clear();
        }
        qsizetype column = 0;
        while (column < columnEnds.size() && columnEnds[column] > e.start)
            ++column;
        if (column == columnEnds.size())
            columnEnds << e.end;
        else
            columnEnds[column] = e.end;
        placed[i].column = int(column);
        groupEnd = i == groupStart ? e.end : std::max(groupEnd, e.end);
    }
    closeGroup(events.size());
    return placed;
}

TodayModel::TodayModel(TodayServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (TodaySources *sources = m_services.sources.data()) {
        connect(sources, &TodaySources::briefChanged, this, &TodayModel::refresh);
        connect(sources, &TodaySources::tripsChanged, this, &TodayModel::refresh);
        connect(sources, &TodaySources::promisesChanged, this, &TodayModel::refresh);
    }
    // An undone settling brings its row back and reloads what shows the store.
    connect(&m_needsUndo, &UndoBarModel::undone, this, [this] {
        if (m_shutDown)
            return;
        m_gone.remove(m_needsUndoKey);
        m_needsUndoKey.clear();
        rebuild();
        if (m_services.reloadDashboard)
            m_services.reloadDashboard();
    });
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &TodayModel::refresh);
    m_tick.start();
    refresh();
}

TodayModel::~TodayModel() = default;

void TodayModel::shutDown()
{
    m_shutDown = true;
    m_tick.stop();
    m_needsUndo.dismiss();
    m_services.sources = nullptr;
}

UserProfile TodayModel::profile() const
{
    if (m_services.profile)
        return m_services.profile();
    if (m_services.settings)
        return UserProfile::load(*m_services.settings);
    return {};
}

QList<QObject *> TodayModel::promises() const
{
    QList<QObject *> rows;
    for (const auto &[key, row] : m_promiseRows)
        if (row)
            rows << row.data();
    return rows;
}

void TodayModel::refresh()
{
    TodaySources *sources = m_services.sources.data();
    m_brief = sources ? sources->brief() : std::nullopt;
    m_tripList = sources && sources->trips() ? *sources->trips() : QList<Trip>{};
    rebuild();
}

void TodayModel::rebuild()
{
    const QDateTime now = m_services.now();
    const TripClock clock = m_services.clock();
    const QTimeZone zone = clock.userZone();
    const UserProfile user = profile();
    m_weekday = weekdayOf(now, clock);
    m_dateText = dateOf(now, clock);

    m_weatherLine.clear();
    if (m_brief && m_brief->weather) {
        QStringList parts{QString::number(m_brief->weather->now) + QStringLiteral("°")};
        if (!m_brief->weather->place.isEmpty())
            parts << m_brief->weather->place;
        m_weatherLine = parts.join(QStringLiteral(" · "));
    }

    // The day's events: the timed busy ones on the timeline, all-day ones above it (a birthday
    // or a holiday is usually written as free time: shown all the same); free and declined timed
    // events are left out.
    QList<brief::Event> timed;
    m_allDay.clear();
    const QList<brief::Event> all = m_brief ? m_brief->events : QList<brief::Event>{};
    for (const brief::Event &e : all) {
        if (e.allDay) {
            QStringList help;
            for (const QString &part : {e.title.trimmed(), e.place.trimmed()})
                if (!part.isEmpty())
                    help << part;
            m_allDay << QVariantMap{{QStringLiteral("id"), e.id}, {QStringLiteral("title"), e.title}, {QStringLiteral("tint"), e.tint},
                                    {QStringLiteral("help"), help.join(QStringLiteral(" · "))}};
        }
        else if (timedBusy(e))
            timed << e;
    }
    std::ranges::stable_sort(timed, [](const brief::Event &a, const brief::Event &b) { return a.start < b.start; });
    // One in the afternoon written without "13": a clock of AM and PM.
    m_twelveHour = !clockText(QDateTime(now.toTimeZone(zone).date(), QTime(13, 0), zone), clock).contains(QLatin1String("13"));
    m_loadLine = m_brief && !m_brief->calendarBlocked ? loadLine(all, now) : QString();

    const QDate today = now.toTimeZone(zone).date();
    m_span = timelineSpan(timed, user, today, zone, now);
    m_hours.clear();
    for (const auto &[at, hour] : std::as_const(m_span.hours))
        m_hours << QVariantMap{{QStringLiteral("label"), hourLabel(at, hour, m_twelveHour, clock)}, {QStringLiteral("y"), m_span.y(at)}};
    m_timelineHeight = m_span.height();
    m_nowY = now >= m_span.top && now <= m_span.bottom ? m_span.y(now) : -1;
    m_nowLabel = clockText(now, clock);

    QList<Interval> spans;
    // Every event takes a quarter of an hour at least, and the time its shortest block is drawn
    // over, in its column: a short event's block never lies over the next one's.
    const qint64 shortest = std::max<qint64>(900'000, qint64(std::floor(kMinimumBlock / kHourHeight * 3600'000)));
    for (const brief::Event &e : std::as_const(timed))
        spans << Interval{std::max(e.start, m_span.top),
                          std::max(std::min(std::max(e.end, e.start.addMSecs(shortest)), m_span.bottom), std::max(e.start, m_span.top))};
    const QList<Placed> placed = placeEvents(spans);
    suggest(timed, now, user, clock);
    m_events.clear();
    // The next event: the first, in start order, that has not ended. Only it has a countdown and
    // offers Join.
    QString nextId;
    for (const brief::Event &e : std::as_const(timed))
        if (e.end > now) {
            nextId = e.id;
            break;
        }
    for (qsizetype i = 0; i < timed.size(); ++i) {
        const brief::Event &e = timed[i];
        const bool next = e.id == nextId;
        const QString countdown = !next ? QString() : e.start <= now ? QStringLiteral("now") : countdownText(now.secsTo(e.start));
        const double top = m_span.y(spans[i].start);
        // The block's frame; the page draws it 2 shorter, leaving a gap between back-to-back events.
        const double height = std::max(kMinimumBlock, m_span.y(spans[i].end) - top);
        m_events << QVariantMap{{QStringLiteral("id"), e.id},
                                {QStringLiteral("title"), e.title.isEmpty() ? QStringLiteral("Busy") : e.title},
                                {QStringLiteral("time"), eventTimeText(e, clock)},
                                {QStringLiteral("zone"), eventZoneText(e, clock).value_or(QString())},
                                {QStringLiteral("place"), e.place},
                                {QStringLiteral("range"), clockText(e.start, clock) + QStringLiteral("–") + clockText(e.end, clock)
                                                              + QStringLiteral(" · ") + lengthText(double(e.start.secsTo(e.end)))},
                                {QStringLiteral("video"), e.join.has_value()},
                                {QStringLiteral("tint"), e.tint},
                                {QStringLiteral("countdown"), countdown},
                                {QStringLiteral("join"), next && height - 2 >= kJoinBlockHeight && joinShown(e, now)},
                                {QStringLiteral("next"), next},
                                {QStringLiteral("planned"), isPlanned(e)},
                                {QStringLiteral("past"), e.end <= now},
                                {QStringLiteral("dip"), likelyDip(e, m_energy)},
                                {QStringLiteral("y"), top},
                                {QStringLiteral("height"), height},
                                {QStringLiteral("column"), placed[i].column},
                                {QStringLiteral("columns"), placed[i].columns}};
    }

    m_timed = timed;

    // The promise rows: kept across passes by key (a settled row stays settled until the
    // sources drop it), made for new ones.
    const QList<brief::Promise> open = m_services.sources ? m_services.sources->promises() : QList<brief::Promise>{};
    brief::BriefPromiseRowServices rowServices;
    rowServices.marks = m_services.marks;
    rowServices.reloadDashboard = m_services.reloadDashboard;
    rowServices.now = m_services.now;
    rowServices.settled = [self = QPointer<TodayModel>(this)](Undoable undo) {
        if (!self || self->m_shutDown)
            return;
        self->m_needsUndoKey.clear();
        self->m_needsProblem.clear();
        self->m_needsUndo.offer(std::move(undo));
    };
    m_promiseRows = brief::keepPromiseRows(m_promiseRows, open, rowServices, this);
    buildNeeds(now, clock);

    buildComingUp(now, clock);

    m_noticed.clear();
    m_learned.clear();
    const QList<health::LifeFinding> found = m_services.findings ? m_services.findings() : QList<health::LifeFinding>{};
    if (!found.isEmpty())
        m_noticed = {{QStringLiteral("title"), found.first().title},
                     {QStringLiteral("basis"), found.first().basis},
                     {QStringLiteral("help"), found.first().title + QStringLiteral(" From ") + found.first().basis
                                                  + QStringLiteral(", on this computer — something only Mivel sees both sides of.")}};
    if (found.size() >= 2)
        for (qsizetype i = 0; i < std::min<qsizetype>(kLearnedShown, found.size()); ++i)
            m_learned << QVariantMap{{QStringLiteral("title"), found[i].title},
                                     {QStringLiteral("basis"), found[i].basis},
                                     {QStringLiteral("symbol"), found[i].symbol.isEmpty() ? QStringLiteral("sparkles") : found[i].symbol}};
    placeBlocks();
    Q_EMIT changed();
    Q_EMIT suggestionsChanged();
}

static double parcelShare(const std::optional<Order::Status> &status)
{
    if (!status)
        return 0.1;
    switch (*status) {
    case Order::Status::Ordered: return 0.15;
    case Order::Status::Shipped: return 0.4;
    case Order::Status::InTransit: return 0.6;
    case Order::Status::OutForDelivery: return 0.85;
    case Order::Status::Delivered: return 1.0;
    case Order::Status::Returned:
    case Order::Status::Cancelled: return 0.1;
    }
    return 0.1;
}

static QString parcelDetail(const Order &order, const QDateTime &now, const TripClock &clock)
{
    QStringList parts;
    if (order.status)
        parts << orderStatusLabel(*order.status);
    if (order.eta && order.eta->isValid()) {
        const QTimeZone zone = clock.userZone();
        const QDate day = order.eta->toTimeZone(zone).date();
        parts << (day == now.toTimeZone(zone).date() ? QStringLiteral("today")
                                                     : clock.locale.dayName(day.dayOfWeek(), QLocale::LongFormat));
    }
    return parts.join(QStringLiteral(" · "));
}

void TodayModel::buildComingUp(const QDateTime &now, const TripClock &clock)
{
    // The next trip not over, by the same end the stat card and the needs-you card go by (its
    // arrival, else an hour after its departure), so the cards beside each other agree.
    m_nextTrip.clear();
    const Trip *next = nullptr;
    for (const Trip &t : std::as_const(m_tripList)) {
        if (tripEnd(t) > now && (!next || t.departs < next->departs))
            next = &t;
    }
    if (next) {
        const auto codeFirst = [](const Trip::Place &p) { return p.code.isEmpty() ? p.city : p.code; };
        m_nextTrip = {{QStringLiteral("headline"), next->to.city.isEmpty() ? next->to.code : next->to.city},
                      {QStringLiteral("status"), countdown(*next, now, std::nullopt, clock).text},
                      {QStringLiteral("route"), codeFirst(next->from) + QStringLiteral(" → ") + codeFirst(next->to)
                                                    + QStringLiteral(" · ") + placeWhen(next->departs, now, next->from, clock)},
                      {QStringLiteral("progress"), next->progress(now)},
                      {QStringLiteral("tint"), next->kind == Trip::Kind::Train ? QStringLiteral("#60A5FA") : QStringLiteral("#F472B6")},
                      {QStringLiteral("flight"), next->kind != Trip::Kind::Train}};
    }
    m_parcels.clear();
    m_parcelCount = 0;
    const bool ordersOn = !m_services.featureOn || m_services.featureOn(LifeFeature::Orders);
    if (m_services.needs.orders && ordersOn) {
        const std::vector<Order> coming = m_services.needs.orders->comingUp(now);
        m_parcelCount = int(coming.size());
        for (std::size_t i = 0; i < coming.size() && i < std::size_t(kParcelsShown); ++i)
            m_parcels << QVariantMap{{QStringLiteral("id"), coming[i].id.toString(QUuid::WithoutBraces)},
                                     {QStringLiteral("merchant"), coming[i].merchant},
                                     {QStringLiteral("detail"), parcelDetail(coming[i], now, clock)},
                                     {QStringLiteral("share"), parcelShare(coming[i].status)}};
    }
}

QString TodayModel::parcelCountText() const
{
    if (m_parcelCount == 0)
        return {};
    return QStringLiteral("%1 parcel%2").arg(m_parcelCount).arg(m_parcelCount == 1 ? "" : "s");
}

void TodayModel::buildNeeds(const QDateTime &now, const TripClock &clock)
{
    m_needRows.clear();
    m_needs.clear();
    m_needsAfter.clear();
    if (!m_brief)
        return;
    const auto on = [this](LifeFeature feature) { return !m_services.featureOn || m_services.featureOn(feature); };
    NeedInputs in;
    in.now = now;
    in.clock = clock;
    in.trips = m_tripList;
    if (m_services.entryFlags)
        in.entry = m_services.entryFlags(m_tripList, now);
    in.passportQuestion = m_services.passportQuestion && m_services.passportQuestion(m_tripList, now);
    in.reminders = m_brief->reminders;
    if (m_services.needs.bills && on(LifeFeature::Bills))
        in.bills = m_services.needs.bills->dueSoon(kBillDays, now);
    if (m_services.needs.looseEnds && on(LifeFeature::LooseEnds))
        in.looseEnds = m_services.needs.looseEnds->open();
    if (m_services.needs.orders && on(LifeFeature::Orders))
        in.returns = m_services.needs.orders->returnsOpen(now);
    in.homeCurrency = m_services.homeCurrency ? m_services.homeCurrency() : QStringLiteral("EUR");
    m_needRows = needRows(in, m_gone);
    for (const NeedRow &row : std::as_const(m_needRows))
        (row.kind == NeedRow::Kind::Return ? m_needsAfter : m_needs) << row.toMap();
    // Settled rows keep their places while the pointer is on the card (earliest place first).
    for (const auto &[after, index, map] : std::as_const(m_heldNeeds)) {
        // A row brought back by Undo stands in its own place.
        const QString key = map.value(QStringLiteral("key")).toString();
        if (std::ranges::any_of(m_needRows, [&](const NeedRow &r) { return r.key == key; }))
            continue;
        QVariantList &list = after ? m_needsAfter : m_needs;
        list.insert(std::min(index, list.size()), map);
    }
}

void TodayModel::holdNeeds(bool held)
{
    if (held == m_needsHeld)
        return;
    m_needsHeld = held;
    if (held || m_heldNeeds.isEmpty())
        return;
    m_heldNeeds.clear();
    rebuild();
}

int TodayModel::needsCount() const
{
    qsizetype count = m_needs.size() + m_needsAfter.size() - m_heldNeeds.size();
    for (const auto &[key, row] : m_promiseRows)
        if (row && !row->gone())
            ++count;
    return int(count);
}

void TodayModel::needsAction(const QString &key, const QString &button)
{
    if (m_shutDown)
        return;
    const auto row = std::ranges::find_if(m_needRows, [&](const NeedRow &r) { return r.key == key; });
    if (row == m_needRows.end())
        return;
    if (button == QLatin1String("choose")) {
        if (m_services.openUrl)
            m_services.openUrl(QUrl(QStringLiteral("mivel://settings?tab=life")));
        return;
    }
    if (button == QLatin1String("reply")) {
        if (row->looseEnd && m_services.reply)
            m_services.reply(*row->looseEnd);
        return;
    }
    const NeedRow settling = *row;
    const NeedSettled settled = settleNeed(settling, button, m_services.needs, m_services.now());
    if (!settled) {
        // Nothing changed: the row stays and says why.
        m_needsProblem = settled.error();
        Q_EMIT changed();
        return;
    }
    m_needsProblem.clear();
    if (m_needsHeld) {
        for (const bool after : {false, true}) {
            const QVariantList &list = after ? m_needsAfter : m_needs;
            for (qsizetype i = 0; i < list.size(); ++i) {
                QVariantMap map = list[i].toMap();
                if (map.value(QStringLiteral("key")).toString() != settling.key)
                    continue;
                map.insert(QStringLiteral("settled"), true);
                m_heldNeeds.append({after, i, map});
            }
        }
        std::ranges::sort(m_heldNeeds, [](const auto &a, const auto &b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
    }
    m_gone.insert(settling.key);
    if (*settled) {
        m_needsUndoKey = settling.key;
        m_needsUndo.offer(**settled);
    }
    rebuild();
    if (m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void TodayModel::needsTap(const QString &key)
{
    const auto row = std::ranges::find_if(m_needRows, [&](const NeedRow &r) { return r.key == key; });
    if (row == m_needRows.end() || !m_services.openUrl)
        return;
    if (row->tap == QLatin1String("trips"))
        m_services.openUrl(QUrl(QStringLiteral("mivel://dashboard?section=trips")));
    else if (row->tap == QLatin1String("orders"))
        m_services.openUrl(QUrl(QStringLiteral("mivel://dashboard?section=life&focus=orders")));
}

EnergyCalendar TodayModel::energyCalendar() const
{
    if (m_services.energyCalendar)
        return m_services.energyCalendar();
    if (m_services.settings)
        return EnergyCalendar::fromSettings(*m_services.settings);
    return {};
}

void TodayModel::suggest(const QList<brief::Event> &timed, const QDateTime &now, const UserProfile &user,
                         const TripClock &clock)
{
    m_suggestions.clear();
    m_energy = {};
    // Nothing to suggest over a calendar Mivel can't read, and nothing new while an applied
    // suggestion can still be taken back.
    if (m_shutDown || !m_brief || m_brief->calendarBlocked || (m_result && m_result->undo))
        return;
    const QTimeZone zone = clock.userZone();
    const QDate today = localDate(now, zone);
    const health::Readiness readiness = m_services.readiness ? m_services.readiness() : health::Readiness{};
    const QStringList notFocus = m_services.settings ? EnergyDay::notFocus(*m_services.settings) : QStringList{};
    askFocus(timed);
    QList<EnergyDay::Block> blocks = EnergyDay::blocks(timed, m_services.focusReading, notFocus, {});
    if (std::ranges::any_of(blocks, [](const EnergyDay::Block &b) { return b.focus; })) {
        // Only a block read as focus needs the calendar's own word (attendees, a writable
        // calendar): read once for each set of events.
        if (!m_facts || m_facts->first != timed)
            m_facts = std::pair{timed, energyCalendar().facts(today)};
        blocks = EnergyDay::blocks(timed, m_services.focusReading, notFocus, m_facts->second);
    }
    m_energy = m_planner.plan(blocks, now, user.workStart, user.workEnd, EnergyDay::inputs(readiness), zone);

    const QString basis = suggestionBasis(readiness);
    for (const EnergyDay::Move &move : std::as_const(m_energy.moves)) {
        const QDateTime end = move.to.addSecs(std::max<qint64>(qint64(move.length), EnergyDay::kSlot));
        const double top = m_span.y(move.to);
        m_suggestions << QVariantMap{
            {QStringLiteral("id"), QStringLiteral("m") + move.id},
            {QStringLiteral("kind"), QStringLiteral("move")},
            {QStringLiteral("title"), suggestionTitle(move)},
            {QStringLiteral("detail"), clockText(move.to, clock) + QStringLiteral(" · estimated from ") + basis},
            {QStringLiteral("y"), top},
            {QStringLiteral("height"), std::max(74.0, m_span.y(end) - top)},
            {QStringLiteral("keep"), QStringLiteral("Keep it")},
            {QStringLiteral("act"), QStringLiteral("Move it")},
            {QStringLiteral("keepHelp"), QStringLiteral("Mivel won't offer to move “%1” again").arg(move.title)},
            {QStringLiteral("actHelp"), QStringLiteral("Moves it in your calendar. Undo puts it back.")}};
    }
    const double dismissed = m_services.settings ? m_services.settings->doubleValue(QString::fromUtf8(kOfferDismissedKey)) : 0;
    if (m_energy.newFocus && dismissed != double(dayStart(today, zone).toSecsSinceEpoch())) {
        const Interval focus = *m_energy.newFocus;
        const double top = m_span.y(focus.start);
        m_suggestions << QVariantMap{
            {QStringLiteral("id"), QStringLiteral("f") + QString::number(focus.start.toSecsSinceEpoch())},
            {QStringLiteral("kind"), QStringLiteral("focus")},
            {QStringLiteral("title"), QStringLiteral("Your best stretch for focus")},
            {QStringLiteral("detail"), clockText(focus.start, clock) + QStringLiteral("–") + clockText(focus.end, clock)
                                           + QStringLiteral(" · estimated from ") + basis},
            {QStringLiteral("y"), top},
            {QStringLiteral("height"), std::max(74.0, m_span.y(focus.end) - top)},
            {QStringLiteral("keep"), QStringLiteral("Not today")},
            {QStringLiteral("act"), QStringLiteral("Block it")},
            {QStringLiteral("keepHelp"), QStringLiteral("Quiet until tomorrow")},
            {QStringLiteral("actHelp"), QStringLiteral("Adds a Focus event to your calendar. Undo takes it out.")}};
    }
}

void TodayModel::askFocus(const QList<brief::Event> &timed)
{
    if (!m_services.readFocus || !m_services.focusReading || m_reading)
        return;
    QStringList titles;
    for (const brief::Event &e : timed)
        if (!e.title.trimmed().isEmpty() && !m_asked.contains(e.title) && !m_services.focusReading(e.title)) {
            m_asked.insert(e.title);
            titles << e.title;
        }
    if (titles.isEmpty())
        return;
    m_reading = true;
    runFocusRead(QPointer<TodayModel>(this), titles);
}

QCoro::Task<void> TodayModel::runFocusRead(QPointer<TodayModel> self, QStringList titles)
{
    QCoro::Task<void> reading = self->m_services.readFocus(std::move(titles));
    co_await std::move(reading);
    if (!self || self->m_shutDown)
        co_return;
    self->m_reading = false;
    // Drawn again from the event loop: a reader that answers at once is inside this pass.
    QMetaObject::invokeMethod(self.data(), &TodayModel::rebuild, Qt::QueuedConnection);
}

void TodayModel::keepSuggestion(const QString &id)
{
    if (m_shutDown || m_suggestionBusy || !m_services.settings)
        return;
    for (const EnergyDay::Move &move : std::as_const(m_energy.moves))
        if (QStringLiteral("m") + move.id == id) {
            EnergyDay::markNotFocus(*m_services.settings, move.title);
            rebuild();
            return;
        }
}

QStringList TodayModel::keptInPlace() const
{
    return m_services.settings ? EnergyDay::notFocus(*m_services.settings) : QStringList{};
}

void TodayModel::offerAgain(const QString &title)
{
    if (m_shutDown || !m_services.settings)
        return;
    EnergyDay::offerAgain(*m_services.settings, title);
    rebuild();
}

void TodayModel::dismissSuggestion(const QString &id)
{
    if (m_shutDown || m_suggestionBusy || !m_services.settings || !m_energy.newFocus
        || id != QStringLiteral("f") + QString::number(m_energy.newFocus->start.toSecsSinceEpoch()))
        return;
    const QTimeZone zone = m_services.clock().userZone();
    m_services.settings->setValue(QString::fromUtf8(kOfferDismissedKey),
                                  double(dayStart(localDate(m_services.now(), zone), zone).toSecsSinceEpoch()));
    rebuild();
}

void TodayModel::acceptSuggestion(const QString &id)
{
    // The suggestion must still be on the page: a second click after the first applied finds
    // nothing, so nothing is moved or added twice.
    if (m_shutDown || m_suggestionBusy || !m_services.journal)
        return;
    const bool shown = std::ranges::any_of(m_suggestions, [&](const QVariant &v) {
        return v.toMap().value(QStringLiteral("id")).toString() == id;
    });
    if (!shown)
        return;
    EnergyDay::Plan plan;
    for (const EnergyDay::Move &move : std::as_const(m_energy.moves))
        if (QStringLiteral("m") + move.id == id)
            plan.moves = {move};
    if (plan.moves.isEmpty() && m_energy.newFocus
        && id == QStringLiteral("f") + QString::number(m_energy.newFocus->start.toSecsSinceEpoch()))
        plan.newFocus = m_energy.newFocus;
    if (plan.moves.isEmpty() && !plan.newFocus)
        return;
    apply(plan);
}

void TodayModel::apply(const EnergyDay::Plan &plan)
{
    m_suggestionBusy = true;
    Q_EMIT suggestionsChanged();
    const auto applied = applyEnergy(plan, *m_services.journal, energyCalendar(), m_services.now());
    m_suggestionBusy = false;
    if (applied) {
        m_result = *applied;
        m_suggestionProblem.clear();
    } else {
        m_suggestionProblem = applied.error();
    }
    rebuild();
    if (applied && applied->undo && m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void TodayModel::undoSuggestion()
{
    if (m_shutDown || m_suggestionBusy || !m_result || !m_result->undo || !m_services.undo)
        return;
    m_suggestionBusy = true;
    Q_EMIT suggestionsChanged();
    runSuggestionUndo(QPointer<TodayModel>(this), *m_result->undo);
}

QCoro::Task<void> TodayModel::runSuggestionUndo(QPointer<TodayModel> self, QUuid id)
{
    QCoro::Task<std::optional<QString>> undoing = self->m_services.undo(id);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self || self->m_shutDown)
        co_return;
    self->m_suggestionBusy = false;
    if (problem) {
        // What stayed is still in the entry: the result stays, so Undo can be tried again.
        self->m_suggestionProblem = QStringLiteral("Undo didn't put everything back: ") + *problem;
    } else {
        self->m_result.reset();
        self->m_suggestionProblem.clear();
    }
    self->rebuild();
    if (self->m_services.reloadDashboard)
        self->m_services.reloadDashboard();
}

void TodayModel::placeFree()
{
    m_freeGaps.clear();
    if (m_brief && !m_brief->calendarBlocked) {
        // The suggestions and the proposed blocks take their time as the events do.
        QList<Interval> ghosts;
        for (const EnergyDay::Move &move : std::as_const(m_energy.moves))
            ghosts << Interval{move.to, move.to.addSecs(std::max<qint64>(qint64(move.length), EnergyDay::kSlot))};
        if (m_energy.newFocus)
            ghosts << *m_energy.newFocus;
        if (m_plan && m_planOpen && !m_added)
            for (const PlanBlock &b : std::as_const(m_plan->blocks))
                ghosts << Interval{b.start, b.end};
        const TripClock clock = m_services.clock();
        for (const Interval &gap : freeStretches(m_timed, ghosts, m_services.now(), profile().workEnd, clock.userZone())) {
            const double top = m_span.y(gap.start);
            const double bottom = m_span.y(gap.end);
            const std::optional<double> label = freeLabelY(top, bottom);
            if (!label)
                continue;
            m_freeGaps << QVariantMap{{QStringLiteral("y"), top},
                                      {QStringLiteral("height"), bottom - top},
                                      {QStringLiteral("labelY"), *label},
                                      {QStringLiteral("text"), QStringLiteral("free ") + lengthText(double(gap.seconds()))}};
        }
    }
    Q_EMIT freeChanged();
}

void TodayModel::placeBlocks()
{
    m_planBlocks.clear();
    const auto placed = qScopeGuard([this] { placeFree(); });
    if (!m_plan || !m_planOpen || m_added)
        return;
    const TripClock clock = m_services.clock();
    for (const PlanBlock &b : std::as_const(m_plan->blocks)) {
        // A quarter of an hour at least, and never under 30 points.
        const double top = m_span.y(b.start);
        const QDateTime end = std::max(b.end, b.start.addSecs(900));
        m_planBlocks << QVariantMap{{QStringLiteral("title"), b.item.title},
                                    {QStringLiteral("symbol"), b.item.source == PlanItem::Source::Promise ? QStringLiteral("quote.opening")
                                                                                                           : QStringLiteral("checklist")},
                                    {QStringLiteral("time"), clockText(b.start, clock) + QStringLiteral(" – ") + clockText(b.end, clock)},
                                    {QStringLiteral("why"), b.why},
                                    {QStringLiteral("y"), top},
                                    {QStringLiteral("height"), std::max(30.0, m_span.y(end) - top)}};
    }
}

QString TodayModel::planTitleText() const
{
    return m_plan ? planTitle(*m_plan, m_added.has_value()) : QString();
}

QString TodayModel::planDetailText() const
{
    return m_plan ? planDetail(*m_plan, m_added.has_value()) : QString();
}

void TodayModel::togglePlan()
{
    if (m_planOpen)
        closePlan();
    else
        openPlan();
}

void TodayModel::openPlan()
{
    if (m_shutDown || !m_brief || m_planBusy)
        return;
    m_plan = makePlan(*m_brief, profile(), m_services.now(), m_services.clock().userZone());
    m_added.reset();
    m_problem.clear();
    m_planOpen = true;
    placeBlocks();
    Q_EMIT planChanged();
}

void TodayModel::closePlan()
{
    if (!m_planOpen)
        return;
    m_planOpen = false;
    placeBlocks();
    Q_EMIT planChanged();
}

void TodayModel::addToCalendar()
{
    if (m_shutDown || m_planBusy || m_added || !m_plan || m_plan->blocks.isEmpty() || !m_services.journal)
        return;
    m_planBusy = true;
    Q_EMIT planChanged();
    CalendarTarget target;
    if (m_services.target)
        target = m_services.target();
    else if (m_services.settings)
        target = CalendarTarget::fromSettings(*m_services.settings);
    const auto added = day::addToCalendar(m_plan->blocks, *m_services.journal, target, m_services.write);
    m_planBusy = false;
    if (added) {
        m_added = *added;
        m_problem = added->problem;
        if (added->problem.isEmpty() && m_services.log)
            m_services.log(planLogEntry(m_plan->blocks, added->undo, m_services.now(), m_services.clock()));
    } else {
        m_problem = added.error();
    }
    placeBlocks();
    Q_EMIT planChanged();
    if (added && m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void TodayModel::undoPlan()
{
    if (m_shutDown || m_planBusy || !m_added || !m_services.undo)
        return;
    m_planBusy = true;
    Q_EMIT planChanged();
    runUndo(QPointer<TodayModel>(this), m_added->undo);
}

QCoro::Task<void> TodayModel::runUndo(QPointer<TodayModel> self, QUuid id)
{
    QCoro::Task<std::optional<QString>> undoing = self->m_services.undo(id);
    const std::optional<QString> problem = co_await std::move(undoing);
    if (!self || self->m_shutDown)
        co_return;
    self->m_planBusy = false;
    if (problem) {
        // Something stayed in the calendar: the plan stays added, so Undo can be tried again
        // and nothing is added twice.
        self->m_problem = QStringLiteral("Undo didn't take everything out: ") + *problem;
    } else {
        self->m_added.reset();
        self->m_problem.clear();
    }
    self->placeBlocks();
    Q_EMIT self->planChanged();
    if (self->m_services.reloadDashboard)
        self->m_services.reloadDashboard();
}

void TodayModel::join(const QString &id)
{
    if (!m_brief || !m_services.openExternal)
        return;
    const QDateTime now = m_services.now();
    for (const brief::Event &e : std::as_const(m_brief->events))
        if (e.id == id && joinShown(e, now)
            && std::ranges::any_of(m_events, [&id](const QVariant &row) {
                   const QVariantMap shown = row.toMap();
                   return shown.value(QStringLiteral("id")).toString() == id && shown.value(QStringLiteral("join")).toBool();
               })) {
            m_services.openExternal(QUrl(*e.join));
            return;
        }
}

QString TodayModel::orbHelp() const
{
    if (m_hotKey.isEmpty())
        return QStringLiteral("Ask Mivel anything");
    return QStringLiteral("Ask Mivel anything (%1)").arg(m_hotKey.join(u'+'));
}

void TodayModel::setHotKey(const QStringList &keys)
{
    if (keys == m_hotKey)
        return;
    m_hotKey = keys;
    Q_EMIT hotKeyChanged();
}

void TodayModel::openPanel()
{
    if (m_services.showPanel)
        m_services.showPanel();
}

QVariantMap TodayModel::weather() const
{
    if (!m_brief || !m_brief->weather)
        return {};
    const brief::Weather &w = *m_brief->weather;
    return {{QStringLiteral("now"), w.now},
            {QStringLiteral("rain"), w.rain},
            {QStringLiteral("symbol"), w.symbol},
            {QStringLiteral("summary"), w.summary}};
}

QString TodayModel::weatherHelp() const
{
    if (!m_brief || !m_brief->weather)
        return {};
    const brief::Weather &w = *m_brief->weather;
    const QString range = QStringLiteral("high %1°, low %2°").arg(w.high).arg(w.low);
    return w.summary.isEmpty() ? range : w.summary + QStringLiteral(" · ") + range;
}

bool TodayModel::calendarNotAsked() const
{
    return m_services.settings && calendarfolders::access(*m_services.settings, false) == calendarfolders::Access::NotAsked;
}

QString TodayModel::calendarFolders() const
{
    if (!m_services.settings)
        return {};
    QStringList shown;
    const QString home = QDir::homePath();
    for (QString folder : calendarfolders::configured(*m_services.settings)) {
        if (folder.startsWith(home + u'/'))
            folder = u'~' + folder.mid(home.size());
        shown << folder;
    }
    return shown.join(QStringLiteral(", "));
}

void TodayModel::allowCalendar()
{
    if (m_shutDown || !calendarNotAsked())
        return;
    m_services.settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    Q_EMIT changed();
    if (m_services.reloadDashboard)
        m_services.reloadDashboard();
}

void TodayModel::openCalendarSettings()
{
    if (m_services.openUrl)
        m_services.openUrl(QUrl(QStringLiteral("mivel://settings?tab=general")));
}

bool TodayModel::canOpenCalendar() const
{
    return m_services.calendarApp && m_services.calendarApp();
}

void TodayModel::openCalendar()
{
    if (!m_shutDown && m_services.openCalendar)
        m_services.openCalendar();
}

void TodayModel::openTrips()
{
    if (m_services.openUrl)
        m_services.openUrl(QUrl(QStringLiteral("mivel://dashboard?section=trips")));
}

} // namespace mivel::day
