#pragma once

// Small texts and numbers the money cards share: a payment card's label and last four digits, an
// amount split for the big figure, a payment's day, running totals, rounding and percentages.

#include "app/desktopclock.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace mivel {

// Halves away from zero ("%lld" of the rounded value). Values that aren't finite give 0.
[[nodiscard]] long long roundedWhole(double value);
// A ratio as a whole percentage, halves away from zero: 0.125 gives 13.
[[nodiscard]] long long percentOf(double ratio);

// The name on a payment card's picture: the account name without a masked tail ("Visa •••• 1234"
// gives "Visa"), trimmed; "Card" when nothing is left.
[[nodiscard]] QString cardTitle(const QString &name);
// The last four digits at the end of the name, white space after them allowed.
[[nodiscard]] std::optional<QString> cardLastFour(const QString &name);

// The big figure's two parts: the amount as the one money formatter writes it with two decimals
// (moneyStringFixed: the currency where the locale puts it), split before the decimal mark:
// "€12" and ".50" in English, "12" and ",50 €" in German, "12" and ".00 CHF". "−" (U+2212) for
// money below 0.
struct SplitAmount {
    QString large;
    QString small;
    bool operator==(const SplitAmount &) const = default;
};
[[nodiscard]] SplitAmount splitAmount(double amount, const QString &currency, const QLocale &locale = QLocale(),
                                     const QString &region = QString());

// When a payment was, against `now`: the time for today, "Yesterday", the weekday within six
// days, else the day and short month, in the locale; the time on the clock of `hours` (clockText).
[[nodiscard]] QString recentDayText(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale(),
                                    HourCycle hours = desktopHourCycle());

// Element i is the sum of elements 0 to i.
[[nodiscard]] QList<double> runningTotals(const QList<double> &values);

} // namespace mivel
