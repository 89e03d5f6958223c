#include "trips/tripstore.h"

#include "app/clocktext.h"
#include "trips/airports.h"
#include "trips/tripslog.h"

#include <QCoro/QCoroFuture>
#include <QLocale>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr qint64 kCacheSeconds = 600;
constexpr qint64 kDepartedShown = 43200; // 12 hours
constexpr qint64 kEndedShown = 3600;     // 1 hour
constexpr qint64 kTwinSeconds = 21600;   // 6 hours
constexpr qint64 kKeepEnded = 172800;    // 2 days
constexpr double kLeastScore = 0.45;

QString placeKey(const Trip::Place &place)
{
    return place.code.isEmpty() ? place.city : place.code;
}

QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    return text;
}

QList<Trip> departingAfter(const QList<Trip> &trips, const QDateTime &limit)
{
    QList<Trip> kept;
    for (const Trip &t : trips)
        if (t.departs > limit)
            kept << t;
    return kept;
}

} // namespace

TripStore::TripStore(std::optional<QString> file)
    : store(file, QList<Trip>{})
{
    // A save killed midway leaves its temporary file beside the store.
    if (file)
        sweepInterruptedSaves(*file);
}

bool TripStore::add(QList<Trip> &trips, const Trip &trip, const QDateTime &now, QStringList *moved)
{
    bool changed = false;
    if (!trip.confirmation.isEmpty() && trip.seen) {
        QList<const Trip *> older;
        for (const Trip &stored : std::as_const(trips)) {
            if (stored.confirmation != trip.confirmation || stored.sameId(trip))
                continue;
            if (placeKey(stored.from) != placeKey(trip.from) || placeKey(stored.to) != placeKey(trip.to))
                continue;
            if (stored.seen && *stored.seen > *trip.seen)
                return false; // a later mail already told of this booking
            older << &stored;
        }
        if (!older.isEmpty()) {
            QList<Trip> gone;
            for (const Trip *t : std::as_const(older))
                gone << *t;
            if (moved)
                for (const Trip &t : std::as_const(gone))
                    if (const QString id = t.id(); !moved->contains(id))
                        *moved << id;
            trips.removeIf([&](const Trip &t) {
                return std::any_of(gone.begin(), gone.end(), [&](const Trip &g) { return g.sameId(t); });
            });
            changed = true;
        }
    }
    Trip chosen = trip;
    for (const Trip &stored : std::as_const(trips))
        if (stored.sameId(trip) && stored.source != trip.source && stored.score > trip.score) {
            chosen = stored.merged(trip);
            chosen.source = stored.source;
            break;
        }
    // The same finding again leaves the list as it is.
    qsizetype twins = 0;
    const Trip *twin = nullptr;
    for (const Trip &stored : std::as_const(trips))
        if (stored.sameId(trip)) {
            ++twins;
            twin = &stored;
        }
    const qint64 cutoff = now.toSecsSinceEpoch() - kKeepEnded;
    const auto ended = [cutoff](const Trip &t) {
        return (t.arrives ? *t.arrives : t.departs).toSecsSinceEpoch() < cutoff;
    };
    if (!(twins == 1 && *twin == chosen)) {
        changed = trips.removeIf([&](const Trip &t) { return t.sameId(trip); }) > 0 || changed;
        // A trip that ended two days ago would go again at once.
        if (!ended(chosen)) {
            trips << chosen;
            changed = true;
        }
    }
    if (std::any_of(trips.cbegin(), trips.cend(), ended)) {
        trips.removeIf(ended);
        changed = true;
    }
    return changed;
}

