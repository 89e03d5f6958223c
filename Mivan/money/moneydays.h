#pragma once

// The ledger read by calendar day for the health insights: which days the user's statements
// cover, each day's spending, and the nights that ran late out.
//
// A statement record has a source that is set, not empty, not a phone payment ("Apple Pay…")
// and none of "phone", "you", "mail", "subscription" (in any case: the mail reader writes "Mail",
// the phone "Phone"). A statement source covers the days from its first record's day to its last
// one's, both in, once it has more than 4 records spread over 5 days (432,000 s) or more: only
// there does a day without spending mean the user spent nothing. On a covered day `spent` is the
// day's money out (spending, not transfers or income) in the statements' main currency (the ISO
// code most of their money-out records carry; records in another currency are left out, never
// added as if they were the same money), `eatingOut` and `delivery` 1 when any record of that
// day, of any source, paid a restaurant or a delivery, else 0. A phone payment names its night
// (its time minus 4 hours): `lateOut` is 1 when one of that night's was eating out from 21:00 to
// 03:59, 0 when the night had phone payments but none such. Pure; any thread.

#include "money/expense.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel::money {

struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange &) const = default;
};

// What `moneyInputs` reads out of the records once, for every day of a table.
struct MoneyInputs {
    QList<DayRange> covered;
    QMap<QDate, QList<Expense>> byDay;
    QMap<QDate, bool> lateOut;
    // The ISO code `spent` is counted in (empty without statement spending).
    QString currency;
};

// The money features of one day; a feature that is none stays out of the day.
struct DayMoney {
    std::optional<double> spent;
    std::optional<double> eatingOut;
    std::optional<double> delivery;
    std::optional<double> lateOut;
    bool operator==(const DayMoney &) const = default;
};

inline constexpr qint64 kCoveredSpreadSeconds = 432000;
inline constexpr int kCoveredMoreThan = 4;
inline constexpr qint64 kNightShiftSeconds = 14400;

[[nodiscard]] bool isStatementRecord(const Expense &record);
[[nodiscard]] bool isPhonePayment(const Expense &record);
// The days one source's records cover (none: too few or too close together).
[[nodiscard]] std::optional<DayRange> coveredRange(const QList<Expense> &oneSource, const QTimeZone &zone);
[[nodiscard]] MoneyInputs moneyInputs(const QList<Expense> &records, const QTimeZone &zone);
[[nodiscard]] DayMoney dayMoney(const QDate &day, const MoneyInputs &inputs);

} // namespace mivel::money
