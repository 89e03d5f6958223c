#pragma once

// Trip: one travel leg, a flight or a train, found in the calendar, in a booking mail or in a
// document. Every trip feature reads it, and everything kept about a trip is keyed by `id()`.
//
// Stored JSON form (the trip stores write dates as seconds since 1970): an object with exactly
// the keys "kind", "number", "carrier", "from", "to", "departs", "arrives", "confirmation",
// "seat", "gate", "terminal", "source", "confidence", "score", "evidence", "sender", "seen".
// "arrives", "evidence", "sender" and "seen" are left out without a value; every other key is
// required, "kind" is "flight" or "train" and "confidence" the integer 0, 1 or 2.

#include "app/jsoncodec.h"
#include "signals/signaltypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// "low", "medium", "high".
[[nodiscard]] QString confidenceWord(Confidence confidence);

struct Trip {
    enum class Kind { Flight, Train };

    struct Place {
        QString code; // airport or station code ("FCO"); empty when absent
        QString city; // "Rome"; empty when absent
        bool operator==(const Place &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("code", &Place::code), json::field("city", &Place::city)};
        }
    };

    Kind kind = Kind::Flight;
    QString number; // as found ("LH 1234")
    QString carrier;
    Place from;
    Place to;
    QDateTime departs;
    std::optional<QDateTime> arrives;
    QString confirmation;
    QString seat;
    QString gate;
    QString terminal;
    QString source; // "Calendar", "Mail · <subject>", a document's label; several joined by " · "
    Confidence confidence = Confidence::Low;
    double score = 0; // 0 to 1
    std::optional<Evidence> evidence;
    std::optional<QString> sender; // the mail's verified sender address
    std::optional<QDateTime> seen; // when that mail arrived

    bool operator==(const Trip &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("kind", &Trip::kind),
                          json::field("number", &Trip::number),
                          json::field("carrier", &Trip::carrier),
                          json::field("from", &Trip::from),
                          json::field("to", &Trip::to),
                          json::field("departs", &Trip::departs),
                          json::field("arrives", &Trip::arrives),
                          json::field("confirmation", &Trip::confirmation),
                          json::field("seat", &Trip::seat),
                          json::field("gate", &Trip::gate),
                          json::field("terminal", &Trip::terminal),
                          json::field("source", &Trip::source),
                          json::field("confidence", &Trip::confidence),
                          json::field("score", &Trip::score),
                          json::field("evidence", &Trip::evidence),
                          json::field("sender", &Trip::sender),
                          json::field("seen", &Trip::seen)};
    }

    // The trip's identity: "<kind>-<number>-<day>" with the number's spaces removed and
    // upper-cased (LH1234 and "lh 1234" are one flight) and the departure's day on its start
    // airport's calendar (UTC's for an unknown airport; never the computer's zone) as whole days
    // since 1970, so a flight moved within its day keeps its id. A leg without a number
    // is "<kind>-<start>-<end>-<hour>" (code, else city, of each end; whole hours since 1970):
    // two numberless trains on one route and day stay apart.
    [[nodiscard]] QString id() const;
    // The id earlier versions gave a numbered leg (the departure's UTC day), when it differs
    // from id(): what was kept under it (ticks, marks, reminders) is still read.
    [[nodiscard]] std::optional<QString> formerId() const;
    // id(), then formerId() when there is one.
    [[nodiscard]] QStringList ids() const;
    // Whether `other` has the same id(), without building either text.
    [[nodiscard]] bool sameId(const Trip &other) const;
    // The number as the id writes it: spaces removed, upper case.
    [[nodiscard]] static QString numberKey(const QString &number);
    // "Flight to Rome" when both ends have a name (city, else code); else "Flight LH 1234";
    // else "Flight" (or "Train").
    [[nodiscard]] QString title() const;
    // How much of the journey is done at `now`, 0 to 1 (a missing arrival is 3 hours after
    // departure for a flight, 2 for a train; a length under a minute counts as a minute).
    [[nodiscard]] double progress(const QDateTime &now) const;
    // This trip completed with what `other`, a finding of the same leg, knows; this trip's
    // values win where both have one. Two sources of at least 0.45, exactly one of them the
    // calendar, lift the better score by 0.15 (at most 1).
    [[nodiscard]] Trip merged(const Trip &other) const;
    // The arrival, else the departure.
    [[nodiscard]] QDateTime end() const { return arrives.value_or(departs); }

    // By departure, earliest first; equal departures keep their order.
    static void sortByDeparture(QList<Trip> &trips);
    // "flight" or "train".
    [[nodiscard]] static QString kindText(Kind kind);
};

namespace json {

template<>
struct EnumNames<Trip::Kind> {
    static constexpr std::pair<Trip::Kind, const char *> values[] = {{Trip::Kind::Flight, "flight"},
                                                                     {Trip::Kind::Train, "train"}};
};

} // namespace json

} // namespace mivel
