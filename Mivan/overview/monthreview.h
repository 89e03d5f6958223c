#pragma once

// The month so far against the same number of days from the start of the month before, from the
// user's own health data: the averaged figures (sleep, recovery, HRV, resting heart rate, steps,
// mood), training, food and weight, the month's best morning with what came before it, and the
// month's recovery day by day. A plain value made on demand; nothing of it is kept.
//
//   const MonthReview review = MonthReview::build(store, meals.all(), now, WeightGoal::load(settings), clock);
//
// The calendar days are the clock's zone's. A value that isn't a number is left out as absent.
// Pure apart from reading the store (which locks itself); any thread.

#include "food/meals.h"
#include "healthcoach/weightgoal.h"
#include "healthstore/healthstore.h"
#include "trips/triptexts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mivel::overview {

struct MonthReview {
    struct Figure {
        QString title;
        QString value;
        std::optional<QString> change;
        std::optional<bool> good;
        QString symbol;
        QString tint;
        bool operator==(const Figure &) const = default;
    };
    struct Best {
        QDate day;
        double recovery = 0;
        QStringList before;
        bool operator==(const Best &) const = default;
    };
    struct Day {
        QDate day;
        double value = 0;
        bool operator==(const Day &) const = default;
    };

    QString month;    // the current month's full name
    QString previous; // the month before's
    int days = 1;     // today's day of the month
    QList<Figure> figures;
    std::optional<Best> best;
    QList<Day> recovery;

    // Reviews compare by month, days and figures.
    bool operator==(const MonthReview &other) const
    {
        return month == other.month && days == other.days && figures == other.figures;
    }

    // `meals` earliest first. Always gives a review; missing data only shortens it.
    [[nodiscard]] static MonthReview build(const health::HealthStore &health, const QList<food::Meal> &meals,
                                           const QDateTime &now, const std::optional<health::WeightGoal> &goal,
                                           const TripClock &clock);
};

// The two windows a review compares, as [from, to) days: this month from its 1st through today,
// and as many calendar days from the 1st of the month before, ending with that month when it is
// shorter (31 March: all of February).
struct MonthWindows {
    QDate from, to;         // this month
    QDate previousFrom, previousTo;
    bool operator==(const MonthWindows &) const = default;
};
[[nodiscard]] MonthWindows monthWindows(QDate today);

// The view's bands for a recovery score: "#30D158" from 67, "#FF9F0A" from 34, "#FF453A" below.
[[nodiscard]] QString recoveryBand(double value);
// "Best morning: Tuesday 14 April · 87%" (the score cut to a whole number) and what came before:
// "A good night." or "After 7 h 40 of sleep, dinner at 19:00."
[[nodiscard]] QString bestMorningTitle(const MonthReview::Best &best, const QLocale &locale);
[[nodiscard]] QString bestMorningDetail(const MonthReview::Best &best);

} // namespace mivel::overview
