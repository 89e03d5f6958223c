#pragma once

// The trips' side of the user's marks: the gathering's TripMarks read from the one signal marks
// store (a trip is marked by its id as key), and an unsure trip as the question the trips page
// puts to the user.

#include "signals/signalmarks.h"
#include "trips/trip.h"
#include "trips/tripstore.h"

namespace mivel {

class SignalTripMarks final : public TripMarks
{
public:
    // `marks` outlives this.
    explicit SignalTripMarks(SignalMarks &marks) : m_marks(marks) {}

    [[nodiscard]] bool isSettled(const QString &id) const override;
    [[nodiscard]] bool isConfirmed(const QString &id) const override;
    [[nodiscard]] double confidenceBar(const QDateTime &now) const override;

private:
    SignalMarks &m_marks;
};

// An unsure trip put to the user: kind trip, its id as key, "Is this your trip?", the trip as
// "Flight to Lisbon · TAP · TP 837 · Fri, May 1, 9:40 AM", its evidence (or where it was found),
// and the sender's address as its place (empty without one).
[[nodiscard]] Maybe tripMaybe(const Trip &trip, const QLocale &locale = QLocale());

} // namespace mivel
