#pragma once

// The year-end pack: for one tax year, the spending a user may show a tax office or claim back
// (medical costs, donations, education, childcare, work costs, insurance), gathered afresh from
// the vault's tagged receipts and the ledger's health payments that no receipt covers, with
// totals per category and currency and a "claimed back" mark per item. Vault items keep the mark
// on their entry; card payments in "yearpack-claimed.json" (a JSON array of line ids).
//
// The export writes "Year-end pack <label>" into a folder the user picks: "Receipts" (copies,
// 0600), "summary.csv" (every field quoted; a text that a spreadsheet would run as a formula is
// defused with a leading "'") and "summary.pdf" (A4, DejaVu fonts). The pack decides nothing
// about what may be claimed: it gathers and sums.

#include "app/privatestore.h"
#include "app/regions.h"
#include "money/expense.h"
#include "paperwork/documentnotices.h"
#include "paperwork/vault.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

namespace mivel {

namespace yearpack {

struct Line {
    QString id; // "v:" + the entry's id, "e:" + the payment's id (upper-case UUID text)
    QDateTime date;
    QString merchant;
    double amount = 0; // positive, in `currency`
    QString currency;
    QString tag; // one of the six categories
    bool receipt = false; // a kept document backs it
    std::optional<QString> file;
    bool claimed = false;
    bool possibly = false; // only possibly of its category ("possiblyMedical")
    bool operator==(const Line &) const = default;
};

struct Total {
    QString tag;
    QString currency;
    double total = 0;
    double outOfPocket = 0;
    int receipts = 0;
    int cardOnly = 0;
    [[nodiscard]] QString id() const { return tag + u'|' + currency; }
    bool operator==(const Total &) const = default;
};

// "medical", "donation", "education", "childcare", "work", "insurance".
[[nodiscard]] const QStringList &categories();
// "Medical", "Donations", ...; another tag capitalised.
[[nodiscard]] QString kindTitle(const QString &tag);
// "cross.case.fill", ...; another tag "tag.fill".
[[nodiscard]] QString symbol(const QString &tag);
// 0 to 5; another tag 9.
[[nodiscard]] int rank(const QString &tag);

// The lines of the tax year [start, end): `vault` the kept entries newest first, `expenses` the
// ledger newest first, `claimed` the claimed payment ids. Oldest first.
[[nodiscard]] std::vector<Line> lines(const QDateTime &start, const QDateTime &end, const std::vector<VaultEntry> &vault,
                                      const QList<Expense> &expenses, const QString &region,
                                      const std::optional<QString> &homeCurrency, const QSet<QString> &claimed,
                                      const MoneyLookups &lookups = {});
// Per category and currency, by category, then the larger total first.
[[nodiscard]] std::vector<Total> totals(const std::vector<Line> &lines);

// The year's bounds as local midnights.
struct Year {
    QString label;
    QDateTime start;
    QDateTime end;
};
[[nodiscard]] Year yearOf(const TaxYear &year);
// The tax year holding `now`, and the one before it.
[[nodiscard]] Year currentYear(const QDateTime &now, const QString &region);
[[nodiscard]] Year previousYear(const QDateTime &now, const QString &region);

// "Year-end pack 2024-25" for the label 2024/25.
[[nodiscard]] QString packFolderName(const QString &label);
// "summary.csv" as text: the header and one row per line (`files`: each line's "Receipts/…"
// name or empty).
[[nodiscard]] QByteArray csvText(const std::vector<Line> &lines, const QStringList &files);
// A CSV field: quoted, quotes doubled, a leading "=", "+", "-", "@", tab or carriage return
// defused with "'".
[[nodiscard]] QString csvField(const QString &value);
// The A4 summary; empty when it couldn't be drawn. Needs a GUI application (fonts).
[[nodiscard]] QByteArray summaryPdf(const std::vector<Line> &lines, const QString &label);

struct Exported {
    QString folder;   // the pack folder
    int uncopied = 0; // receipts whose stored file was there but couldn't be copied
};
// Writes the pack into `destination`; the failure says what couldn't be written.
[[nodiscard]] std::expected<Exported, QString> exportPack(const std::vector<Line> &lines, const QString &label,
                                                          const QString &destination);

} // namespace yearpack

// The pack over the app's vault, ledger and claimed list.
class YearPack
{
public:
    // `folder`: the data folder ("yearpack-claimed.json"); empty: in memory.
    YearPack(Vault &vault, const QString &folder);

    [[nodiscard]] Vault &vault() { return m_vault; }
    // The lines of a year, read from copies of the stores (any thread).
    [[nodiscard]] std::vector<yearpack::Line> lines(const yearpack::Year &year) const;
    // Marks a line claimed back or not, and saves where the mark lives.
    void setClaimed(const yearpack::Line &line, bool on);
    [[nodiscard]] QStringList claimedIds() const;

    // The previous year's pack is ready: one notice between 7 and 60 days into a tax year, when
    // the receipts feature is on and last year has lines (`featureOn` tells). None otherwise.
    [[nodiscard]] std::optional<PaperworkNotice> readyNotice(const QDateTime &now, bool featureOn) const;

    [[nodiscard]] std::pair<QString, std::optional<QString>> region() const;

private:
    Vault &m_vault;
    mutable PrivateStore<QStringList> m_claimed;
};

} // namespace mivel
