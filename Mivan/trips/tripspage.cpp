#include "trips/tripspage.h"

#include "trips/airports.h"
#include "trips/qml/triplook.h"
#include "trips/tripcardtext.h"
#include "trips/tripprep.h"
#include "trips/tripvalue.h"
#include "trips/tripsignalmarks.h"
#include "signals/signalviews.h"

#include "app/colour.h"

#include <QPointer>

#include <algorithm>

namespace mivel {
namespace {

QColor hexAt(const char *hex, double opacity)
{
    QColor colour = Color::fromHex(QString::fromLatin1(hex));
    colour.setAlphaF(float(opacity));
    return colour;
}

QString toneWord(TripStub::Tone tone)
{
    switch (tone) {
    case TripStub::Tone::Soon:
        return QStringLiteral("soon");
    case TripStub::Tone::There:
        return QStringLiteral("there");
    case TripStub::Tone::Plain:
        break;
    }
    return QStringLiteral("plain");
}

QString twoDigits(std::int64_t n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TripsPage::TripsPage(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_subtitle = tripSummary(m_trips, now(), tripClock());
}

bool TripsPage::isReminded(const Trip &trip) const
{
    // a reminder set under the trip's former id still counts
    const QStringList ids = trip.ids();
    return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return m_services.reminded(id); });
}

TripClock TripsPage::tripClock() const
{
    return m_services.tripClock ? *m_services.tripClock : TripClock::desktop();
}

QDateTime TripsPage::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void TripsPage::reload()
{
    if (m_services.trips)
        QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> TripsPage::load()
{
    // Everything the wait needs lives in the frame: the page may go while the gathering runs.
    QPointer<TripsPage> self(this);
    const int ticket = ++m_loads;
    const auto source = m_services.trips;
    const QDateTime at = now();
    const auto unsureSource = m_services.marks ? m_services.unsure : nullptr;
    const auto otherSource = m_services.marks ? m_services.otherUnsure : nullptr;
    QList<Trip> trips = co_await source(at);
    if (!self || ticket != self->m_loads)
        co_return;
    self->setTrips(std::move(trips));
    if (!unsureSource && !otherSource)
        co_return;
    QList<Trip> unsure;
    if (unsureSource) {
        unsure = co_await unsureSource(at);
        if (!self || ticket != self->m_loads)
            co_return;
    }
    if (!otherSource) {
        self->setUnsure(std::move(unsure));
        co_return;
    }
    // The trips' questions show while the other kinds are looked for again (a promise search can
    // take seconds); until then the other kinds last found stay as they were.
    self->setUnsure(unsure, self->m_others);
    QList<Maybe> others = co_await otherSource(at);
    if (!self || ticket != self->m_loads)
        co_return;
    self->m_others = std::move(others);
    self->setUnsure(std::move(unsure), self->m_others);
}

QVariantList TripsPage::maybes() const
{
    QVariantList list;
    for (MaybeRowModel *row : m_maybes)
        list.append(QVariant::fromValue<QObject *>(row));
    return list;
}

void TripsPage::setUnsure(QList<Trip> trips, const QList<Maybe> &others)
{
    if (!m_services.marks)
        return;
    Trip::sortByDeparture(trips);
    QList<Maybe> asked;
    for (const Trip &trip : std::as_const(trips))
        asked << tripMaybe(trip);
    asked << others;
    QList<MaybeRowModel *> rows;
    for (const Maybe &maybe : std::as_const(asked)) {
        if (m_answered.contains(maybe.id()))
            continue;
        // A row being answered stays as it is.
        const auto kept = std::find_if(m_maybes.begin(), m_maybes.end(),
                                       [&](const MaybeRowModel *row) { return row->maybeId() == maybe.id(); });
        if (kept != m_maybes.end()) {
            rows.append(*kept);
            m_maybes.erase(kept);
            continue;
        }
        QPointer<TripsPage> page(this);
        rows.append(new MaybeRowModel(maybe, *m_services.marks, [page](const QString &id) {
            if (page)
                page->answer(id);
        }, this));
    }
    for (MaybeRowModel *gone : std::as_const(m_maybes))
        gone->deleteLater();
    m_maybes = std::move(rows);
    Q_EMIT maybesChanged();
    Q_EMIT partsChanged();
    if (m_maybes.isEmpty())
        setPart(QStringLiteral("trips"));
}

void TripsPage::answer(const QString &maybeId)
{
    m_answered.insert(maybeId);
    const auto found = std::find_if(m_maybes.begin(), m_maybes.end(),
                                    [&](const MaybeRowModel *row) { return row->maybeId() == maybeId; });
    if (found == m_maybes.end())
        return;
    MaybeRowModel *row = *found;
    m_maybes.erase(found);
    // The row's own timer called this: it goes once the call has returned.
    row->deleteLater();
    Q_EMIT maybesChanged();
    // The last answer takes "To check" out of the bar and the page back to the trips: left on
    // the emptied part it would show nothing, with no bar to leave by when only Trips is left.
    Q_EMIT partsChanged();
    if (m_maybes.isEmpty() && m_part == QLatin1String("unsure"))
        setPart(QStringLiteral("trips"));
    if (m_services.answered)
        m_services.answered();
}

void TripsPage::setTrips(QList<Trip> trips)
{
    Trip::sortByDeparture(trips);
    const bool wasLoaded = loaded();
    m_trips = std::move(trips);
    if (!wasLoaded)
        Q_EMIT loadedChanged();
    tick();
    if (m_services.preparation)
        QCoro::connect(prepare(), this, [] {});
}

QCoro::Task<void> TripsPage::prepare()
{
    // Everything the waits need lives in the frame: the page may go meanwhile.
    QPointer<TripsPage> self(this);
    const TripPreparation *prep = m_services.preparation;
    if (!prep || !m_trips || !prep->tripsOn())
        co_return;
    const int ticket = ++m_prepares;
    ++m_preparing;
    const QList<Trip> shown = *m_trips;
    const QDateTime at = now();
    QList<Trip> all = shown;
    if (prep->upcoming) {
        QList<Trip> upcoming = co_await prep->upcoming(at);
        if (!self)
            co_return;
        all = std::move(upcoming);
    }
    const QList<TravelDocument> documents = prep->documentList();
    for (const Trip &trip : shown) {
        if (!self || ticket != self->m_prepares)
            break;
        // a trip over for more than an hour, or departed, is prepared no more
        if (trip.end() <= at.addSecs(-3600) || trip.departs <= at)
            continue;
        if (const std::optional<TripAutopilot::PassportCheck> check = TripAutopilot::passportCheck(trip, all, documents))
            self->m_passport.insert(trip.id(), *check);
        else
            self->m_passport.remove(trip.id());
        if (at.secsTo(trip.departs) < 1209600) {
            const Trip of = trip;
            const QList<Trip> among = all;
            const TripAutopilot::PackingSources sources = prep->packingSources();
            TripAutopilot::Packing packing = co_await TripAutopilot::preparePacking(of, among, at, sources);
            if (!self)
                co_return;
            if (ticket != self->m_prepares)
                break;
            self->m_packing.insert(of.id(), std::move(packing));
        }
        self->tick();
    }
    if (!self)
        co_return;
    --self->m_preparing;
    self->tick();
    Q_EMIT self->prepared();
}

void TripsPage::setPromiseCount(int count)
{
    if (count == m_promiseCount)
        return;
    m_promiseCount = count;
    Q_EMIT partsChanged();
    if (m_promiseCount == 0 && m_part == QLatin1String("promises"))
        setPart(QStringLiteral("trips"));
}

void TripsPage::setPart(const QString &part)
{
    if (part != QLatin1String("trips") && part != QLatin1String("unsure") && part != QLatin1String("promises"))
        return;
    if (part == QLatin1String("promises") && m_promiseCount == 0)
        return;
    if (part == m_part)
        return;
    m_part = part;
    Q_EMIT partChanged();
}

QVariantList TripsPage::parts() const
{
    QVariantList parts{QVariantMap{{QStringLiteral("part"), QStringLiteral("trips")}, {QStringLiteral("title"), QStringLiteral("Trips")}}};
    if (m_promiseCount > 0)
        parts << QVariantMap{{QStringLiteral("part"), QStringLiteral("promises")},
                             {QStringLiteral("title"), QStringLiteral("Promises %1").arg(m_promiseCount)}};
    if (!m_maybes.isEmpty())
        parts << QVariantMap{{QStringLiteral("part"), QStringLiteral("unsure")},
                             {QStringLiteral("title"), QStringLiteral("To check %1").arg(m_maybes.size())}};
    return parts;
}

QString TripsPage::entryTitle(const VisaCheck::EntryFlag &flag, const Trip &trip)
{
    const QString document = flag.name && !flag.name->isEmpty() ? *flag.name
                             : flag.visa                         ? QStringLiteral("Visa")
                                                                 : QStringLiteral("Entry permit");
    const QString destination = trip.to.city.isEmpty() ? trip.to.code : trip.to.city;
    return document + QStringLiteral(" for ") + destination;
}

QString TripsPage::packingButtonTitle(const TripAutopilot::Packing &packing)
{
    const qsizetype left = packing.items.size() - packing.checkedCount();
    return left <= 0 ? QStringLiteral("Packed") : QStringLiteral("Packing \u00B7 %1 left").arg(left);
}

QVariantMap TripsPage::entryRow(const Trip &trip, const QDateTime &) const
{
    const auto found = m_entries.constFind(trip.id());
    if (found == m_entries.constEnd())
        return {};
    const VisaCheck::EntryFlag &flag = *found;
    const bool source = flag.source && isOpenableLink(QUrl(*flag.source));
    return {
        {QStringLiteral("visa"), flag.visa},
        {QStringLiteral("title"), entryTitle(flag, trip)},
        {QStringLiteral("titleColour"), flag.visa ? hexAt("#FCA5A5", 1) : hexAt("#FDBA74", 1)},
        // the departure's day on its airport's calendar
        {QStringLiteral("applyBy"), QStringLiteral("Apply before ") + placeDayText(trip.departs, trip.from, tripClock().locale)},
        {QStringLiteral("help"), flag.note.isEmpty() ? flag.headline : flag.note},
        {QStringLiteral("hasSource"), source},
        {QStringLiteral("unsaved"), flag.unsaved.value_or(QString())},
    };
}

void TripsPage::openEntryPage(const QString &tripId)
{
    const auto found = m_entries.constFind(tripId);
    if (found == m_entries.constEnd() || !found->source || !m_services.open)
        return;
    // the page comes from the AI's answer: only an https page with a host opens
    const QUrl link(*found->source);
    if (isOpenableLink(link))
        m_services.open(link);
}

void TripsPage::togglePacked(const QString &tripId, const QString &itemId)
{
    const TripPreparation *prep = m_services.preparation;
    if (!prep || !prep->packing || !m_trips)
        return;
    for (const Trip &trip : std::as_const(*m_trips)) {
        if (trip.id() != tripId)
            continue;
        const TripAutopilot::Ticked ticked = TripAutopilot::tickPacked(*prep->packing, trip, itemId);
        if (ticked.packing)
            m_packing.insert(tripId, *ticked.packing);
        if (ticked.problem)
            m_tickProblems.insert(tripId, *ticked.problem);
        else
            m_tickProblems.remove(tripId);
        tick();
        return;
    }
}

StubInputs TripsPage::inputsFor(const Trip &trip, const QDateTime &now) const
{
    StubInputs in;
    in.now = now;
    if (m_services.stayName)
        in.stayName = m_services.stayName(trip);
    if (m_trips)
        in.back = wayBack(trip, *m_trips);
    // the pass says "be at the airport by" what the card and the journey say
    if (m_services.airportMinutes)
        in.airportMinutesSetting = m_services.airportMinutes();
    // the leave-home step, once the planner has answered
    if (const auto leave = m_leave.constFind(trip.id()); leave != m_leave.constEnd())
        in.leave = *leave;
    if (in.leave && m_services.keptDrive)
        if (const std::optional<double> seconds = m_services.keptDrive(trip.id()))
            in.driveMinutes = int(*seconds / 60);
    return in;
}

void TripsPage::askLeaveTimes(const QDateTime &now)
{
    if (!m_services.leaveTime || !m_trips)
        return;
    const qint64 window = now.toSecsSinceEpoch() / 600;
    for (const Trip &trip : std::as_const(*m_trips)) {
        if (trip.kind != Trip::Kind::Flight || !(trip.departs > now))
            continue;
        const QString id = trip.id();
        if (m_leaveAsking.contains(id) || m_leaveWindow.value(id, -1) == window)
            continue;
        m_leaveWindow.insert(id, window);
        m_leaveAsking.insert(id);
        QCoro::connect(askLeave(trip, now), this, [] {});
    }
}

QCoro::Task<void> TripsPage::askLeave(Trip trip, QDateTime now)
{
    // Everything the wait needs lives in the frame: the page may go while the drive is planned.
    QPointer<TripsPage> self(this);
    const auto ask = m_services.leaveTime;
    const std::optional<QDateTime> leave = co_await ask(trip, now);
    if (!self)
        co_return;
    const QString id = trip.id();
    self->m_leaveAsking.remove(id);
    const auto known = self->m_leave.constFind(id);
    if (known != self->m_leave.constEnd() && *known == leave)
        co_return;
    self->m_leave.insert(id, leave);
    self->tick();
}

QColor TripsPage::kindColour(Trip::Kind kind)
{
    return kind == Trip::Kind::Train ? TripLook::train() : TripLook::flight();
}

QColor TripsPage::stubFill(TripStub::Tone tone, Trip::Kind kind)
{
    switch (tone) {
    case TripStub::Tone::Soon:
        return hexAt("#FB923C", 0.06);
    case TripStub::Tone::There:
        return TripLook::faded(TripLook::green(), 0.05);
    case TripStub::Tone::Plain:
        break;
    }
    return TripLook::faded(kind == Trip::Kind::Train ? TripLook::train() : TripLook::flight(), 0.05);
}

QColor TripsPage::chipText(TripStub::Tone tone, Trip::Kind kind)
{
    switch (tone) {
    case TripStub::Tone::Soon:
        return hexAt("#FDBA74", 1);
    case TripStub::Tone::There:
        return TripLook::green();
    case TripStub::Tone::Plain:
        break;
    }
    return kind == Trip::Kind::Train ? hexAt("#93C5FD", 1) : TripLook::boardHeading();
}

QColor TripsPage::chipFill(TripStub::Tone tone, Trip::Kind kind)
{
    switch (tone) {
    case TripStub::Tone::Soon:
        return hexAt("#FB923C", 0.16);
    case TripStub::Tone::There:
        return TripLook::faded(TripLook::green(), 0.13);
    case TripStub::Tone::Plain:
        break;
    }
    return TripLook::faded(kind == Trip::Kind::Train ? TripLook::trainCard() : TripLook::flight(), kind == Trip::Kind::Train ? 0.18 : 0.15);
}

QVariantMap TripsPage::passRow(const Trip &trip, const QDateTime &now) const
{
    const TripClock clock = tripClock();
    const bool train = trip.kind == Trip::Kind::Train;
    const StubInputs inputs = inputsFor(trip, now);
    const TripStub stub = buildStub(trip, inputs, clock);
    const Countdown count = countdown(trip, now, inputs.leave, clock);

    QString actionTitle;
    QString actionHelp;
    bool reminded = false;
    if (stub.action) {
        switch (stub.action->kind) {
        case TripStub::Action::Kind::Directions:
            if (!directionsLink(m_services.mapsHost, stub.action->place).isEmpty()) {
                actionTitle = QStringLiteral("Directions");
                actionHelp = QStringLiteral("Opens directions in your browser");
            }
            break;
        case TripStub::Action::Kind::CheckIn:
            if (isOpenableLink(stub.action->link))
                actionTitle = QStringLiteral("Check in");
            break;
        case TripStub::Action::Kind::Remind:
            if (m_services.remind) {
                reminded = m_services.reminded && isReminded(trip);
                actionTitle = reminded ? QStringLiteral("Reminder set") : QStringLiteral("Remind me");
                actionHelp = QStringLiteral("A notification when check-in opens");
            }
            break;
        }
    }

    // The wide pass's detail rows and passport pill, the entry tile, the packing button.
    QVariantList facts;
    for (const TripFact &fact : tripFacts(trip, m_services.stayName ? m_services.stayName(trip) : std::nullopt))
        facts << QVariantMap{{QStringLiteral("label"), fact.first}, {QStringLiteral("value"), fact.second}};
    QString passportText;
    QString passportSymbol;
    QColor passportTint;
    if (const auto check = m_passport.constFind(trip.id()); check != m_passport.constEnd()) {
        if (check->kind == TripAutopilot::PassportCheck::Kind::ExpiresSoon) {
            passportText = QStringLiteral("Passport runs out soon");
            passportSymbol = QStringLiteral("exclamationmark.triangle.fill");
            passportTint = hexAt("#EF4444", 1);
        } else if (check->kind == TripAutopilot::PassportCheck::Kind::Missing) {
            passportText = QStringLiteral("No passport date kept");
            passportSymbol = QStringLiteral("questionmark.circle");
            passportTint = hexAt("#F59E0B", 1);
        }
    }
    std::optional<TripAutopilot::Packing> packing;
    if (const auto made = m_packing.constFind(trip.id()); made != m_packing.constEnd())
        packing = *made;
    else if (m_services.preparation && m_services.preparation->packing)
        packing = TripAutopilot::storedPacking(m_services.preparation->packing->value(), trip);
    QVariantList packingItems;
    if (packing)
        for (const TripAutopilot::PackingItem &item : packing->items)
            packingItems << QVariantMap{{QStringLiteral("id"), item.id},
                                        {QStringLiteral("title"), item.title},
                                        {QStringLiteral("checked"), item.checked.value_or(false)}};
    // no packing once the trip has left
    const bool packingShown = packing && trip.departs > now;
    QStringList notes;
    if (m_services.preparation && !m_services.preparation->packingNote.isEmpty())
        notes << m_services.preparation->packingNote;
    if (const auto problem = m_tickProblems.constFind(trip.id()); problem != m_tickProblems.constEnd())
        notes << *problem;
    const QString packingNote = notes.join(u' ');
    const QVariantMap entry = entryRow(trip, now);

    const QColor kind = kindColour(trip.kind);
    QColor wash = kind;
    wash.setAlphaF(0.14f);
    QColor edge = kind;
    edge.setAlphaF(0.28f);
    return {
        {QStringLiteral("id"), trip.id()},
        {QStringLiteral("value"), tripValue(trip)}, // what the route band and the journey under the first pass draw
        {QStringLiteral("leave"), inputs.leave.value_or(QDateTime())},
        {QStringLiteral("kind"), Trip::kindText(trip.kind)},
        {QStringLiteral("symbol"), train ? QStringLiteral("tram.fill") : QStringLiteral("airplane")},
        {QStringLiteral("title"), passTitle(trip)},
        {QStringLiteral("countdown"), count.text},
        {QStringLiteral("tone"), toneWord(count.tone)},
        {QStringLiteral("kindColour"), kind},
        {QStringLiteral("badgeFill"), wash},
        {QStringLiteral("badgeEdge"), edge},
        {QStringLiteral("chipText"), chipText(count.tone, trip.kind)},
        {QStringLiteral("chipFill"), chipFill(count.tone, trip.kind)},
        // the route band draws the ends from "value"; the pass hands it these two
        {QStringLiteral("middle"), routeMiddleText(trip, now).value_or(QString())},
        {QStringLiteral("progress"), trip.progress(now)},
        {QStringLiteral("next"), stub.next},
        {QStringLiteral("nextColour"), chipText(TripStub::Tone::Plain, trip.kind)},
        {QStringLiteral("label"), stub.label},
        {QStringLiteral("big"), stub.big},
        {QStringLiteral("small"), stub.small},
        {QStringLiteral("stubTone"), toneWord(stub.tone)},
        {QStringLiteral("stubFill"), stubFill(stub.tone, trip.kind)},
        {QStringLiteral("actionTitle"), actionTitle},
        {QStringLiteral("actionHelp"), actionHelp},
        {QStringLiteral("actionEnabled"), !reminded}, // a reminder set can't be set again
        {QStringLiteral("seat"), trip.seat},
        {QStringLiteral("nowLabel"), stub.next ? QStringLiteral("Next") : QStringLiteral("Now")},
        {QStringLiteral("nowValue"), stub.label + u' ' + stub.big},
        {QStringLiteral("facts"), facts},
        {QStringLiteral("passportText"), passportText},
        {QStringLiteral("passportSymbol"), passportSymbol},
        {QStringLiteral("passportTint"), passportTint},
        {QStringLiteral("entry"), entry},
        // the tall pass's lower part turns orange under an entry warning
        {QStringLiteral("bottomFill"), entry.isEmpty() ? stubFill(stub.tone, trip.kind) : hexAt("#FB923C", 0.06)},
        {QStringLiteral("packingTitle"), packingShown ? packingButtonTitle(*packing) : QString()},
        {QStringLiteral("packingHeading"),
         QStringLiteral("Pack for ") + (trip.to.city.isEmpty() ? trip.to.code : trip.to.city)},
        {QStringLiteral("weather"), packing && packing->weather ? *packing->weather : QString()},
        {QStringLiteral("packingItems"), packingItems},
        // why earlier lists are gone, while the lists' file couldn't be read, and why the last tick
        // was taken back
        {QStringLiteral("packingNote"), packingNote},
        {QStringLiteral("jetLag"),
         JetLag::pill(trip, now,
                      m_services.preparation && m_services.preparation->usualSleep ? m_services.preparation->usualSleep()
                                                                                   : JetLag::UsualSleep{},
                      clock)},
    };
}

void TripsPage::tick()
{
    const QDateTime at = now();
    const TripClock clock = tripClock();

    const QString subtitle = tripSummary(m_trips, at, clock);
    if (subtitle != m_subtitle) {
        m_subtitle = subtitle;
        Q_EMIT subtitleChanged();
    }

    QVariantMap board;
    if (m_trips) {
        if (const std::optional<Trip> next = nextDeparture(*m_trips, at)) {
            const BoardCount count = boardCount(next->departs, at);
            const QDateTime local = next->departs.toTimeZone(placeZone(next->from, clock.userZone()));
            board = {
                {QStringLiteral("symbol"),
                 next->kind == Trip::Kind::Train ? QStringLiteral("train.side.front.car") : QStringLiteral("airplane.departure")},
                {QStringLiteral("heading"), boardHeading(*next)},
                {QStringLiteral("days"), twoDigits(count.days)},
                {QStringLiteral("hours"), twoDigits(count.hours)},
                {QStringLiteral("minutes"), twoDigits(count.minutes)},
                {QStringLiteral("help"), QStringLiteral("Leaves ") + clock.locale.toString(local.date(), QLocale::LongFormat) + u' '
                                             + placeTime(next->departs, next->from, clock)},
            };
        }
    }
    if (board != m_board) {
        m_board = board;
        Q_EMIT boardChanged();
    }

    const bool reading = !m_services.mailReading || m_services.mailReading();
    const QString emptyText = reading
        ? QStringLiteral("Flights and trains in your calendar or booking emails show here, with what to do next as the day comes.")
        : QStringLiteral("Flights and trains in your calendar show here. Booking emails are read only while "
                         "\u201CLet your AI read everything\u201D is on, in Settings \u203A AI.");
    if (emptyText != m_emptyText) {
        m_emptyText = emptyText;
        Q_EMIT emptyTextChanged();
    }

    // The entry warnings of the coming 90 days, from the answers stored (nothing is asked here).
    m_entries.clear();
    if (const TripPreparation *prep = m_services.preparation; prep && prep->visas && m_trips && prep->tripsOn())
        m_entries = VisaCheck::entryFlags(*m_trips, at, prep->known(), prep->visas->handled, prep->visaCheckOn());

    QVariantList passes;
    if (m_trips)
        for (const Trip &trip : shownInOrder(*m_trips, at))
            passes << passRow(trip, at);
    if (passes != m_passes) {
        m_passes = passes;
        Q_EMIT passesChanged();
    }
    askLeaveTimes(at);
}

QList<Trip> TripsPage::shownInOrder(const QList<Trip> &trips, const QDateTime &now)
{
    // the trips still to come or under way first, then those arrived: a trip that is over never
    // stands as the wide pass above one still to come
    QList<Trip> ordered;
    QList<Trip> arrived;
    for (const Trip &trip : trips)
        (trip.progress(now) >= 1 ? arrived : ordered) << trip;
    ordered << arrived;
    return ordered;
}

void TripsPage::act(const QString &tripId)
{
    if (!m_trips)
        return;
    const QDateTime at = now();
    for (const Trip &trip : *m_trips) {
        if (trip.id() != tripId)
            continue;
        const TripStub stub = buildStub(trip, inputsFor(trip, at), tripClock());
        if (!stub.action)
            return;
        if (stub.action->kind == TripStub::Action::Kind::Remind) {
            if (m_services.remind && !(m_services.reminded && isReminded(trip))) {
                m_services.remind(trip, stub.action->at);
                tick();
            }
            return;
        }
        if (!m_services.open)
            return;
        QUrl link;
        if (stub.action->kind == TripStub::Action::Kind::Directions)
            link = directionsLink(m_services.mapsHost, stub.action->place);
        else if (stub.action->kind == TripStub::Action::Kind::CheckIn)
            link = stub.action->link;
        if (isOpenableLink(link))
            m_services.open(link);
        return;
    }
}

} // namespace mivel
