#pragma once

// The agent's money tools: import_statement (a statement or receipt file into the ledger),
// save_expenses (transactions the model read itself), spending (where the money went, with a
// spending card) and forget_statement (the records of one file withdrawn).

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "app/undojournal.h"
#include "money/moneysummary.h"
#include "money/moneytext.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class MoneyStore;
class RateSource;
class TextRecognizer;

// What the money tools work with. Only `ledger` is required.
struct MoneyToolEnv {
    MoneyStore *ledger = nullptr;
    RateSource *rates = nullptr;
    // Reads the text in pictures (receipt photos, scanned statements); none: pictures give no text.
    std::shared_ptr<TextRecognizer> recognizer;
    // Why a path must not be read (folders that hold keys and passwords); none when it may.
    std::function<std::optional<QString>(const QString &path)> refusePath;
    // The user's AI reading a file's text as a mail (receipt or payment readings); none when
    // reading isn't set up, consented to or answering.
    std::function<QCoro::Task<std::optional<QList<MailSense::Reading>>>(MailItem item, QDateTime now)> readReceipt;
    // A PDF that needs a password, handed to the locked files: a password remembered for where
    // it came from opens it and the unlocked copy is imported (the answer says what became of
    // it); none: it stays locked and waits for its password.
    std::function<QCoro::Task<std::optional<QString>>(QString path)> lockedPdf;
    // Told after the ledger changed (views reload).
    std::function<void()> changed;
    // A statement's reading with its closing balance (kind "statement", a balance), once the
    // statement's records are in the ledger: the money watch keeps it. With it, an imported
    // statement is also read by `readReceipt` for its balance. Answers why the balance couldn't
    // be saved, which the reply tells.
    std::function<std::expected<void, QString>(const MailSense::Reading &statement, const QList<Expense> &records)>
        statementBalance;
    // The home folder; empty: the user's.
    QString home;
};

// import_statement, save_expenses, spending and forget_statement, in that order.
[[nodiscard]] QList<ToolPtr> moneyTools(const MoneyToolEnv &env);

namespace money {

// The name, description, risk and read-only flag the tool catalogue sets for a money tool.
[[nodiscard]] ToolTraits cataloguedTraits(const char *name);

// The spending card of a summary: title " · " total, the change against the period before, up
// to eight categories with money out.
[[nodiscard]] Card spendingCard(const MoneySummary &summary, const QString &title);

// A path argument: "~" expanded, a relative path taken inside the home folder, "." and ".."
// removed. Imports store it as the records' source; forget_statement looks for it.
[[nodiscard]] QString statementPath(const QString &given, const QString &home);

// Why an import must not read `path`, in the user's words: a hidden or program folder, the
// app's own data, something that isn't a regular file, a file too large. None when it may.
[[nodiscard]] std::optional<QString> importRefusal(const QString &path, const QString &home);

// Why importFile added nothing: `why` in the user's words; `unsaved` when the payments were
// read but the ledger couldn't be saved (nothing of them was kept).
struct ImportFailure {
    QString why;
    bool unsaved = false;
};

// Reads a statement file (CSV, PDF text, a scan) and adds what it holds to the ledger, without
// the AI fallback: the number of new records, or why nothing was added (also when it gave fewer
// than `fewest` records). `balance`, when given, gets the closing balance the file states (as a
// "statement" reading). File work runs off the calling thread.
[[nodiscard]] QCoro::Task<std::expected<int, ImportFailure>> importFile(QString path, MoneyStore *ledger,
                                                                  std::shared_ptr<TextRecognizer> recognizer,
                                                                  int fewest = 1,
                                                                  std::optional<MailSense::Reading> *balance = nullptr);

// The closing balance `text` states, as the "statement" reading the money watch keeps (its
// currency the one written beside it, else the statement's, else the records'); none when the
// text states none.
[[nodiscard]] std::optional<MailSense::Reading> statedBalanceReading(const QString &text, const QList<Expense> &records);

// The undo journal's store name for payments added to the ledger (a statement read in, a
// download read on its own, expenses saved) or taken out of it (a statement forgotten): a
// record's id names where they came from (the file, or empty), its "before" a JSON array of the
// ids of the payments added, which undo takes out, or of the payments taken out, which undo
// puts back.
inline constexpr auto kLedgerUndoStore = "ledger";
// The journal record that takes the payments `added` (ids) out of the ledger again.
[[nodiscard]] UndoJournal::Record ledgerUndoRecord(const QString &from, const QList<QUuid> &added);
// The journal record that puts the payments `taken` back into the ledger; none when they can't
// be written.
[[nodiscard]] std::optional<UndoJournal::Record> ledgerPutBackRecord(const QString &from, const QList<Expense> &taken);
// The ids of `records` that are in the ledger now (those a merge took).
[[nodiscard]] QList<QUuid> storedIds(const MoneyStore &ledger, const QList<Expense> &records);
// Takes the payments a ledger record names out of the ledger; saves once. Why it couldn't, in
// the user's words.
[[nodiscard]] std::expected<void, QString> undoLedgerRecord(MoneyStore &ledger, const UndoJournal::Record &record);

// The largest files an import reads.
inline constexpr qint64 kLargestTextStatement = 32LL * 1024 * 1024;
inline constexpr qint64 kLargestDocumentStatement = 256LL * 1024 * 1024;

// The text handed back to the model when nothing could be read is cut to this many characters.
inline constexpr qsizetype kFallbackCharacters = 18000;

// One save_expenses item as a record; none without a readable date, a merchant or a finite amount.
[[nodiscard]] std::optional<Expense> expenseFromItem(const QJsonObject &item, const std::optional<QString> &source,
                                                     const MoneyLookups &lookups,
                                                     const QDateTime &now = QDateTime::currentDateTime());

} // namespace money
} // namespace mivel
