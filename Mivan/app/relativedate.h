#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace mivel {

// The localized text of `date` relative to `reference` with full unit names, naming near
// distances where the language has a name for them: "yesterday", "tomorrow", "last week",
// "in 3 hours", "2 months ago", "now". The largest calendar unit (year, month, week, day,
// hour, minute, second) in which the two differ is used. None when there is no (valid) date.
[[nodiscard]] std::optional<QString> relativeDateText(const std::optional<QDateTime> &date, const QDateTime &reference,
                                                      const QLocale &locale = QLocale());

// `moment` as the locale's short date and its time as clockText writes it.
[[nodiscard]] QString shortDateMinutesTime(const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace mivel
