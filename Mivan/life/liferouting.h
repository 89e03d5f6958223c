#pragma once

// The small vocabulary the life page's routing rests on: its parts and the part that holds a
// section key, whether a file is money (a statement, a bank export, a receipt) or a document to
// keep, and the request that hands files the app couldn't read to the user's AI. Pure functions
// of their arguments (and, for the parts offered, of two feature switches).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace mivel {

class LifeSettings;

enum class LifePart { Money, Payments, Subscriptions, Bills, Orders, Records };

// "money", "payments", "subscriptions", "bills", "orders", "records".
[[nodiscard]] QString lifePartRaw(LifePart part);
// Exactly one of the six raw texts; none otherwise ("documents" is none: that part is records).
[[nodiscard]] std::optional<LifePart> lifePartFromRaw(const QString &text);
// "Money", "Payments", "Subscriptions", "Bills", "Orders", "Documents".
[[nodiscard]] QString lifePartTitle(LifePart part);

// The parts offered, in order: money, payments, subscriptions, bills (while the bills feature is
// on), orders (while the orders feature is on and the app keeps orders: `ordersKept`), records
// (while the app keeps documents: `documentsKept`). Read afresh at each call.
[[nodiscard]] QList<std::pair<LifePart, QString>> lifePartItems(const LifeSettings &settings, bool ordersKept,
                                                                bool documentsKept);

// The part whose page holds a section key, compared exactly: "subscriptions"; "payments",
// "latest", "statements"; "bills"; "orders"; "vault", "yearpack", "upkeep", "documents" (records);
// anything else money.
[[nodiscard]] LifePart lifePartForSection(const QString &key);

// The section keys the page can scroll to; any other key scrolls to "top".
[[nodiscard]] const QStringList &lifeSectionIds();
// The key itself when it is one of lifeSectionIds(), else "top".
[[nodiscard]] QString lifeScrollTarget(const QString &key);

// Picture extensions read as receipts, lower case: jpg jpeg png heic heif tiff tif gif webp. The
// routing and the reading card's wording use this one list.
[[nodiscard]] const QStringList &receiptPhotoExtensions();
// Whether the file's extension, lower-cased, is one of receiptPhotoExtensions().
[[nodiscard]] bool isPhotoFile(const QString &path);

// Whether a file is money rather than a document, by its name (NFC, case folded without regard
// to the locale): a bank export extension (csv ofx qif qfx xls xlsx numbers) decides first; then
// a statement word anywhere in the name ("statement", "relevé", "bill", "conto", ...); then a
// document word ("passport", "carta d'identita", " lease ", ...: short words that stand inside
// common longer words are matched only as whole words); then a photo is money and anything
// else a document.
[[nodiscard]] bool isStatementFile(const QUrl &url);
[[nodiscard]] bool isStatementFile(const QString &path);

// One file waiting to be handed to the AI: `document` true for a document (its expiry date is
// wanted), false for a statement or receipt (its payments are wanted).
struct HandOverItem {
    QUrl url;
    bool document = false;
    bool operator==(const HandOverItem &) const = default;
};

// The request in the user's own words, as the chat shows it: "Add the transactions in march.csv
// to my spending." and/or "Keep this document with the date it runs out: passport.pdf.",
// statements first, one space between, files by their names. A name is written as it is when it
// holds only letters, digits and "/ . _ - ~ +"; any other in double quotes with quotes,
// backslashes and control characters escaped, so that a file's name reads as a name and never as
// words of the request. Empty for no items.
[[nodiscard]] QString handOverRequest(const QList<HandOverItem> &items);

// What the AI is told beside the request, never shown as the user's: the files' full paths
// (written as above) and the tools that read them (import_statement, then save_expenses; for a
// document, add_document once its date is known). Empty for no items.
[[nodiscard]] QString handOverContext(const QList<HandOverItem> &items);

// A path as handOverRequest writes it.
[[nodiscard]] QString quotedPathForRequest(const QString &path);

} // namespace mivel