void TripStore::addAll(QList<Trip> &trips, const QList<Trip> &incoming, const QDateTime &now)
{
    const qint64 cutoff = now.toSecsSinceEpoch() - kKeepEnded;
    const auto ended = [cutoff](const Trip &t) {
        return (t.arrives ? *t.arrives : t.departs).toSecsSinceEpoch() < cutoff;
    };
    // The list in order with holes where trips left; each id's and each confirmation's places.
    std::vector<std::optional<Trip>> held;
    QHash<QString, QList<qsizetype>> byId;
    QHash<QString, QList<qsizetype>> byConfirmation;
    const auto place = [&](const Trip &t) {
        const qsizetype at = qsizetype(held.size());
        held.push_back(t);
        byId[t.id()] << at;
        if (!t.confirmation.isEmpty())
            byConfirmation[t.confirmation] << at;
    };
    const auto removeId = [&](const QString &id) {
        for (qsizetype at : byId.take(id))
            held[size_t(at)].reset();
    };
    for (const Trip &t : std::as_const(trips))
        place(t);
    // The first add() prunes whatever ended before; afterwards only a newcomer can have ended.
    bool pruned = false;
    for (const Trip &trip : incoming) {
        const QString id = trip.id();
        if (!trip.confirmation.isEmpty() && trip.seen) {
            QSet<QString> older;
            bool later = false;
            for (qsizetype at : byConfirmation.value(trip.confirmation)) {
                const std::optional<Trip> &stored = held[size_t(at)];
                if (!stored || stored->confirmation != trip.confirmation || stored->sameId(trip))
                    continue;
                if (placeKey(stored->from) != placeKey(trip.from) || placeKey(stored->to) != placeKey(trip.to))
                    continue;
                if (stored->seen && *stored->seen > *trip.seen) {
                    later = true;
                    break;
                }
                older.insert(stored->id());
            }
            if (later)
                continue;
            for (const QString &gone : std::as_const(older))
                removeId(gone);
        }
        Trip chosen = trip;
        const QList<qsizetype> twins = byId.value(id);
        QList<qsizetype> live;
        for (qsizetype at : twins)
            if (held[size_t(at)])
                live << at;
        for (qsizetype at : std::as_const(live)) {
            const Trip &stored = *held[size_t(at)];
            if (stored.source != trip.source && stored.score > trip.score) {
                chosen = stored.merged(trip);
                chosen.source = stored.source;
                break;
            }
        }
        if (!(live.size() == 1 && *held[size_t(live[0])] == chosen)) {
            removeId(id);
            if (!ended(chosen))
                place(chosen);
        }
        if (!pruned) {
            pruned = true;
            for (std::optional<Trip> &slot : held)
                if (slot && ended(*slot))
                    slot.reset();
        }
    }
    QList<Trip> result;
    result.reserve(qsizetype(held.size()));
    for (std::optional<Trip> &slot : held)
        if (slot)
            result << std::move(*slot);
    trips = std::move(result);
}

QList<Trip> TripStore::upcomingIn(const QList<Trip> &trips, const QDateTime &now)
{
    QList<Trip> kept;
    const QDateTime limit = now.addSecs(-kEndedShown);
    for (const Trip &t : trips)
        if (t.end() > limit)
            kept << t;
    return kept;
}

std::optional<QList<Trip>> TripCache::fresh(const QDateTime &now, int days) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_entries.constFind(days);
    if (found == m_entries.constEnd() || !(now.toSecsSinceEpoch() - found->at.toSecsSinceEpoch() < kCacheSeconds)
        || now < found->at)
        return std::nullopt;
    return found->trips;
}

void TripCache::put(const QDateTime &at, int days, QList<Trip> trips)
{
    QMutexLocker locker(&m_lock);
    m_entries.insert(days, Entry{at, std::move(trips)});
}

void TripCache::clear()
{
    QMutexLocker locker(&m_lock);
    m_entries.clear();
}

TripGathering::TripGathering(Sources sources)
    : m_sources(std::move(sources))
    , m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(2);
}

TripGathering::~TripGathering()
{
    m_pool->waitForDone();
}

QList<Trip> TripGathering::mergeTwins(QList<Trip> trips)
{
    Trip::sortByDeparture(trips);
    // The result stays in departure order (a merge keeps the earlier departure), so the trips
    // more than six hours before `t` can never match it: the walk starts after them.
    QList<Trip> result;
    QList<QString> numbers; // each result's number without spaces, upper case
    result.reserve(trips.size());
    qsizetype first = 0;
    for (const Trip &t : std::as_const(trips)) {
        while (first < result.size() && t.departs.toSecsSinceEpoch() - result[first].departs.toSecsSinceEpoch() >= kTwinSeconds)
            ++first;
        const QString number = Trip::numberKey(withoutSpaces(t.number));
        bool joined = false;
        for (qsizetype i = first; i < result.size(); ++i) {
            Trip &r = result[i];
            if (r.kind != t.kind || std::llabs(r.departs.secsTo(t.departs)) >= kTwinSeconds)
                continue;
            bool same = false;
            if (!numbers[i].isEmpty() && !number.isEmpty())
                same = numbers[i] == number;
            else {
                const QString a = placeKey(r.to);
                const QString b = placeKey(t.to);
                same = a.isEmpty() || b.isEmpty() || a == b;
            }
            if (same) {
                r = r.merged(t);
                numbers[i] = Trip::numberKey(withoutSpaces(r.number));
                joined = true;
                break;
            }
        }
        if (!joined) {
            result << t;
            numbers << number;
        }
    }
    return result;
}

void TripGathering::takePassSeats(QList<Trip> &trips, const QList<PassSeat> &seats, const QTimeZone &zone)
{
    if (seats.isEmpty())
        return;
    for (Trip &t : trips) {
        if (t.kind != Trip::Kind::Flight)
            continue;
        const QString number = Trip::numberKey(withoutSpaces(t.number));
        if (number.isEmpty())
            continue;
        const QDate day = departureDay(t, zone);
        for (const PassSeat &seat : seats)
            if (seat.flight == number && seat.day == day && !seat.seat.isEmpty()) {
                t.seat = seat.seat;
                break;
            }
    }
}

