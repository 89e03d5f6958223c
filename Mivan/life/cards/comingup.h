#pragma once

// The coming-up list's logic: the payments due in the next 30 days (bills, subscription charges,
// payments expected from the history), the three soonest shown, the header's total in the
// currency most of them are in, what each row says about its payment, and which bill a row's
// "Mark paid" marks. Pure functions of the life model's lists, the clock and the locale.

#include "life/cards/lifecardviews.h"
#include "money/bill.h"
#include "money/moneywatch.h"
#include "money/subscription.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace mivel {

// "today" when `date` falls on the reference's calendar day, "tomorrow" on the next one, else
// the date's abbreviated weekday name in the locale ("Mon"). Days are the local calendar's.
[[nodiscard]] QString relativeDayLabel(const QDateTime &date, const QDateTime &reference,
                                       const QLocale &locale = QLocale());

namespace ComingUp {

// How far ahead the list looks, and how soon a bill is due soon.
inline constexpr qint64 kWindowSeconds = 2'592'000; // 30 days
inline constexpr qint64 kSoonSeconds = 259'200;     // 3 days
// How many payments the card shows.
inline constexpr int kShown = 3;

// What the list is worked out from: the life model's expected payments, bills and subscriptions.
struct Feed {
    QList<MoneyWatch::Outgoing> outgoing;
    std::vector<Bill> bills;
    std::vector<Subscription> subscriptions;

    bool operator==(const Feed &) const = default;
};

// Whether a payment falls in the window: on or after the start of today and at most 30 days
// (2,592,000 s) after now.
[[nodiscard]] bool inWindow(const MoneyWatch::Outgoing &item, const QDateTime &now);

// The payments in the window, soonest first (equal dates keep their order). The card shows the
// first three.
[[nodiscard]] QList<MoneyWatch::Outgoing> dueWindow(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now);

// The header's total: the sum of the window's amounts in the currency most of its payments are
// in (counted by ISO code, so "€" and "EUR" are one; on a tie the first currency met stays).
struct Total {
    QString currency;
    double sum = 0;
    bool operator==(const Total &) const = default;
};
[[nodiscard]] std::optional<Total> windowTotal(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now);
// The total as the header writes it: no decimals from 100 up, else two ("€1,240", "€99.50").
[[nodiscard]] QString totalText(const Total &total, const LifeCardViews::Context &c);
// "next 30 days", then " · " and the total when there is one.
[[nodiscard]] QString headerNote(const QList<MoneyWatch::Outgoing> &outgoing, const LifeCardViews::Context &c);

// The bill a payment of kind bill stands for: the bill whose id the payment carries ("bill:" and
// the id), else, for a payment that carries none, the first bill of its payee.
[[nodiscard]] const Bill *billOf(const MoneyWatch::Outgoing &item, const std::vector<Bill> &bills);
// The subscription a payment of kind subscription stands for: by the id it carries ("sub:" and
// the id), else the first of that name.
[[nodiscard]] const Subscription *subscriptionOf(const MoneyWatch::Outgoing &item,
                                                 const std::vector<Subscription> &subscriptions);

// A row's detail line and whether it is drawn as a warning.
struct Detail {
    QString text;
    bool warning = false;
    bool operator==(const Detail &) const = default;
};
// Subscription: "+€3.00 lately" (warning) when its price went up, else its period ("monthly"),
// "subscription" when it isn't tracked. Bill: "due tomorrow", then " · " and its reference;
// a warning when due within three days of now. Expected: "expected".
[[nodiscard]] Detail rowDetail(const MoneyWatch::Outgoing &item, const Feed &feed, const LifeCardViews::Context &c);

// The open bill a row's "Mark paid" marks: a payment of kind bill due within three days of now
// whose own bill is listed and not paid. None otherwise (the button is not shown).
[[nodiscard]] std::optional<QUuid> payableBill(const MoneyWatch::Outgoing &item, const std::vector<Bill> &bills,
                                               const QDateTime &now);

// One shown row, every text ready.
struct Row {
    QString id;
    QString date;     // "5 Mar"
    QString name;
    QString detail;
    bool warning = false;
    QString amount;   // empty without an amount
    bool first = false;
    std::optional<QUuid> payable;

    bool operator==(const Row &) const = default;
};
// The rows the card shows, in the order of dueWindow.
[[nodiscard]] QList<Row> rows(const Feed &feed, const LifeCardViews::Context &c);

// When the list next reads differently with nothing changed but the clock: the next local
// midnight, or sooner the moment a payment comes within 30 days or a bill within three. Always
// after now.
[[nodiscard]] QDateTime nextChange(const QList<MoneyWatch::Outgoing> &outgoing, const QDateTime &now);

} // namespace ComingUp
} // namespace mivel
