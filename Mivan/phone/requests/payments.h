#pragma once

// Payments made with the phone: a `log` entry of kind "payment" becomes one spending record in
// the ledger (an `unlog` leaves it standing). The record's ref is "phone:"
// and the log request's id, so the same request sent again meets its own record and books
// nothing. Its currency is the ISO code the payment's text names in the home region, the home
// currency when it names none; a text that names no currency is refused rather than booked in
// the wrong one.

#include "money/expense.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "phone/linkrecords.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

namespace mivel {
class MoneyStore;
}

namespace mivel::phone {

inline constexpr double kLargestPayment = 100'000;

// "phone:" and the request id in upper case.
[[nodiscard]] QString paymentRef(const QUuid &request);

// The spending record of a payment entry; none when it can't be read (the amount not above 0
// or not below kLargestPayment, the note not a JSON object with a merchant, a currency text
// that names no currency).
[[nodiscard]] std::optional<Expense> paymentExpense(const LogEntry &entry, const QString &ref, const HomeRegion &home,
                                                    const MoneyLookups &lookups = {});

struct PaymentOutcome {
    bool added = false; // false: the same payment was there already
};

// Books the payment of a `log` request; the user's words when it can't be read or saved. A
// payment is never booked after `now` (this computer's clock): the phone stamps it with its own
// clock, which may run ahead, and a record dated after now would be left out of this month's
// spending until this computer's clock caught up.
[[nodiscard]] std::expected<PaymentOutcome, QString> bookPayment(MoneyStore &ledger, const QUuid &request,
                                                                 const LogEntry &entry, const HomeRegion &home,
                                                                 const QDateTime &now);

} // namespace mivel::phone