QList<Trip> TripGathering::screen(const QList<Trip> &trips, const TripMarks *marks, const QDateTime &now)
{
    QList<Trip> shown;
    const double bar = marks ? marks->confidenceBar(now) : 0.75;
    for (Trip t : trips) {
        // a mark made under the trip's former id still holds
        const QStringList ids = t.ids();
        const auto settled = [&] { return std::any_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return marks->isSettled(id); }); };
        const auto confirmed = [&] { return std::any_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return marks->isConfirmed(id); }); };
        if ((marks && settled()) || t.score < kLeastScore)
            continue;
        if ((marks && confirmed()) || t.score >= bar)
            t.confidence = Confidence::High;
        else
            t.confidence = Confidence::Medium;
        shown << t;
    }
    return shown;
}

QString TripGathering::logMessage(int calendar, int mail, int files, const QList<Trip> &windowed,
                                  const QList<Trip> &shown)
{
    QString message = QStringLiteral("trips: calendar %1 · mail %2 · files %3").arg(calendar).arg(mail).arg(files);
    QHash<QString, Confidence> kept;
    for (const Trip &t : shown)
        kept.insert(t.id(), t.confidence);
    const QLocale locale;
    for (const Trip &t : windowed) {
        const auto found = kept.constFind(t.id());
        const QString verdict = found == kept.constEnd() ? QStringLiteral("left out") : confidenceWord(*found);
        const QDateTime local = t.departs.toLocalTime();
        message += QStringLiteral("\n    ") + t.title() + u' ' + t.number + QStringLiteral(" · ")
            + locale.toString(local.date(), QLocale::ShortFormat) + u' ' + clockText(local.time(), locale)
            + QStringLiteral(" · ") + verdict + QStringLiteral(" · ") + t.source.section(QStringLiteral(" · "), 0, 0);
    }
    return message;
}

QList<Trip> TripGathering::gather(const QDateTime &now, int days)
{
    if (m_sources.testRun)
        return {};
    const QList<Trip> c = m_sources.calendar ? m_sources.calendar(now, days) : QList<Trip>{};
    const QList<Trip> m = m_sources.mail ? TripStore::upcomingIn(m_sources.mail->store.value(), now) : QList<Trip>{};
    const QList<Trip> f = m_sources.files ? TripStore::upcomingIn(m_sources.files->store.value(), now) : QList<Trip>{};
    QList<Trip> merged = mergeTwins(c + m + f);
    if (m_sources.passSeats)
        takePassSeats(merged, m_sources.passSeats(), QTimeZone::systemTimeZone());
    const QDateTime endAfter = now.addSecs(-kEndedShown);
    const QDateTime departBefore = now.addSecs(qint64(std::max(days, 0)) * 86400);
    QList<Trip> windowed;
    for (const Trip &t : merged)
        if (t.end() > endAfter && t.departs < departBefore)
            windowed << t;
    const QList<Trip> shown = screen(windowed, m_sources.marks.get(), now);
    m_cache.put(now, days, shown);
    if (m_sources.log)
        tripsLog(logMessage(int(c.size()), int(m.size()), int(f.size()), windowed, shown));
    return shown;
}

QList<Trip> TripGathering::departedWithin(const QDateTime &now, int days)
{
    if (m_sources.testRun)
        return {};
    const QDateTime from = now.addSecs(-qint64(std::max(days, 0)) * 86400);
    const QList<Trip> c = m_sources.calendar ? m_sources.calendar(from, std::max(days, 0) + 1) : QList<Trip>{};
    const QList<Trip> m = m_sources.mail ? m_sources.mail->store.value() : QList<Trip>{};
    const QList<Trip> f = m_sources.files ? m_sources.files->store.value() : QList<Trip>{};
    QList<Trip> departed;
    for (const Trip &t : mergeTwins(c + m + f))
        if (t.departs.isValid() && t.departs >= from && t.departs <= now)
            departed << t;
    std::sort(departed.begin(), departed.end(), [](const Trip &a, const Trip &b) { return a.departs < b.departs; });
    return screen(departed, m_sources.marks.get(), now);
}

QCoro::Task<QList<Trip>> TripGathering::departed(QDateTime now, int days)
{
    co_return co_await QtConcurrent::run(m_pool.get(), [this, now, days] { return departedWithin(now, days); });
}

QList<Trip> TripGathering::upcomingHere(const QDateTime &now, int days, bool fresh)
{
    if (!fresh)
        if (auto cached = m_cache.fresh(now, days))
            return departingAfter(*cached, now.addSecs(-kDepartedShown));
    return departingAfter(gather(now, days), now.addSecs(-kDepartedShown));
}

QCoro::Task<QList<Trip>> TripGathering::upcoming(QDateTime now, int days, bool fresh)
{
    if (!fresh)
        if (auto cached = m_cache.fresh(now, days))
            co_return departingAfter(*cached, now.addSecs(-kDepartedShown));
    // on the gathering's own pool, which its destructor and waitForWork wait for: the worker
    // never outlives the gathering it reads
    co_return co_await QtConcurrent::run(m_pool.get(), [this, now, days] { return upcomingHere(now, days, true); });
}

} // namespace mivel
