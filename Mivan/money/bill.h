#pragma once

// One bill the user has to pay (an electricity, phone, card or rent invoice found in mail or
// files, or told to the agent), its stored form in "bills.json", its identity key, the merge of
// two records of one bill, the tolerant same-bill test and where it stands against today.

#include "app/jsoncodec.h"
#include "money/billexpense.h"
#include "money/brands.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <span>

namespace mivel {

// Where a bill stands against today.
struct BillDueState {
    enum class Kind { DueIn, Overdue, Paid, DirectDebit, WasDuePaid, NoDueDate };
    Kind kind = Kind::NoDueDate;
    int days = 0; // DueIn: days until due (0 today); Overdue: days past due

    bool operator==(const BillDueState &) const = default;
    // "Due today", "Due in 3 days", "Overdue by 1 day", "Paid", "Direct debit",
    // "Was due — paid?", "No due date".
    [[nodiscard]] QString text() const;
};

struct Bill {
    enum class Status { Due, Paid };

    QUuid id;
    QString payee;
    std::optional<QString> brand;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QDateTime> due;
    std::optional<QDateTime> issued;
    std::optional<QString> ref;
    std::optional<Status> status;
    std::optional<QDateTime> paidOn;
    std::optional<QUuid> paidWith;
    std::optional<QString> source;
    std::optional<QString> file;
    std::optional<QString> evidence;
    std::optional<bool> ambiguousDate;
    std::optional<bool> autopay;
    std::optional<QString> sender;
    std::optional<QString> paidHint;

    bool operator==(const Bill &) const = default;

    [[nodiscard]] bool isPaid() const { return status == Status::Paid; }
    // The reference number when it says something: a blank one counts as none, so bills with an
    // empty invoice text never share one key.
    [[nodiscard]] std::optional<QString> usableRef() const;

    // head "|" tail: head the brand (stored, else matched from the payee, else payeeKey), tail
    // "ref:" + the lower-cased reference, else "on:" + the UTC day number of due (else issued),
    // else "—".
    [[nodiscard]] QString key() const;
    // The head of key(): who is to be paid.
    [[nodiscard]] QString payeeIdentity() const;
    // The catalogue brand: the stored id's, else the one matched from the payee.
    [[nodiscard]] std::optional<Brand> catalogBrand() const;

    // This bill with its gaps filled from another record of the same bill; paid never goes back.
    [[nodiscard]] Bill merged(const Bill &other) const;

    // Same payee and the same reference, or (without two references) amounts within 1% of a's
    // (0.01 at least), equal currencies when both have one, and dates (due, else issued) within
    // 5 days when both have a due date, else 21 days.
    [[nodiscard]] static bool sameBill(const Bill &a, const Bill &b);

    // Earliest due first, bills without a due date last.
    [[nodiscard]] static bool dueOrder(const Bill &a, const Bill &b);
    // By due, else issued, else the distant past.
    [[nodiscard]] static bool dateOrder(const Bill &a, const Bill &b);

    // Where the bill stands at `now` (days counted between local calendar days). Past its due
    // date — a direct debit too, since a debit can fail — it is overdue only when the ledger
    // (`expenses`) reaches three days past the due date; before that the ledger cannot tell
    // whether it was paid.
    [[nodiscard]] BillDueState dueState(const QDateTime &now, std::span<const BillExpense> expenses) const;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Bill::id),
                          json::field("payee", &Bill::payee),
                          json::field("brand", &Bill::brand),
                          json::field("amount", &Bill::amount),
                          json::field("currency", &Bill::currency),
                          json::field("due", &Bill::due),
                          json::field("issued", &Bill::issued),
                          json::field("ref", &Bill::ref),
                          json::field("status", &Bill::status),
                          json::field("paidOn", &Bill::paidOn),
                          json::field("paidWith", &Bill::paidWith),
                          json::field("source", &Bill::source),
                          json::field("file", &Bill::file),
                          json::field("evidence", &Bill::evidence),
                          json::field("ambiguousDate", &Bill::ambiguousDate),
                          json::field("autopay", &Bill::autopay),
                          json::field("sender", &Bill::sender),
                          json::field("paidHint", &Bill::paidHint)};
    }
};

// The stable sort by dueOrder.
void sortByDue(std::vector<Bill> &bills);

namespace json {
template<>
struct EnumNames<Bill::Status> {
    static constexpr std::pair<Bill::Status, const char *> values[] = {{Bill::Status::Due, "due"},
                                                                        {Bill::Status::Paid, "paid"}};
};
} // namespace json

} // namespace mivel
