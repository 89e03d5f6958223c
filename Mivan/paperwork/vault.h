#pragma once

// The receipts and warranties vault: every receipt, invoice, warranty, manual or other paper the
// user keeps with Mivel, each with a private copy of the file it came in, the payment in the money
// ledger it was tied to and whether it was claimed back.
//
// The entries live in one found list, "vault.json" in the data folder ({"list", "maybes",
// "dismissed"}, dates as seconds since 1970, ids as upper-case UUID text); the copies in the
// owner-only folder "vault" beside it, each written 0600 under a name no other copy holds (a copy
// never replaces another). A "vault.json" that can't be read is set aside and never written over.
// Mail (vaultmail.h), the vault section's "Add receipt" and drops (vaultsection.h) add entries;
// the vault_search tool (vaulttools.h) and the section search them; the year-end pack
// (yearpack.h) gathers them. Every reader copies under the list's lock.

#include "app/foundlist.h"
#include "app/jsoncodec.h"
#include "money/expense.h"
#include "money/moneytext.h"
#include "money/rates.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel {

struct VaultEntry {
    enum class Kind { Receipt, Invoice, Warranty, Manual, Document };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::Receipt;
    QString merchant;
    QString title;
    std::optional<QStringList> items;
    std::optional<double> amount; // the total paid, positive, in `currency`
    std::optional<QString> currency;
    std::optional<QDateTime> date; // the purchase day; for a mail, when it arrived
    std::optional<QDateTime> warrantyUntil;
    std::optional<bool> warrantyEstimated;
    std::optional<QStringList> tags; // "medical", "donation", "education", "childcare", "work", ...
    std::optional<QString> file;     // the stored copy
    std::optional<QString> text;     // the source text, at most 4000 characters
    std::optional<QString> source;   // "mail", "file" or "you"
    std::optional<QUuid> expenseID;  // the ledger payment it is tied to
    std::optional<bool> claimed;     // claimed back (year-end pack)
    std::optional<QString> evidence; // where and why it was kept

    bool operator==(const VaultEntry &) const = default;

    // payeeKey of the merchant, "|", the UTC day number (or "—"), "|", the amount in cents (else
    // the stored copy's file name, else "—"): equal for two readings of the same paper.
    [[nodiscard]] QString key() const;
    // This entry with its gaps filled from another reading of the same paper: file, text and
    // items when missing, a written warranty date over an estimated one, the tags of both, the
    // payment link when missing. The rest stays as kept.
    [[nodiscard]] VaultEntry merged(const VaultEntry &other) const;

    // "Shop", "Shop · Lampada Led" (one or two items; a trailing VAT rate dropped from an
    // all-capitals item), "Shop · 3 items".
    [[nodiscard]] static QString titleWithItems(const QString &text, const QStringList &items);
    // a is newer than b; an entry without a date is older than every dated one.
    [[nodiscard]] static bool isNewer(const VaultEntry &a, const VaultEntry &b);

    [[nodiscard]] static QString kindRaw(Kind kind);
    // The kind's symbol name ("receipt", "doc.text", "checkmark.shield", "book.closed", "doc").
    [[nodiscard]] static QString kindSymbol(Kind kind);
    // Whether the tags mark it private to health spending: "medical" or "possiblyMedical", any case.
    [[nodiscard]] bool isMedical() const;

    static auto jsonFields()
    {
        using V = VaultEntry;
        return std::tuple{json::field("id", &V::id),
                          json::field("kind", &V::kind),
                          json::field("merchant", &V::merchant),
                          json::field("title", &V::title),
                          json::field("items", &V::items),
                          json::field("amount", &V::amount),
                          json::field("currency", &V::currency),
                          json::field("date", &V::date),
                          json::field("warrantyUntil", &V::warrantyUntil),
                          json::field("warrantyEstimated", &V::warrantyEstimated),
                          json::field("tags", &V::tags),
                          json::field("file", &V::file),
                          json::field("text", &V::text),
                          json::field("source", &V::source),
                          json::field("expenseID", &V::expenseID),
                          json::field("claimed", &V::claimed),
                          json::field("evidence", &V::evidence)};
    }
};

