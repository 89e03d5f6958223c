#pragma once

// The dashboard's trips page: the upcoming trips (the gathering's 60 days, the sure ones) as the
// page shows them at a moment: the header's summary and departure board, the nearest trip's
// wide pass and the others' tall passes, each a row of texts and colours the views draw as they
// stand. The views tick it (every 30 seconds and on each minute); a tick reads nothing but the
// clock and the list it holds. A load asks for the trips off the main thread and writes them
// only while the page lives.

#include "trips/trip.h"
#include "trips/tripautopilot.h"
#include "trips/triptexts.h"
#include "trips/visacheck.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace mivel {

class MaybeRowModel;
class SignalMarks;
struct TripPreparation;

class TripsPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the trips area")
    // False until the first list of trips came.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // "Lisbon tomorrow · Paris in 12 days" (tripSummary).
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    // The next departure's board: {"symbol", "heading", "days", "hours", "minutes", "help"} with
    // the numbers as "02" texts; empty without a departure to come.
    Q_PROPERTY(QVariantMap board READ board NOTIFY boardChanged)
    // The passes in departure order, the first the wide one (see passRow); empty without trips.
    Q_PROPERTY(QVariantList passes READ passes NOTIFY passesChanged)
    // The unsure trips put to the user, one MaybeRowModel each, earliest first; an answered one
    // leaves the list 1.2 s after the answer.
    Q_PROPERTY(QVariantList maybes READ maybes NOTIFY maybesChanged)
    // The part of the page shown: "trips" (the passes), "promises" (the promises made about
    // trips, offered while there is one) or "unsure" (the To check part, offered while there is
    // something to check). Once the last promise or question is gone the page goes back to the
    // trips, so it never stands on a part the bar no longer offers.
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY partChanged)
    // The bar's items: [{"part", "title"}]: "Trips" always, "Promises N" while N trip promises
    // are listed, "To check N" while N questions wait.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    // The empty page's line: where trips come from, and that booking mails are read only while
    // the mail reading is on.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
public:
    struct Services {
        // The upcoming trips at `now`, earliest first.
        std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips;
        // The name of the hotel booked on the trip's arrival; none without one.
        std::function<std::optional<QString>(const Trip &trip)> stayName;
        // Hands a checked https link to the desktop.
        std::function<void(const QUrl &link)> open;
        // The current time; the system clock without one.
        std::function<QDateTime()> clock;
        // Sets the user's check-in reminder for the trip at `at` (the minute check-in opens), and
        // whether one is set for a trip (by its id); without them the pass offers none.
        std::function<void(const Trip &trip, const QDateTime &at)> remind;
        std::function<bool(const QString &tripId)> reminded;
        // The trips found but not sure enough to show as passes (below the confidence bar), and the
        // marks store their answers go to; without both the page asks nothing.
        std::function<QCoro::Task<QList<Trip>>(QDateTime now)> unsure;
        SignalMarks *marks = nullptr;
        // The unsure findings of the other kinds (promises, the health insights' links not sure
        // yet), put after the trips' questions and answered in the same marks; none: trips alone.
        std::function<QCoro::Task<QList<Maybe>>(QDateTime now)> otherUnsure;
        // Called once an answered question left the list (the trips may change).
        std::function<void()> answered;
        // Whether booking mails are read (the mail readings' consent); none: they are.
        std::function<bool()> mailReading;
        // The user's minutes at the airport ("life.airportMinutes"), as the trip card reads them;
        // none: the usual minutes by distance.
        std::function<std::optional<int>()> airportMinutes;
        // The maps application's directions host.
        QString mapsHost = QStringLiteral("maps.google.com");
        // What the passes prepare for a trip (the passport check, the packing list, the entry
        // warnings), and where the ticks and the official pages go; none: the passes show none.
        const TripPreparation *preparation = nullptr;
        // A flight's time to leave home, as the leave-by planner answers (it may ask for the
        // drive): asked when the pass is first shown and again each time the clock crosses a
        // 10-minute boundary; and the driving seconds it kept for a trip id. None: the passes
        // have no leave-home step.
        std::function<QCoro::Task<std::optional<QDateTime>>(Trip trip, QDateTime now)> leaveTime;
        std::function<std::optional<double>(const QString &tripId)> keptDrive;
        // The zone, locale and hours of the texts; none: the desktop's at each tick (TripClock::desktop),
        // so a change of the computer's zone or of the desktop's clock format shows at the next tick.
        std::optional<TripClock> tripClock;
    };

    explicit TripsPage(Services services, QObject *parent = nullptr);

    [[nodiscard]] bool loaded() const { return m_trips.has_value(); }
    [[nodiscard]] QString subtitle() const { return m_subtitle; }
    [[nodiscard]] QVariantMap board() const { return m_board; }
    [[nodiscard]] QVariantList passes() const { return m_passes; }
    [[nodiscard]] QVariantList maybes() const;
    [[nodiscard]] QString emptyText() const { return m_emptyText; }
    [[nodiscard]] QString part() const { return m_part; }
    void setPart(const QString &part);
    [[nodiscard]] QVariantList parts() const;

    // Asks for the trips again; the answer is shown when it comes.
    void reload();
    // The trips as known at `now` (sorted here, earliest first; equal departures keep their order).
    void setTrips(QList<Trip> trips);
    // The unsure trips as known now: one question each, but none the user answered here.
    void setUnsure(QList<Trip> trips, const QList<Maybe> &others = {});
    // How many promises about trips the page lists (its promises part).
    void setPromiseCount(int count);
    // Rebuilds every text from the clock; tells only what changed.
    Q_INVOKABLE void tick();
    // The action of a pass's stub: directions open the maps, check-in the airline's page.
    Q_INVOKABLE void act(const QString &tripId);
    // The entry tile's "How to apply": the warning's official page (https with a host only).
    Q_INVOKABLE void openEntryPage(const QString &tripId);
    // Ticks or unticks a line of the trip's packing list, saved at once.
    Q_INVOKABLE void togglePacked(const QString &tripId, const QString &itemId);
    // The passes' preparation ran to its end (tests wait for it).
    [[nodiscard]] bool preparing() const { return m_preparing > 0; }

    // One pass as the views draw it: "id", "value" (the trip's value, from which the route band
    // draws its ends), "kind", "symbol", "title", "countdown", "tone", "kindColour", "badgeFill",
    // "badgeEdge", "chipText", "chipFill", the route band's middle ("middle": "42% of the way"
    // while under way, else the travel time, empty without one; "progress", 0 to 1), the
    // stub ("next", "nextColour", "label", "big", "small", "stubFill"), the action
    // ("actionTitle", "actionHelp"; empty without an action the page can carry out), the tall
    // pass's bottom row ("seat", "nowLabel", "nowValue"), the wide pass's detail rows ("facts":
    // [{"label", "value"}]) and passport pill ("passportText", "passportSymbol", "passportTint";
    // empty text without a pill), the entry tile ("entry": {"visa", "title", "titleColour",
    // "applyBy", "help", "hasSource"}; {} without a warning) and the packing button
    // ("packingTitle": "Packed" or "Packing · 3 left", empty without a list or once departed;
    // "packingHeading", "weather", "packingItems": [{"id", "title", "checked"}]), and "leave"
    // (when to leave home, for the journey under the first pass; an invalid date while unknown).
    [[nodiscard]] QVariantMap passRow(const Trip &trip, const QDateTime &now) const;
    // The order of the passes: those to come or under way by departure, then the arrived ones.
    [[nodiscard]] static QList<Trip> shownInOrder(const QList<Trip> &trips, const QDateTime &now);

    // The colours of a pass by its kind and its stub's or countdown's tone.
    [[nodiscard]] static QColor kindColour(Trip::Kind kind);
    [[nodiscard]] static QColor stubFill(TripStub::Tone tone, Trip::Kind kind);
    [[nodiscard]] static QColor chipText(TripStub::Tone tone, Trip::Kind kind);
    [[nodiscard]] static QColor chipFill(TripStub::Tone tone, Trip::Kind kind);

    // The entry tile's first line: the document's name ("ESTA", else "Visa" or "Entry permit"),
    // " for " and the destination (its city, else its code).
    [[nodiscard]] static QString entryTitle(const VisaCheck::EntryFlag &flag, const Trip &trip);
    // "Packed" with nothing left, else "Packing · 3 left".
    [[nodiscard]] static QString packingButtonTitle(const TripAutopilot::Packing &packing);

