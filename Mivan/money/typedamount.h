#pragma once

// Amounts as people type and write them, read in the user's locale. Pure functions of their
// arguments; any thread.

#include <QLocale>
#include <QString>

#include <optional>

namespace mivel {

// An amount typed or written in a text ("1.234,56", "1,000", "CHF 1’234.50", "1 234,50 €"), never
// negative. The text holds one number: it begins at the first digit and runs over digits, the
// marks "." and ",", apostrophes (dropped) and single spaces between digits (dropped); a text
// with a second number ("2 x 45.00"), a number that begins with a mark (".5") or a digit of
// another script than ASCII or Arabic-Indic has none. When both marks stand in it, the one that
// comes last is the decimal mark; a single mark followed by one, two or more than three digits
// is the decimal mark; by exactly three digits it is the decimal mark only where the locale
// doesn't group with it or the currency (an ISO code) has three decimals; marks that repeat
// group thousands. None for nothing readable or more than 18 digits.
[[nodiscard]] std::optional<double> parseTypedAmount(const QString &text, const QLocale &locale = QLocale(),
                                                     const std::optional<QString> &currency = std::nullopt);

// The text with Arabic-Indic digits (U+0660 to U+0669, U+06F0 to U+06F9) as ASCII digits.
[[nodiscard]] QString westernDigits(const QString &text);

// Whether an ISO code is one of the currencies with three decimals (KWD, BHD, OMR, JOD, TND,
// LYD, IQD).
[[nodiscard]] bool isThreeDecimalCurrency(const QString &code);

} // namespace mivel
