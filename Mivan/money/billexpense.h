#pragma once

// What settling bills reads of one money-ledger record: an outgoing payment that may have paid a
// bill. The ledger hands its records over in this shape (newest first), so bills never hold the
// ledger's lock or know its other fields.

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace mivel {

struct BillExpense {
    QUuid id;
    double amount = 0;       // negative: money out
    QString currency;        // as the ledger stores it ("€", "EUR", "USD"...)
    QDateTime date;
    QString merchant;        // the statement's line or the merchant's name
    std::optional<QString> ref; // "mail:…", "order:…", "booking:…" for records made from other items
};

} // namespace mivel
