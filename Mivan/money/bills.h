#pragma once

// The user's bills: one found-item list ("bills.json") of bills read from mail and files or told
// to the agent, and the paid notes ("bills-paid-notes.json") of payment mails waiting for their
// bill. Bills are found (Bills::read, fromMail), merged into the list (addFindings), settled by
// payment mails (apply, settleOrHint, paid notes), by the ledger's outgoing payments
// (settleFromSpending) or by the user (markPaid).
//
// Each store has its own lock and no operation holds both; every change is made under the lock
// on the stored bill found by its id at that moment, and saved after the lock is released.
// Everything here is synchronous file work: call it off the main thread.

#include "app/foundlist.h"
#include "app/privatestore.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "money/bill.h"
#include "money/billexpense.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace mivel {

// A payment mail that fitted no listed bill yet.
struct PaidNote {
    QString payee;
    std::optional<double> amount;
    std::optional<QString> ref;
    QDateTime on;
    std::optional<QString> from;         // the sender's registrable domain
    std::optional<QString> verifiedFrom; // the domain the mail's signature check vouched for

    bool operator==(const PaidNote &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("payee", &PaidNote::payee),   json::field("amount", &PaidNote::amount),
                          json::field("ref", &PaidNote::ref),       json::field("on", &PaidNote::on),
                          json::field("from", &PaidNote::from),     json::field("verifiedFrom", &PaidNote::verifiedFrom)};
    }
};

// What one mail reading says about bills.
struct BillReading {
    struct Paid {
        QString payee;
        std::optional<double> amount;
        std::optional<QString> ref;
        QDateTime on;
    };
    std::variant<std::monostate, Finding<Bill>, Paid> value;

    [[nodiscard]] bool isNone() const { return std::holds_alternative<std::monostate>(value); }
    [[nodiscard]] const Finding<Bill> *bill() const { return std::get_if<Finding<Bill>>(&value); }
    [[nodiscard]] const Paid *paid() const { return std::get_if<Paid>(&value); }
};

// The keys of every notice that may speak of a bill: "bill.new|", "bill.1|", "bill.3|",
// "bill.late|", "bill.high|" followed by its key. Withdrawal drops exactly these keys, so paying
// "acme|ref:inv-1" leaves the notices of "acme|ref:inv-12" alone.
[[nodiscard]] QStringList billNoticeKeys(const QString &billKey);

// The name a PDF copy of a bill mail gets in "mail-files": "yyyy-MM-dd-bill-<n>-<name>", n the
// FNV-1a hash of the mail's message key modulo 1,000,000 (the same on every run), the name
// cleaned of "/", ":", control characters and leading dots, at most 255 bytes.
[[nodiscard]] QString mailCopyName(const QDateTime &received, const QString &messageKey, const QString &attachment);


// What marking one bill paid changed: the bill as it was and as it was left, so that the change
// can be taken back exactly, and only while nothing else has changed the bill.
struct BillPaidChange {
    Bill before;
    Bill after;
};

// The 64-bit FNV-1a hash of the text's UTF-8 bytes, from `basis`.
[[nodiscard]] quint64 fnv1a(const QString &text, quint64 basis = 0xcbf29ce484222325ULL);

class Bills
{
public:
    using Clock = std::function<QDateTime()>;

    // The stores live in `folder` ("bills.json", "bills-paid-notes.json", "mail-files/"); an
    // empty folder keeps everything in memory (no mail copies).
    explicit Bills(const QString &folder, Clock clock = {});

    Bills(const Bills &) = delete;
    Bills &operator=(const Bills &) = delete;

    [[nodiscard]] FoundList<Bill> &list() { return m_list; }
    [[nodiscard]] PrivateStore<std::vector<PaidNote>> &paidNotes() { return m_notes; }
    [[nodiscard]] QString mailFilesFolder() const;

    // Called with the exact notice keys to withdraw when a bill is marked paid (on the caller's
    // thread: the receiver hops to where its notices live).
    void setNoticeWithdrawal(std::function<void(const QStringList &keys)> withdraw);

    // Copies of the sure list and the maybes.
    [[nodiscard]] std::vector<Bill> listed() const;
    [[nodiscard]] std::vector<Bill> maybes() const;
    // The open bills as the mail reading request offers them to the AI.
    [[nodiscard]] QList<MailSense::OpenBill> openBills() const;

    // Unpaid listed bills due from the start of today to `days` days from now, earliest first.
    [[nodiscard]] std::vector<Bill> dueSoon(int days, const QDateTime &now) const;

    // One mail reading as a bill finding (kind "bill"), a payment (kind "payment") or nothing.
    [[nodiscard]] static BillReading read(const MailSense::Reading &reading, const QString &sender,
                                          const QDateTime &received);

