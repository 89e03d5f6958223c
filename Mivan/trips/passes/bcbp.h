#pragma once

// Reading the IATA bar-coded boarding pass text (BCBP) that airlines print in the barcode of a
// boarding pass: a fixed-width block starting with "M", the number of legs, the passenger's
// name, then one block per leg (booking reference, airports, carrier, flight, day of the year,
// compartment, seat, check-in number, status) each followed by the size of its variable part.
//
// The pass is made from the first leg's fixed block, which is all a text of 58 characters
// holds. The later legs and the conditional items are read only as far as every size field
// before them fits inside the text: a size that points past the end stops the reading there,
// and never makes the first leg unreadable.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {

struct BarcodedBoardingPass {
    struct Leg {
        QString from;
        QString to;
        QString flight; // "LH 400"
        std::optional<int> dayOfYear;
        std::optional<QString> seat;
        bool operator==(const Leg &) const = default;
    };

    QString passenger; // given names first; may be empty
    QString from;
    QString to;
    QString flight;
    std::optional<QDate> day;          // the flight day
    std::optional<QDateTime> departs; // start of the flight day
    std::optional<QString> seat;
    // Every leg whose block lies wholly inside the text, the first one always; and the
    // version of the conditional items when the first leg carries them.
    QList<Leg> legs;
    std::optional<int> version;

    // None when `text` is not a BCBP text (format code, legs, airports, carrier, flight
    // number). `reference` places the day of the year in a year.
    [[nodiscard]] static std::optional<BarcodedBoardingPass> parse(const QString &text, const QDateTime &reference);
};

// Day `day` (1 to 366) of the year before, the year of, or the year after `reference` (local
// calendar and time zone), whichever is nearest to it; the earlier on a tie. Day 366 of a year
// of 365 days is 1 January of the next.
[[nodiscard]] std::optional<QDateTime> dateFromDayOfYear(int day, const QDateTime &reference);
// The same as a calendar day.
[[nodiscard]] std::optional<QDate> dayFromDayOfYear(int day, const QDateTime &reference);

// Texts longer than this many characters are not read as BCBP (the largest holds about 1,000).
inline constexpr qsizetype kMaxBcbpLength = 4096;

} // namespace mivel
