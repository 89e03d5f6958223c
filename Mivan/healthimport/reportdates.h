#pragma once

// Dates written in a report's text: ISO dates (2026-03-12, 2026/03/12), numeric dates with "/",
// "." or "-" (12/03/2026, 12.03.26), and dates with an English or Italian month name, whole or
// short ("12 March 2026", "March 12, 2026", "12-mar-2026", "12 marzo 2026", "3 ott. 2025").
// Numeric dates are read day first or month first as the writer's country writes them; a
// number above 12 settles the order of its own date. Pure; safe from any thread.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace mivel::health {

enum class DateOrder { DayFirst, MonthFirst };

struct FoundDate {
    QDate date;
    qsizetype start = 0;  // in the searched text
    qsizetype length = 0;
    bool operator==(const FoundDate &) const = default;
};

// Every valid date in `text`, in the order they are written (two-digit years are 2000–2069 and
// 1970–1999).
[[nodiscard]] QList<FoundDate> findDates(QStringView text, DateOrder order);
// The first, or none.
[[nodiscard]] std::optional<FoundDate> firstDate(QStringView text, DateOrder order);

// How a report writes its numeric dates: its own dates that a number above 12 settles (the
// order most of them show), else month first for a report from the United States (a US address
// with its ZIP code, "USA", "United States", a US lab's name or accreditation), else day first.
[[nodiscard]] DateOrder dateOrderOf(const QString &text);

} // namespace mivel::health