Q_SIGNALS:
    void loadedChanged();
    void partChanged();
    void partsChanged();
    void prepared();
    void subtitleChanged();
    void boardChanged();
    void passesChanged();
    void maybesChanged();
    void emptyTextChanged();

private:
    QCoro::Task<void> load();
    // The passes' own facts: the passport check and, within 14 days, the packing list of each
    // trip not over for more than an hour.
    QCoro::Task<void> prepare();
    [[nodiscard]] QVariantMap entryRow(const Trip &trip, const QDateTime &now) const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] TripClock tripClock() const;
    [[nodiscard]] bool isReminded(const Trip &trip) const;
    [[nodiscard]] StubInputs inputsFor(const Trip &trip, const QDateTime &now) const;
    // A question was answered 1.2 s ago: it leaves the list.
    void answer(const QString &maybeId);
    // Asks for the leave time of each flight still to come whose 10-minute window has turned.
    void askLeaveTimes(const QDateTime &now);
    QCoro::Task<void> askLeave(Trip trip, QDateTime now);

    Services m_services;
    std::optional<QList<Trip>> m_trips;
    QString m_subtitle;
    QVariantMap m_board;
    QVariantList m_passes;
    QList<MaybeRowModel *> m_maybes; // children of the page
    QList<Maybe> m_others;           // the unsure findings of other kinds the last load found
    QSet<QString> m_answered;        // the ids of the maybes answered here
    QString m_emptyText;
    int m_loads = 0;
    QString m_part = QStringLiteral("trips");
    int m_promiseCount = 0;
    // By trip id, as the preparation found them; the lists start as the store has them.
    QHash<QString, TripAutopilot::PassportCheck> m_passport;
    QHash<QString, TripAutopilot::Packing> m_packing;
    QHash<QString, QString> m_tickProblems; // by trip id: why its last tick couldn't be saved
    QHash<QString, VisaCheck::EntryFlag> m_entries;
    int m_preparing = 0;
    int m_prepares = 0;
    // By trip id: the leave time last answered (none: none can be said), the 10-minute window
    // it was asked in, and the asks under way.
    QHash<QString, std::optional<QDateTime>> m_leave;
    QHash<QString, qint64> m_leaveWindow;
    QSet<QString> m_leaveAsking;
};

} // namespace mivel
