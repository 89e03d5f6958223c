#pragma once

// MailSense: what the assistant keeps of one finding in one mail (a parcel, a bill, a payment, a
// booking with its legs and stay, a subscription, an appointment, a document...), how the AI's
// answer is turned into such a reading, and how a reading is checked against the mail's own text.
//
// Days are "yyyy-MM-dd" texts and times "yyyy-MM-ddTHH:mm" texts in local time. The stored form
// uses the field names below as JSON keys; the AI's answer uses snake_case keys ("trial_ends",
// "from_code", ...). The two are never mixed.

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace mivel {

struct MailItem;

// A "yyyy-MM-dd" day from 2000 to 2100, at noon in `zone`; nothing for anything else
// (2025-02-30, 2025-1-5, 1999-12-31...).
[[nodiscard]] std::optional<QDateTime> parseDay(const std::optional<QString> &text,
                                                const QTimeZone &zone = QTimeZone::systemTimeZone());
// A day with "HH:mm" after one separator character ("2025-03-01T09:30", "2025-03-01 09:30");
// characters after the 16th are ignored. A time in a daylight-saving gap moves forward to the
// first time that exists; a time that occurs twice is its first occurrence.
[[nodiscard]] std::optional<QDateTime> parseDayTime(const std::optional<QString> &text,
                                                    const QTimeZone &zone = QTimeZone::systemTimeZone());

namespace MailSense {

// One flight or train.
struct Leg {
    QString mode; // "flight" or "train"
    std::optional<QString> number;
    std::optional<QString> carrier;
    std::optional<QString> from;
    std::optional<QString> fromCode;
    std::optional<QString> to;
    std::optional<QString> toCode;
    QString departs; // "yyyy-MM-ddTHH:mm", local
    std::optional<QString> arrives;
    std::optional<QString> confirmation;
    std::optional<QString> seat;

    bool operator==(const Leg &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("mode", &Leg::mode),         json::field("number", &Leg::number),
                          json::field("carrier", &Leg::carrier),   json::field("from", &Leg::from),
                          json::field("fromCode", &Leg::fromCode), json::field("to", &Leg::to),
                          json::field("toCode", &Leg::toCode),     json::field("departs", &Leg::departs),
                          json::field("arrives", &Leg::arrives),   json::field("confirmation", &Leg::confirmation),
                          json::field("seat", &Leg::seat)};
    }
};

// A hotel or rental.
struct Stay {
    std::optional<QString> name;
    std::optional<QString> city;
    std::optional<QString> checkIn;
    std::optional<QString> checkOut;

    bool operator==(const Stay &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("name", &Stay::name), json::field("city", &Stay::city),
                          json::field("checkIn", &Stay::checkIn), json::field("checkOut", &Stay::checkOut)};
    }
};

// The state of an order, from a reading's parcel status word.
enum class OrderStatus { Ordered, Shipped, InTransit, OutForDelivery, Delivered, Returned, Cancelled };

// One finding in one mail.
struct Reading {
    QString kind;
    QString summary;
    std::optional<QString> language;
    std::optional<QString> status;
    std::optional<QString> delivery;
    std::optional<QString> tracking;
    std::optional<QString> carrier;
    std::optional<QString> merchant;
    std::optional<QString> order;
    std::optional<QStringList> items;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QString> payee;
    std::optional<QString> due;
    std::optional<bool> autopay;
    std::optional<QString> renewal;
    std::optional<QString> service;
    std::optional<QString> period;
    std::optional<QString> renews;
    std::optional<QString> trialEnds;
    std::optional<Leg> trip;
    std::optional<QString> invoice;
    std::optional<QString> paysBill;
    std::optional<bool> refund;
    std::optional<bool> renewing;
    std::optional<bool> ads;
    std::optional<QString> certainty;
    std::optional<QString> owner;
    std::optional<QString> quote;
    std::optional<bool> confirmed;
    std::optional<QList<Leg>> legs;
    std::optional<Stay> stay;
    std::optional<QString> reference;
    std::optional<bool> paid;
    std::optional<double> each;
    std::optional<qint64> count;
    std::optional<QString> when;
    std::optional<QString> place;
    std::optional<QString> appointment;
    std::optional<bool> cancelled;
    std::optional<QString> ask;
    std::optional<QString> returnBy;
    std::optional<QString> warrantyUntil;
    std::optional<QStringList> tags;
    std::optional<double> balance;
    std::optional<QString> category;
    std::optional<QString> documentKind;
    std::optional<QString> forwardedFrom;
    std::optional<QString> sameExpense;
    std::optional<QString> from;
    std::optional<QString> verifiedFrom;
    std::optional<QDateTime> at;
    QDateTime read;

    bool operator==(const Reading &) const = default;

    // The order status of `status`, compared exactly; nothing for "problem", other words or none.
    [[nodiscard]] std::optional<OrderStatus> orderStatus() const;

