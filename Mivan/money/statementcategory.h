#pragma once

// The spending category of a statement row, from its payee and its text, on this computer: a
// tracked subscription or the AI's cached reading first, then the payee's catalogue brand (a
// streaming, music or software brand is a subscription, a phone carrier a bill), then payee and
// shop words as European statements write them (supermarkets, transit, rent, utilities...), all
// as whole words. Nothing found: other, for the AI's reading later.

#include "money/expense.h"
#include "money/moneytext.h"

#include <QString>

#include <optional>

namespace mivel::money {

// A statement row's name as it is kept: the payee as the statement's payee column writes it,
// whole (views shorten it where they draw it); the first merchant words of the row's text when
// there is no payee, or of `payee` when it is the row's description (`payeeColumn` false); or,
// when the payee is a payment service (PayPal, Klarna) and the row's text names a catalogue
// brand, that brand.
[[nodiscard]] QString statementMerchant(const QString &payee, const QString &text, bool payeeColumn = true);

[[nodiscard]] ExpenseCategory statementCategory(const QString &payee, const QString &text,
                                                const MoneyLookups &lookups = {});

// The category the shop and payee words of `text` name (whole words, case and accents ignored;
// German category words also inside a compound: "Hausratversicherung", "Zahnarztpraxis").
[[nodiscard]] std::optional<ExpenseCategory> categoryFromWords(const QString &text);

} // namespace mivel::money
