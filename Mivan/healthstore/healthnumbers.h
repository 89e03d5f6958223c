#pragma once

// The one display form of a health number and of a lab unit, used wherever health numbers are
// shown (pages, briefs, tools, notices, the doctor's summary). Both are pure.

#include <QString>

namespace mivel::health {

// A number as short as it reads: a whole number below 100,000 as an integer ("42", "-3"),
// otherwise no decimals from 100 up ("150"), one from 10 up ("12.0"), else two without trailing
// zeros ("5.5", "0.05"). "." is the decimal point in every locale; halves round away from zero.
// A number that isn't finite gives "—".
[[nodiscard]] QString numberText(double x);

// A lab unit with its power of ten as a superscript ("10^3/µL" gives "×10³/µL"); "-" gives "".
[[nodiscard]] QString unitText(const QString &unit);

} // namespace mivel::health