namespace json {
template<>
struct EnumNames<VaultEntry::Kind> {
    using K = VaultEntry::Kind;
    static constexpr std::pair<K, const char *> values[] = {
        {K::Receipt, "receipt"}, {K::Invoice, "invoice"}, {K::Warranty, "warranty"},
        {K::Manual, "manual"},   {K::Document, "document"}};
};
} // namespace json

// What the vault reads of the money ledger and the user's place, handed in by the app.
struct VaultLedger {
    // The ledger's records, copied under its lock (any order; the vault sorts them).
    std::function<QList<Expense>()> expenses;
    // The home region and the currency the user usually spends in (homeRegion).
    std::function<std::pair<QString, std::optional<QString>>()> region;
    // The brand catalogue and readings for company names and same-merchant tests.
    MoneyLookups lookups;
    // The stored daily euro reference rates (read under the rate store's lock), for amounts in
    // another currency than the home one.
    std::function<QList<RatesDay>()> rates;
};

// A text folded for searching: case and accents folded, no-break spaces as blanks, a typographic
// apostrophe as "'", blanks and tabs trimmed, lower case.
[[nodiscard]] QString vaultFold(const QString &text);

// The largest file the vault takes as a receipt.
inline constexpr qint64 kLargestReceipt = 25LL * 1024 * 1024;

// Why a file can't be a receipt in the vault, in words to show after its name ("is empty", "is
// not a PDF or a picture", "is larger than 25 MB"); none when it is a PDF or a picture by its
// first bytes (whatever its name says), not empty, of at most kLargestReceipt bytes. Reads at
// most a few bytes.
[[nodiscard]] std::optional<QString> receiptFileProblem(const QString &path);
// The bytes of a receipt's file, read only when receiptFileProblem finds nothing (the size is
// checked again on the open file, so a file grown meanwhile is refused).
[[nodiscard]] std::expected<QByteArray, QString> readReceiptFile(const QString &path);

class Vault;

// What adding one receipt's file came to.
struct VaultAdded {
    enum class Kind {
        Kept,    // a new entry in the list
        ToCheck, // a new maybe, waiting for the user's word
        Known,   // the paper was kept or asked about already (filled in where it said more)
        Nothing, // not taken (too unsure a reading, or five new maybes already)
        Failed,  // the list couldn't be written
    };
    Kind kind = Kind::Nothing;
    QString error; // Failed: why
};

// A file the user added as a receipt, with the finding read from it: a paper they removed
// before is taken again, the file's copy is kept when the paper has none, and a copy no entry
// ends up holding is deleted again. File work: run it off the main thread.
[[nodiscard]] VaultAdded addReceiptFile(Vault &vault, const QString &path, Finding<VaultEntry> finding);

class Vault
{
public:
    static constexpr int kTextLimit = 4000;

    // `folder`: the data folder; the list is "<folder>/vault.json", the copies "<folder>/vault/".
    // An empty folder keeps everything in memory and stores no copies (tests of the rules).
    explicit Vault(const QString &folder, VaultLedger ledger = {});
    ~Vault();

