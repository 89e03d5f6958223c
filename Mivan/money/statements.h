#pragma once

// Bank and card statements read into ledger records by fixed rules, without the AI: CSV files
// (a generic dialect driven by the column names of English, Italian, German, Spanish, French and
// Dutch banks, and the transfer export with direction, source and target columns) and the text of PDF or photographed statements.

#include "money/expense.h"
#include "money/moneytext.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::money {

// An amount as statements write it: "1.234,56", "1,234.56", "(12.50)", "12.50-", "−12.50",
// "12.50 CR" (money in), "€ 12,00". Only ASCII digits with one decimal point after the
// separators are resolved; "inf", "nan", hexadecimal and exponents never read.
[[nodiscard]] std::optional<double> parseAmount(const QString &text);

// A date as statements write it, by strict patterns in English and Italian
// ("12/03/2024", "2024-03-12T14:05:00Z", "12 Mar 2024", "12 gen 2024", "15/03"). Four-digit
// year fields take four digits only; two-digit years are 2000 to 2099. A date without a year
// is the latest such day not after `reference`.
[[nodiscard]] std::optional<QDateTime> parseDate(const QString &text, const QDateTime &reference);

// One CSV line split at `delimiter`; double quotes group and are dropped; fields trimmed of
// spaces and tabs. Never empty.
[[nodiscard]] QStringList splitFields(const QString &line, QChar delimiter);

// The lines of a text: split at every line break, blank lines dropped.
[[nodiscard]] QStringList textLines(const QString &text);

// A CSV export's text: UTF-8 when it reads as UTF-8 (a byte order mark dropped), else the
// Windows-1252 most German and French banks write (Latin-1 with the euro sign at 0x80).
[[nodiscard]] QString csvText(const QByteArray &bytes);

[[nodiscard]] QList<Expense> parseCSV(const QString &text, const std::optional<QString> &source,
                                      const MoneyLookups &lookups = {}, const QDateTime &now = QDateTime::currentDateTime());

[[nodiscard]] QList<Expense> parseTransferExport(const QStringList &lines, const QStringList &columns, QChar delimiter,
                                                 const std::optional<QString> &source, const MoneyLookups &lookups = {},
                                                 const QDateTime &now = QDateTime::currentDateTime());

[[nodiscard]] QList<Expense> parseStatementText(const QString &text, const std::optional<QString> &source,
                                                const MoneyLookups &lookups = {},
                                                const QDateTime &now = QDateTime::currentDateTime());

[[nodiscard]] std::optional<Expense> parseStatementLine(const QString &line, const QRegularExpression &pattern,
                                                        const QString &currency, const std::optional<QString> &source,
                                                        const MoneyLookups &lookups = {},
                                                        const QDateTime &now = QDateTime::currentDateTime());

// A record from a match of the statement-line pattern and its date (parseStatementLine's rules).
[[nodiscard]] std::optional<Expense> fromStatementMatch(const QRegularExpressionMatch &match, const QDateTime &date,
                                                        const QString &currency, const std::optional<QString> &source,
                                                        const MoneyLookups &lookups = {});

// The statement-line pattern: booking date, description, amount; a value date and a running
// balance may stand on the line too.
[[nodiscard]] const QRegularExpression &statementLinePattern();

// Lines longer than this are not statement lines (and are never given to the pattern).
inline constexpr qsizetype kLongestStatementLine = 400;

// The closing balance a statement states, read on this computer.
struct StatedBalance {
    double amount = 0;
    QString currency; // the currency written beside it, else the statement's
    bool operator==(const StatedBalance &) const = default;
};

// The balance on the last line that names a closing balance ("Closing balance 1,234.56",
// "New balance: $812.40", "Saldo finale 1.234,56 €", "Neuer Saldo 1.234,56 EUR", "Solde final",
// "Nieuw saldo", "Saldo final"), the amount after the words; none when no line names one. An
// opening or earlier balance is never taken.
[[nodiscard]] std::optional<StatedBalance> closingBalance(const QString &text);

} // namespace mivel::money
