#pragma once

// Hotel stays read from booking mails, kept in "stays.json" (owner-only): where the user
// sleeps on arrival. A stay ends on its check-out day (its check-in day without one).

#include "app/privatestore.h"
#include "mail/mailsense.h"
#include "trips/trip.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace mivel {

class Stays
{
public:
    // `file`: none for a store in memory only.
    explicit Stays(std::optional<QString> file);

    PrivateStore<QList<MailSense::Stay>> store;

    // Replaces a stay of the same hotel and check-in, appends `stay`, and drops stays that ended
    // more than two days before `now` (a stay whose end day doesn't read stays).
    static void add(QList<MailSense::Stay> &stays, const MailSense::Stay &stay, const QDateTime &now,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The first stay checking in on the trip's arrival day or the day after (days in `zone`), in
    // the trip's destination city when both name one (compared without case and accents).
    [[nodiscard]] std::optional<MailSense::Stay> stayFor(const Trip &trip,
                                                         const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    // Whether two city names are the same place: case, accents, no-break spaces and typographic
    // apostrophes don't count.
    [[nodiscard]] static bool sameCity(const QString &a, const QString &b);
};

} // namespace mivel