    [[nodiscard]] FoundList<VaultEntry> &list() { return m_list; }
    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] const VaultLedger &ledger() const { return m_ledger; }
    void useLedger(VaultLedger ledger) { m_ledger = std::move(ledger); }

    // The kept entries (not the maybes), as stored / newest first.
    [[nodiscard]] std::vector<VaultEntry> kept() const;
    [[nodiscard]] std::vector<VaultEntry> keptNewestFirst() const;

    // Keeps a private copy of `data` in the vault folder as "<UTC day of date or now> <name>"
    // ("/" and ":" in the name made "-"; a leading dot dropped), or "<day> 2 <name>", "… 3 …"
    // while the name is taken, 0600, never over another file. The path, or none when it could
    // not be written.
    [[nodiscard]] std::optional<QString> storeFile(const QByteArray &data, const QString &name,
                                                   const std::optional<QDateTime> &date = std::nullopt);

    // Adds findings (at most 5 new maybes a call); when anything was added, changed or asked,
    // ties receipts to their payments.
    FoundList<VaultEntry>::AddResult addFindings(const std::vector<Finding<VaultEntry>> &findings);

    // Ties each kept entry with an amount and a date and no payment yet to the first matching
    // ledger payment of `expenses` (newest first): money out, not tied to another entry, the
    // amount within 1 % (at least 0.01), from a day before to four days after, the same currency
    // when the entry names one, the same merchant. One run at a time; one save for the run.
    int linkToExpenses(const QList<Expense> &expensesNewestFirst, const QString &region,
                       const std::optional<QString> &homeCurrency);
    // The same with the ledger handed in (nothing without one).
    int linkToLedger();

    // Forgets the entry (every entry and maybe of its key; the key is remembered so the paper
    // doesn't come back) and deletes its stored copy when that lies inside the vault folder
    // (real paths compared, so "vault-old/" or "vault/../x" never count). When the list can't
    // be written nothing changes: the entry and its copy stay, and the error says why.
    std::expected<void, QString> remove(const VaultEntry &entry);
    // The user's yes on a maybe: kept. Unchanged when the list can't be written.
    std::expected<void, QString> confirm(const VaultEntry &entry);
    // The entries waiting for the user's word, as stored.
    [[nodiscard]] std::vector<VaultEntry> maybes() const;
    // The user adds a paper they removed before: the dismissed keys `refused` picks are no longer
    // refused (saved with the next change).
    void allowAgainWhere(const std::function<bool(const QString &key)> &refused);

    // Whether a paper of this key would take a new copy: not dismissed, and no kept entry or maybe
    // of the key has one (a mail or file read again leaves no second copy behind).
    [[nodiscard]] bool wantsCopy(const QString &key) const;

    // Whether `path` (its real path) lies inside the vault folder.
    [[nodiscard]] bool insideVault(const QString &path) const;

    // The kept entries whose every query word (two characters or more, folded) occurs in their
    // merchant, title, items, text or tags, newest first; medical entries only when asked for.
    [[nodiscard]] std::vector<VaultEntry> search(const QString &query, bool includeMedical) const;
    [[nodiscard]] static bool matches(const VaultEntry &entry, bool includeMedical, const QStringList &words);
    [[nodiscard]] static QStringList queryWords(const QString &query);

    // Kept entries whose warranty ends from now to `days` days on, in list order, leaving out
    // purchases worth less than 100 in the home currency (regionCurrency of the ledger's region):
    // an amount in another currency is converted at the stored rates of the day nearest its date;
    // one that can't be converted (no rate for it) is not held to the threshold, like an entry
    // without an amount.
    [[nodiscard]] std::vector<VaultEntry> warrantiesEnding(int days, const QDateTime &now) const;
    // The entry's amount in `home`: as it stands without a currency or in that currency, else
    // converted at the rates of the day nearest its date (now without one); none without an
    // amount or a rate.
    [[nodiscard]] static std::optional<double> amountIn(const VaultEntry &entry, const QString &home, const QString &region,
                                                        const QList<RatesDay> &days, const QDateTime &now);

    // Sets `claimed` of the kept entry with `id`; saves. False when there is none.
    bool setClaimed(const QUuid &id, bool on);

private:
    struct Haystacks;
    void bump();

    QString m_folder;
    VaultLedger m_ledger;
    FoundList<VaultEntry> m_list;
    QMutex m_linking; // one link run at a time
    mutable QMutex m_cacheLock;
    mutable std::shared_ptr<const Haystacks> m_cache;
    std::atomic<quint64> m_generation{0};
};

// The first 4000 characters of a text.
[[nodiscard]] QString vaultText(const QString &text);
// An amount the readers may keep: finite, at most a trillion, rounded to cents; none otherwise.
[[nodiscard]] std::optional<double> vaultAmount(const std::optional<double> &amount);

} // namespace mivel
