#pragma once

// What the bills have to tell the user, as notices for the notice queue: a bill newly found in
// mail, an open bill due today or tomorrow, in two or three days, one that looks unpaid up to
// ten days after its due date, and a direct debit much higher than the bill before it. Each
// key carries the bill's key (`Bill::key`) after its kind ("bill.new|", "bill.1|", "bill.3|",
// "bill.late|", "bill.high|"), so the queue tells each once and marking the bill paid takes
// back exactly its own (`billNoticeKeys`). The bills area makes them; the root hands them to
// the proactive area's queue, which decides when they reach the user.

#include "money/bill.h"
#include "platform/desktopnotifications.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace mivel {

struct BillNotice {
    enum class Kind { Money, Info };
    QString key;
    Kind kind = Kind::Money;
    QString title;
    QString body;
    bool urgent = false;
    std::optional<QDateTime> validUntil;
    NoticePrompt prompt = kOpenBills;
    bool operator==(const BillNotice &) const = default;

    static constexpr NoticePrompt kOpenBills = "Open my bills.";
    static constexpr NoticePrompt kWhyHigher = "Which of my bills is higher than usual, and why might it be?";
};

// Where the bill notices go (from the root: the proactive area's queue). `post` answers
// whether the notice was queued (false: told before, or already waiting).
struct BillNoticeSink {
    std::function<bool(const BillNotice &notice, const QDateTime &now)> post;
    std::function<void(const QDateTime &now)> deliver;
    // Takes back the queued and held notices with exactly these keys.
    std::function<void(const QStringList &keys)> withdraw;
    [[nodiscard]] explicit operator bool() const { return post && deliver; }
};

// The texts the notices are written with: amounts in the bill's currency (else `homeCurrency`),
// dates in the locale's medium style without a time.
struct BillNoticeTexts {
    QString homeCurrency;
    QLocale locale = QLocale();
    [[nodiscard]] QString amount(const Bill &bill) const; // empty without an amount
    [[nodiscard]] QString day(const QDateTime &when) const;
};

// "<payee> bill added", "<amount> · due <day> · direct debit" (those present); kind info.
[[nodiscard]] BillNotice newBillNotice(const Bill &bill, const BillNoticeTexts &texts);

// The due, unpaid and higher-than-usual notices of the open bills of `listed` at `now`, in
// list order; `expenses` (the ledger's payments, newest first) tell overdue from paid.
[[nodiscard]] QList<BillNotice> dueBillNotices(const std::vector<Bill> &listed, const QDateTime &now,
                                               std::span<const BillExpense> expenses, const BillNoticeTexts &texts);

// Posts the new-bill notice of each bill that has no due date or is not yet due, delivering at
// once when one was queued.
void tellNewBills(const std::vector<Bill> &added, const QDateTime &now, const BillNoticeTexts &texts,
                  const BillNoticeSink &sink);

inline constexpr int kLateNoticeDays = 10;
inline constexpr double kHigherThanUsual = 1.3;

} // namespace mivel
