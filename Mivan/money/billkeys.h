#pragma once

// Keys that make the many spellings of one payee compare equal: a company name as read from a
// bill ("ACME Energia S.p.A."), a bank or card line full of direct-debit words ("SEPA DD ACME
// ENERGIA 123456"), and a mail's sender line. Keys are stored (rejected bills, notice keys), so
// their output must stay stable. All functions are pure and callable from any thread.

#include <QString>
#include <QStringList>

namespace mivel {

// Case and accents folded without a locale, U+00A0 and U+202F read as spaces, U+2019 as "'",
// blanks and tabs trimmed from both ends, lower-cased: "  Café Müller " gives "cafe muller".
[[nodiscard]] QString foldText(const QString &text);

// Runs of letters and numbers (Unicode properties); everything else separates.
[[nodiscard]] QStringList splitWords(const QString &text);
// The same, with "." kept inside words ("s.p.a." stays one word).
[[nodiscard]] QStringList splitWordsKeepingDots(const QString &text);
// Words worth comparing between a payment line and a payee: more than two characters.
[[nodiscard]] bool longWords(const QString &word);

// A company name reduced to its first two telling words: "ACME Energia S.p.A." gives
// "acme energia". A name made only of legal forms and service words is kept whole (folded).
[[nodiscard]] QString payeeKey(const QString &name);
// A bank or card line reduced to its telling words: "SEPA DD ACME ENERGIA 123456 RIF 7" gives
// "acme energia"; empty when nothing is left.
[[nodiscard]] QString merchantKey(const QString &text);

// The display part of a From text: the text before "<" without blanks and quotes, else the
// capitalised first label of the address's domain, else empty.
[[nodiscard]] QString senderDisplayName(const QString &from);
// A readable company name for a mail's sender: the display name without "noreply", "billing",
// "customer service" and such, else the capitalised first label of the registrable domain.
[[nodiscard]] QString senderName(const QString &sender);

// Who a payee text names, for comparing payees: the matched catalogue brand's id, else payeeKey.
[[nodiscard]] QString payeeIdentity(const QString &payee);

} // namespace mivel