    static auto jsonFields()
    {
        using R = Reading;
        return std::tuple_cat(
            std::tuple{json::field("kind", &R::kind), json::field("summary", &R::summary),
                       json::field("language", &R::language), json::field("status", &R::status),
                       json::field("delivery", &R::delivery), json::field("tracking", &R::tracking),
                       json::field("carrier", &R::carrier), json::field("merchant", &R::merchant),
                       json::field("order", &R::order), json::field("items", &R::items),
                       json::field("amount", &R::amount), json::field("currency", &R::currency),
                       json::field("payee", &R::payee), json::field("due", &R::due),
                       json::field("autopay", &R::autopay), json::field("renewal", &R::renewal),
                       json::field("service", &R::service), json::field("period", &R::period)},
            std::tuple{json::field("renews", &R::renews), json::field("trialEnds", &R::trialEnds),
                       json::field("trip", &R::trip), json::field("invoice", &R::invoice),
                       json::field("paysBill", &R::paysBill), json::field("refund", &R::refund),
                       json::field("renewing", &R::renewing), json::field("ads", &R::ads),
                       json::field("certainty", &R::certainty), json::field("owner", &R::owner),
                       json::field("quote", &R::quote), json::field("confirmed", &R::confirmed),
                       json::field("legs", &R::legs), json::field("stay", &R::stay),
                       json::field("reference", &R::reference), json::field("paid", &R::paid),
                       json::field("each", &R::each), json::field("count", &R::count)},
            std::tuple{json::field("when", &R::when), json::field("place", &R::place),
                       json::field("appointment", &R::appointment), json::field("cancelled", &R::cancelled),
                       json::field("ask", &R::ask), json::field("returnBy", &R::returnBy),
                       json::field("warrantyUntil", &R::warrantyUntil), json::field("tags", &R::tags),
                       json::field("balance", &R::balance), json::field("category", &R::category),
                       json::field("documentKind", &R::documentKind),
                       json::field("forwardedFrom", &R::forwardedFrom),
                       json::field("sameExpense", &R::sameExpense), json::field("from", &R::from),
                       json::field("verifiedFrom", &R::verifiedFrom), json::field("at", &R::at),
                       json::field("read", &R::read)});
    }
};

// The sixteen kinds a reading can have.
[[nodiscard]] const QSet<QString> &kinds();

// ---- the reading request ----------------------------------------------------------------

// An open bill as the request offers it to the AI (what the bills store keeps of it).
struct OpenBill {
    QUuid id;
    QString payee;
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QDateTime> due;
    std::optional<QDateTime> issued;
    std::optional<QString> ref; // invoice reference
    bool paid = false;
};

// The open bills worth offering from a snapshot of the bills list: not paid, due (or, without a
// due date, issued) less than 60 days from `now` either way; earliest due first, undated last; at
// most 12.
[[nodiscard]] QList<OpenBill> openBills(const QList<OpenBill> &bills, const QDateTime &now);
// The block that numbers the bills for the AI ("Bill 1: ..."), under its instruction line.
[[nodiscard]] QString billsBlock(const QList<OpenBill> &bills, const QTimeZone &zone = QTimeZone::systemTimeZone());
// "Saturday 1 March 2025, 09:30" (British English, 24-hour clock) in `zone`.
[[nodiscard]] QString arrivalLabel(const QDateTime &time, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The body with runs of blanks made one, blank lines removed and both ends trimmed.
[[nodiscard]] QString cleanBody(const QString &body);

// ---- reading the AI's answer ------------------------------------------------------------

// One finding of the answer as a reading, or nothing when it has no known kind or no usable
// summary. "pays" and "same_expense" are numbers into `bills` and `payments`, the identifiers
// numbered in the request in the same order. `read` is `now`.
[[nodiscard]] std::optional<Reading> parseFinding(const QJsonObject &finding, const QList<QUuid> &bills,
                                                  const QList<QUuid> &payments,
                                                  const QDateTime &now = QDateTime::currentDateTimeUtc());
[[nodiscard]] std::optional<Leg> parseLeg(const QJsonObject &leg);
[[nodiscard]] Stay parseStay(const QJsonObject &stay);

// ---- checking a reading against its mail ------------------------------------------------

// The text upper-cased, keeping only its letters, marks and digits in order.
[[nodiscard]] QString identifierKey(const QString &text);
// Whether `amount` is written in `text` in one of the usual ways (1234,50; 1.234,50; 1,234.50;
// 1 234,50; and the units alone for a whole amount), not as part of a longer number.
[[nodiscard]] bool amountAppears(double amount, const QString &text);
// Decimal digits of `value` in groups of three from the right, joined by `separator`, when it
// has four or more digits.
[[nodiscard]] QString grouped(qint64 value, const QString &separator);
// The reading with what its mail doesn't bear out removed (identifiers not in the mail, an
// amount not written in it, "sure" without a quote from it, days far from its arrival).
[[nodiscard]] Reading check(const Reading &reading, const MailItem &mail,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());
// The leg with what fails removed, or nothing when its departure isn't a time in the window.
[[nodiscard]] std::optional<Leg> checkLeg(const Leg &leg, const QString &identifiers, const QDateTime &windowStart,
                                          const QDateTime &windowEnd, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace MailSense

} // namespace mivel
