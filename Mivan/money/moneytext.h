#pragma once

// The small texts every money feature shares: merchant and company names from payment lines,
// the category guess, amounts with their currency, currency symbols and ISO 4217 codes.
// All are pure functions of their arguments, the user's locale and the lookups they are given.

#include "money/expense.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

// What the money texts may consult beyond their arguments. Every member may be empty (then it
// finds nothing): the brand catalogue, the cache of AI text readings and the tracked
// subscriptions belong to other parts of the app, which fill these in.
struct MoneyLookups {
    // The catalogue brand found in a text: its id and display name.
    struct Brand {
        QString id;
        QString name;
    };
    std::function<std::optional<Brand>(const QString &text)> brand;
    // A cached reading of kind "shop" for the text: its "name" field.
    std::function<std::optional<QString>(const QString &text)> cachedShopName;
    // A cached reading of kind "merchant" for a cleaned merchant name: its "category" field.
    std::function<std::optional<QString>(const QString &merchant)> cachedCategory;
    // The names of the tracked subscriptions.
    std::function<QStringList()> subscriptionNames;
};

// A payment line cleaned into a short merchant name: "POS 12/03 15:42 CAFE ROMA SRL 0042"
// gives "Cafe Roma Srl". A payment processor's prefix before an asterisk ("PAYPAL *", "SQ *",
// "SUMUP *") is dropped so the merchant behind it is named; no-break spaces part words.
// Nothing left: the text unchanged.
[[nodiscard]] QString merchantName(const QString &description);
// The same cleaning with the words' letters as the text writes them ("Vodafone GmbH", "BVG"):
// the names a statement's rows are kept under.
[[nodiscard]] QString merchantNameAsWritten(const QString &description);
// A payee as a statement names it, kept whole and as written: the same cleaning without the
// cut to three words ("Rundfunk ARD, ZDF, DRadio", "AMAZON EU S.A R.L."). Views shorten it
// where they draw it.
[[nodiscard]] QString payeeAsWritten(const QString &payee);

// The company behind a merchant or sender: the brand's name, a cached reading's name, or the
// merchant name without legal forms and filler words ("Bar Rossi S.p.A." gives "Bar Rossi").
[[nodiscard]] QString companyName(const QString &text, const MoneyLookups &lookups = {});

// Whether one of the tracked subscriptions' `names` stands in the merchant text as whole words
// (case ignored, "*" read as a space).
[[nodiscard]] bool namesSubscription(const QString &merchant, const QStringList &names);

// The spending category of a merchant: subscriptions when a tracked subscription's name stands
// in it as a whole word, else the cached AI reading's category when it is exactly a raw value,
// else other.
[[nodiscard]] ExpenseCategory guessCategory(const QString &merchant, const MoneyLookups &lookups = {});

// A summary's amount: moneyString of the amount, rounded to whole units from 100 up ("€12.50",
// "−€8.50", "1,250 EGP", "£100" in the user's current locale).
[[nodiscard]] QString formatMoney(double amount, const QString &symbol);

// The symbol the ledger stores for a currency text: "€", "£", "$", "EGP", or the text trimmed
// as given; an empty text gives the locale's currency symbol ("€" when it has none).
[[nodiscard]] QString currencySymbol(const QString &text);

// The currency a text speaks of: "€", "£", "EGP", "AED" or "$" by counted marks; none scoring:
// the locale's currency symbol ("€" when it has none).
[[nodiscard]] QString currencyIn(const QString &text);

// True when `code` is an active ISO 4217 alphabetic code (the iso-codes list; upper case only).
[[nodiscard]] bool isIsoCurrencyCode(const QString &code);

// The ISO 4217 code of a currency text (a code, a symbol or a local abbreviation); `region`
// decides ambiguous symbols ("$" in Canada is CAD). None when it is not recognised.
[[nodiscard]] std::optional<QString> currencyCode(const QString &text, const QString &region = QString());

// "€" for EUR, "£" for GBP, "$" for USD, "¥" for JPY, "₹" for INR, the code itself otherwise.
[[nodiscard]] QString symbolForCurrencyCode(const QString &code);

// The currency of a region: `currency` when given, else the region's own ("und_IT" → EUR),
// else the locale's, else "EUR".
[[nodiscard]] QString regionCurrency(const QString &region, const std::optional<QString> &currency = std::nullopt);

// The ISO code a currency's own sign or a bill's usual way of writing it names, for a text
// already trimmed and in capitals: "€"/"EUR" → EUR, "$"/"US$"/"USD" → USD, "£"/"GBP" → GBP,
// "¥"/"円"/"JPY" → JPY, "CHF"/"FR." → CHF, "E£"/"EGP"/"LE"/"L.E." → EGP; none otherwise.
[[nodiscard]] std::optional<QString> currencyOfSign(QStringView upper);

// The ISO code the exchange rates are keyed by: "€"/"EUR" → EUR, "$"/"US$"/"USD" → USD, "£" →
// GBP, "¥"/"円" → JPY, "CHF"/"FR." → CHF, "E£"/"EGP"/"LE"/"L.E." → EGP, any other ISO 4217 code
// as it is; none otherwise.
[[nodiscard]] std::optional<QString> rateCode(const QString &currency);

// Whether two currency texts name the same money: equal texts, or the same ISO code.
[[nodiscard]] bool sameCurrency(const QString &a, const QString &b);

// Whether two merchant texts name the same merchant: the same catalogue brand when both have
// one, else a shared significant word.
[[nodiscard]] bool sameMerchant(const QString &first, const QString &second, const MoneyLookups &lookups = {});

// Whether `word` stands in `text` as a whole word, compared exactly (case counts): a word that
// begins with a letter has neither a letter nor a digit just before it, and one that ends with a
// letter has no letter just after it (a digit may follow: "Nordwik24"). Letters and digits are
// Unicode's, by whole characters. Empty texts never match.
[[nodiscard]] bool containsWholeWord(const QString &word, const QString &text);

// Halves away from zero, to whole cents.
[[nodiscard]] double roundedToCents(double amount);

// A date in the locale's abbreviated style without a time ("Mar 5, 2026"), in the local zone. The
// formatter is made once per thread and locale.
[[nodiscard]] QString mediumDateText(const QDateTime &when, const QLocale &locale = QLocale());

} // namespace mivel