    // The sender a bill keeps, whose payment mail may settle it: the registrable domain of who
    // sent the mail, none for a forwarded one (its sender is text in its body that anyone can
    // write, so it never vouches for the bill) or a sender with no domain.
    [[nodiscard]] static std::optional<QString> vouchingSender(const QString &sender, bool forwarded);

    // Bill findings into the list: grouped by sameBill, matched to stored bills, placed by
    // FoundList::add (at most 5 new maybes), then the paid notes are tried again.
    FoundList<Bill>::AddResult addFindings(std::vector<Finding<Bill>> findings);

    // One mail the understanding read as a bill or payment. Answers how many bills it listed or
    // made maybes; `added` (when given) receives the newly listed bills, for new-bill notices.
    int fromMail(const MailItem &item, const QDateTime &now, std::vector<Bill> *added = nullptr);

    // Marks listed bills paid by the payment and receipt mails among `readings` (the last 60
    // days) and clears paid hints no reading confirmed again. Answers how many it marked.
    int apply(std::vector<MailSense::Reading> readings);

    // A mail says the bill is paid: marked paid when the mail's verified domain is the bill's
    // own sender domain (not a shared mail provider); otherwise the bill gets a paid hint.
    bool settleOrHint(const Bill &bill, const QDateTime &on, const std::optional<QString> &from,
                      const std::optional<QString> &verifiedFrom);
    // A payment (or stored paid note) against the open listed bills of its payee; true when one
    // fitted (marked or hinted).
    bool applyPaidNote(const PaidNote &note);
    // Tries the stored notes again; drops those that fitted and those 120 days old or more.
    void retryPaidNotes(const QDateTime &now);

    // The user marks a bill paid; its notices are withdrawn. When the change can't be saved the
    // bill is left as it was and the error says why, in the user's words.
    std::expected<void, QString> markPaid(const Bill &bill, const QDateTime &on);
    // The same for the listed bill with `id`, which must still be open: a bill that has left the
    // list or is paid already is refused and nothing changes. Gives what the undo needs.
    std::expected<BillPaidChange, QString> markPaid(const QUuid &id, const QDateTime &on);
    // Takes a markPaid back: the bill becomes exactly what it was before. Refused, in the user's
    // words, when the bill has left the list or has changed since it was marked paid (a mail or
    // the ledger settled it, the user edited it); then it is left as it is. When the change can't
    // be saved the bill stays marked paid. The withdrawn notices don't come back.
    std::expected<void, QString> undoPaid(const BillPaidChange &change);

    // Marks open bills paid by the ledger's outgoing payments (newest first); answers how many.
    int settleFromSpending(const std::vector<BillExpense> &expenses, const QString &homeCurrency);
    // The (bill id, expense) pairs: each open bill with an amount, earliest first, takes the
    // matching payment nearest its due date; an expense proves one bill at most.
    [[nodiscard]] static std::vector<std::pair<QUuid, BillExpense>>
    matchExpenses(const std::vector<Bill> &bills, const std::vector<BillExpense> &expenses,
                  const QString &homeCurrency);
    // Whether a payment's merchant text names the bill's payee (brand, a shared word of three
    // letters or more, or the reference number's five or more digits).
    [[nodiscard]] static bool matchesMerchant(const BillExpense &expense, const Bill &bill);

    // Puts a bill the user tells about into the list: it replaces the listed bill with its id or
    // key (keeping that bill's id, saved copy, evidence and sender, and its paid state), or is
    // appended. When the list can't be saved it stays as it was and the error says why, in the
    // user's words.
    std::expected<Bill, QString> upsert(Bill bill);

    // The paid hint written when a mail can't be trusted to mark a bill paid.
    [[nodiscard]] static QString paidHint(const std::optional<QString> &from);

private:
    std::optional<QString> saveMailCopy(const MailItem &item);
    void withdrawNotices(const QStringList &billKeys);
    // Changes the listed bill with `id` under the lock and saves; false when it has left the list.
    bool changeListed(const QUuid &id, const std::function<void(Bill &)> &change);
    [[nodiscard]] QDateTime now() const;

    QString m_folder;
    Clock m_clock;
    FoundList<Bill> m_list;
    PrivateStore<std::vector<PaidNote>> m_notes;
    std::function<void(const QStringList &)> m_withdraw;
};

// An amount in whole cents, halves away from zero (12.345 gives 12.35); none for non-finite input.
[[nodiscard]] std::optional<double> wholeCents(std::optional<double> amount);

// The ISO code a currency text stands for: "€" EUR, "£" GBP, "$" and "US$" USD, "¥" JPY, "E£"
// and "L.E." EGP, any three letters upper-cased; `fallback` for anything else.
[[nodiscard]] QString billCurrencyCode(const QString &text, const QString &fallback);
// Whether a three-letter code is a currency in use (ICU's ISO 4217 table).
[[nodiscard]] bool isCurrencyCode(const QString &code);

} // namespace mivel
