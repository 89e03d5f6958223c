#pragma once

// The money ledger: one list of spending records in "money.json" (dates as seconds since 1970),
// added to with de-duplication across sources, removed from by reference or by file, and
// categorised later. Any thread may call it; every change runs under the store's lock and is
// saved after the lock is released.

#include "app/privatestore.h"
#include "money/billexpense.h"
#include "money/expense.h"
#include "money/moneytext.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mivel {

// The ledger file's value. Records that don't decode (a category from a newer version, a
// damaged entry) are kept as they were read and written back unchanged after the readable
// ones, so one bad record never costs the others and is never lost.
struct Ledger {
    QList<Expense> records;
    QList<QJsonValue> unreadable;
    bool operator==(const Ledger &) const = default;
};

class MoneyStore
{
public:
    // `file` none: the ledger lives in memory only (tests).
    explicit MoneyStore(std::optional<QString> file, MoneyLookups lookups = {});

    // "money.json" in the data folder.
    [[nodiscard]] static QString defaultFile();

    // Merges `incoming` into the ledger and saves. Returns the number of records appended.
    // When the save fails, the ledger is put back as it was before this call (unless another
    // change came in meanwhile) and the error says why: an import never half-happens.
    std::expected<int, QString> add(const QList<Expense> &incoming, const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The de-duplicating merge on a list, without locking or saving. Records with an amount
    // that is not finite or without a valid date are never taken.
    static int merge(const QList<Expense> &incoming, QList<Expense> &stored, const QTimeZone &zone,
                     const MoneyLookups &lookups = {});

    // Every record, newest first (equal dates keep their stored order). Money out filed under
    // "other" whose merchant names a tracked subscription (the lookups' subscriptionNames) reads
    // as "subscriptions", however long before the subscription was tracked it was stored.
    [[nodiscard]] QList<Expense> all() const;
    // The money that went out (negative amounts), newest first, as bills are settled and told by.
    [[nodiscard]] std::vector<BillExpense> payments() const;
    // The records with from <= date < to, newest first, read as all() reads them.
    [[nodiscard]] QList<Expense> expenses(const QDateTime &from, const QDateTime &to) const;
    // The stored list in its stored order.
    [[nodiscard]] QList<Expense> stored() const;
    [[nodiscard]] bool isEmpty() const;

    // Removes every record whose ref begins with `prefix` and is not in `keep`; saves.
    int removeRefs(const QString &prefix, const QSet<QString> &keep);
    // Removes every record whose ref is exactly `ref`; saves.
    int removeRef(const QString &ref);
    // Removes every record whose source is exactly `source`; saves. The removed count, or why
    // the change couldn't be saved (then nothing is removed).
    std::expected<int, QString> removeSource(const QString &source);
    // The same, giving back the records it removed (for an undo); none removed: an empty list.
    std::expected<QList<Expense>, QString> takeSource(const QString &source);
    // Puts removed records back as they were (those whose id is stored already are left out);
    // the number put back, or the save's error with the ledger unchanged.
    std::expected<int, QString> putBack(const QList<Expense> &records);

    // Sets the category of money-out records in "other" whose cleaned merchant is a key of the
    // map (keys cleaned the same way); saves. The number changed.
    int applyCategories(const std::map<QString, ExpenseCategory> &categories);

    struct Source {
        QString source;
        int count = 0;
        QDateTime last;
        bool operator==(const Source &) const = default;
    };
    // Records with a source grouped by it, newest last date first.
    [[nodiscard]] QList<Source> sources() const;

    // Called after every save that reached the file.
    void setOnChange(std::function<void()> onChange);

    [[nodiscard]] const MoneyLookups &lookups() const { return m_lookups; }

    // Takes out every record `matches` picks and saves, giving back what it took; on a failed
    // save the ledger is as it was.
    std::expected<QList<Expense>, QString> takeWhere(const std::function<bool(const Expense &)> &matches);

private:
    void showTracked(QList<Expense> &list) const;

    PrivateStore<Ledger> m_store;
    MoneyLookups m_lookups;
    QMutex m_changeLock; // orders add()'s merge, save and roll-back against other changes
    quint64 m_generation = 0;
};

// From answers of the text reader (merchant → {"category": raw value, ...}): the merchants
// whose "category" is exactly a raw value, with that category.
[[nodiscard]] std::map<QString, ExpenseCategory> categoryMap(const std::map<QString, std::map<QString, QString>> &answers);

// Newest first; equal dates keep their order.
void sortNewestFirst(QList<Expense> &records);

} // namespace mivel

namespace mivel::json {
template<>
struct Codec<mivel::Ledger> {
    static Result<QJsonValue> encode(const mivel::Ledger &ledger, const Options &o);
    // The same JSON written straight to text: a ledger of 50,000 records is saved on every change.
    static Result<QByteArray> encodeText(const mivel::Ledger &ledger, const Options &o);
    static Result<mivel::Ledger> decode(const QJsonValue &value, const Options &o);
};
} // namespace mivel::json
