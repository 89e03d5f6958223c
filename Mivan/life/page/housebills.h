#pragma once

// What the home costs, from the kept bills: electricity, gas, water, internet and rent over the
// last twelve calendar months, the average per month with and without rent, and for each kind
// its latest bill against the same month a year before or its usual amount, with a check for
// slow rises of internet and rent. Pure functions over their inputs (the settings they read are
// read once into a HouseBillsContext); only markNotHouse and markFine write, to the settings.
//
// Amounts are grouped and totalled by ISO currency code ("€" and "EUR" are one group); bills
// without a currency count in the home currency. The group shown is the one with the most bills
// in the twelve months (then over all dates), so bills from before a move abroad never empty
// the picture.

#include "money/bill.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace mivel {

class SettingsStore;

namespace housebills {

enum class Kind { Electricity, Gas, Water, Internet, Rent };

// The five kinds in their order (the order of a summary's lines), and the four utility kinds
// (every kind but rent).
[[nodiscard]] const std::array<Kind, 5> &allKinds();
[[nodiscard]] const std::array<Kind, 4> &utilityKinds();
// "electricity", "gas", "water", "internet", "rent"; back exactly.
[[nodiscard]] QString kindRaw(Kind kind);
[[nodiscard]] std::optional<Kind> kindFromRaw(const QString &text);
// "Electricity", "Gas", "Water", "Internet & phone", "Rent & building".
[[nodiscard]] QString kindTitle(Kind kind);
[[nodiscard]] QColor kindTint(Kind kind);

// The settings keys: payee keys whose bills are not house bills, and fine keys of rises the
// user accepted (arrays of texts).
inline constexpr auto kNotHouseKey = "houseBills.notHouse";
inline constexpr auto kFineKey = "houseBills.fine";

// What a summary reads besides the bills, read once per summary.
struct Context {
    QSet<QString> notHouse;
    QString homeCurrency = QStringLiteral("EUR"); // an ISO code
    QString region;                                 // decides ambiguous signs ("$")
    QLocale locale;                                 // month names
};
[[nodiscard]] Context readContext(SettingsStore &settings);

struct Month {
    QDateTime start; // the first instant of the month, local time
    QMap<Kind, double> amounts;
    [[nodiscard]] double total() const;
    // The month without rent.
    [[nodiscard]] double utilityTotal() const;
    bool operator==(const Month &) const = default;
};

struct Creep {
    double rise = 0;
    QDateTime since;
    bool operator==(const Creep &) const = default;
};

struct Line {
    Kind kind = Kind::Electricity;
    QString payee;
    double latest = 0;
    QDateTime on;
    std::optional<double> usual;
    std::optional<double> change;
    QString against = QStringLiteral("usual"); // "usual" or "last March"
    std::optional<Creep> creep;
    QString payeeKey;
    // payeeKey "|" the latest amount rounded to a whole number, halves away from zero.
    [[nodiscard]] QString fineKey() const;
    bool operator==(const Line &) const = default;
};

struct Summary {
    QList<Month> months; // always 12, oldest first, ending with the current month
    QList<Line> lines;   // at most one per kind, in kind order
    QString currency;    // the ISO code of every amount
    double perMonth = 0; // average per active month, rent left out
    std::optional<double> withRent;
    double year = 0;
    bool operator==(const Summary &) const = default;
};

// A bill the model takes in.
struct Recognised {
    Bill bill;
    Kind kind = Kind::Electricity;
    double amount = 0;
    QDateTime date;
    QString payeeKey;
};

// Whether the text holds any keyword as a substring.
[[nodiscard]] bool containsAny(const QStringList &keywords, const QString &text);
// The median; none for no values.
[[nodiscard]] std::optional<double> median(QList<double> values);
// Whom the bill is paid to: the stored brand, else the catalogue brand matched from the payee,
// else the normalised payee name.
[[nodiscard]] QString payeeKeyOf(const Bill &bill);
// The test text of a bill: " " + payee + " " + catalogue brand name + " ", NFC, lower-cased,
// with every mark but "&" read as a space, so padded keywords (" gas ", " rent ") match whole
// words only.
[[nodiscard]] QString testText(const Bill &bill);
// The bill's kind; none when it is no house bill or its payee is marked not a house bill.
[[nodiscard]] std::optional<Kind> kind(const Bill &bill, const QSet<QString> &notHouse = {});
// The recognised bills: a kind, an amount above 0 and a date (issued, else due).
[[nodiscard]] QList<Recognised> recognise(const std::vector<Bill> &bills, const Context &context);
// ISO currency code → the recognised bills in it, each list in input order.
[[nodiscard]] QMap<QString, QList<Recognised>> currencyGroups(const QList<Recognised> &bills, const Context &context);
// The latest bill of the kind and how it compares; none when the kind has no bill.
[[nodiscard]] std::optional<Line> line(Kind kind, const QList<Recognised> &bills, const QDateTime &now,
                                       const QLocale &locale = QLocale());
// The summary of the kept bills at `now`; none when no house bill falls in the twelve months.
[[nodiscard]] std::optional<Summary> summary(const std::vector<Bill> &bills, const QDateTime &now,
                                             const Context &context);

// The user's two answers, added to their lists (a key already there is not added twice). A
// payee key or fine key that is empty is refused.
void markNotHouse(SettingsStore &settings, const QString &payeeKey);
void markFine(SettingsStore &settings, const Line &line);
[[nodiscard]] QSet<QString> fineKeys(SettingsStore &settings);

} // namespace housebills
} // namespace mivel
