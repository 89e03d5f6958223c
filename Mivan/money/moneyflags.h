#pragma once

// Spending flags: charges a careful person would look at again. TWICE: the same amount at the same
// merchant within two days; FIRST: a first payment to a new payee far above the usual; REFUND: an
// order sent back or cancelled more than 14 days ago with no money back in the ledger. Built
// fresh from the ledger and the orders on every request; a flag the user waved through ("It's
// fine") is remembered by id in the watch's acknowledged list and never raised again.

#include "money/expense.h"
#include "money/moneywatch.h"
#include "platform/desktopnotifications.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::MoneyWatch {

// One spending alert.
struct Flag {
    enum class Kind { Twice, FirstLarge, Refund };

    QString id; // "twice|A|B", "first|A", "refund|<payee key>|<order number>"
    Kind kind = Kind::Twice;
    QString title;
    QString detail;
    QDateTime date;

    bool operator==(const Flag &) const = default;
};

// "twice", "firstLarge", "refund".
[[nodiscard]] QString kindRaw(Flag::Kind kind);

// What the flags read of an order.
struct OrderState {
    enum class Status { Open, Delivered, Returned, Cancelled };

    QString merchant;
    QString number;
    std::optional<double> total;
    std::optional<QString> currency;
    Status status = Status::Open;
    std::optional<QDateTime> returned;
    std::optional<QDateTime> updated;
};

// The flags of the ledger (`expenses`, in any order: the rules order what they look at) and the confirmed
// orders at `now`, without those whose id is in `acknowledged`, newest first. `region` settles
// ambiguous currency symbols in refund texts.
[[nodiscard]] QList<Flag> flags(const QList<Expense> &expenses, const QList<OrderState> &orders, const QDateTime &now,
                                const QStringList &acknowledged, const HomeRegion &home = {});

// A notice a flag would make (the notice queue posts each key once).
struct FlagNotice {
    QString key;   // "flag|" + the flag's id
    QString title; // the flag's title
    QString body;  // the flag's detail
    NoticePrompt prompt = kCheckCharges;

    static constexpr NoticePrompt kCheckCharges = "Open my money and the charges to check.";
};

// The flags worth telling at `now`: those dated less than 10 days ago, and every refund flag.
[[nodiscard]] QList<FlagNotice> flagNotices(const QList<Flag> &flags, const QDateTime &now);

} // namespace mivel::MoneyWatch
