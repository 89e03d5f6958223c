#pragma once

// The today page's needs-you card: what waits on the user today, one row per item, each settled
// from its row in the store that owns it: travel papers for the next two trips, which passport
// the user travels on, the brief's reminders, bills due within three days, mails waiting for an
// answer (the first three), orders whose return window closes within a week. (The brief's
// promises are rows of their own, BriefPromiseRowModel.) Each row has a key, a one-letter kind
// and the item's identity ("b" + the bill's id), which the card's hidden set holds once a row
// is settled. Pure functions of the inputs; `settleNeed` writes through the stores.
//
//   const QList<NeedRow> rows = needRows(inputs, gone);
//   auto done = settleNeed(row, "paid", reach, now);   // the undo offer, or why nothing changed

#include "agent/tools/undoable.h"
#include "app/looseends.h"
#include "brief/dailybrief.h"
#include "money/bill.h"
#include "paperwork/order.h"
#include "trips/trip.h"
#include "trips/triptexts.h"
#include "trips/visacheck.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace mivel {
class Bills;
class Orders;
enum class LifeFeature;
} // namespace mivel

namespace mivel::day {

// What the card reads, gathered by the page at each pass.
struct NeedInputs {
    QDateTime now;
    TripClock clock;
    QList<Trip> trips;
    QHash<QString, VisaCheck::EntryFlag> entry; // by Trip::id
    bool passportQuestion = false;
    QList<brief::Reminder> reminders;
    std::vector<Bill> bills;       // due soon (Bills::dueSoon of 3 days), by due date
    QList<LooseEnd> looseEnds;     // open, in the store's order
    std::vector<Order> returns;    // Orders::returnsOpen
    QString homeCurrency;          // a bill without a currency is written in it
};

// One button of a row: its id ("done", "notNeeded", "paid", "reply", "keep", "sentBack",
// "choose"), its label and its help text (may be empty).
struct NeedButton {
    QString id;
    QString label;
    QString help;
    bool operator==(const NeedButton &) const = default;
};

struct NeedRow {
    enum class Kind { Passport, Entry, Reminder, Bill, LooseEnd, Return };
    Kind kind = Kind::Reminder;
    QString key;
    QString symbol;
    QString tint;   // "#F87171"; empty: the plain icon well
    QString art;    // "GlassPassport"; empty: the icon well
    QString title;
    QString detail;
    QString detailTint;
    QList<NeedButton> buttons;
    QString help;   // the row's own help (the entry rows)
    QString tap;    // where a click on the row goes: "trips", "orders"; empty: nowhere
    // The name in the undo title ("<name> — paid").
    QString name;
    // The item, for the settling.
    std::optional<VisaCheck::EntryFlag> flag;
    std::optional<brief::Reminder> reminder;
    std::optional<QUuid> id; // the bill's or the order's
    std::optional<LooseEnd> looseEnd;

    [[nodiscard]] QVariantMap toMap() const;
};

inline constexpr int kEntriesShown = 2;
inline constexpr int kLooseEndsShown = 3;
inline constexpr qint64 kReturnWithinSeconds = 604'800; // 7 days
inline constexpr int kBillDays = 3;

// The travel-entry rows: the trips not over (arrival, else an hour after departure, after now),
// by departure, each with a flag and not hidden, the first two.
[[nodiscard]] QList<NeedRow> entryRows(const NeedInputs &in, const QSet<QString> &gone);
// Parts of a help text as sentences: the empty ones left out, each ended with one full stop
// unless it ends with a sentence mark already ("Apply online." and "Click" give "Apply online. Click.").
[[nodiscard]] QString sentences(const QStringList &parts);
// Every row but the promises', in the card's order: the passport question, the travel entries,
// the reminders (by due date, undated last), the bills, the loose ends (the first three of the
// open list, then the hidden ones left out), the returns (might return, a deadline before a week
// from now).
[[nodiscard]] QList<NeedRow> needRows(const NeedInputs &in, const QSet<QString> &gone);
// "by Fri 14 Mar".
[[nodiscard]] QString returnByLabel(const QDateTime &deadline, const QLocale &locale);

// The stores a row settles in. A store that isn't there settles nothing (the row stays).
struct NeedReach {
    Bills *bills = nullptr;
    Orders *orders = nullptr;
    LooseEndStore *looseEnds = nullptr;
    VisaCheck::HandledStore *handled = nullptr;
    // Marks the reminder done in its task list; the undo reopens it.
    std::function<std::expected<Undoable, QString>(const brief::Reminder &)> completeReminder;
};

// The result of a settling button: the undo offer when something was changed (titled
// "<name> — <outcome>"), none when there was nothing left to change (the row goes all the same);
// the error, in the user's words, when the store refused (the row stays).
using NeedSettled = std::expected<std::optional<Undoable>, QString>;
[[nodiscard]] NeedSettled settleNeed(const NeedRow &row, const QString &button, const NeedReach &reach,
                                     const QDateTime &now);

// A dismissed travel-entry warning: its key joins the handled ones; the undo takes it out again.
[[nodiscard]] std::expected<Undoable, QString> markEntryHandled(VisaCheck::HandledStore &handled,
                                                                const VisaCheck::EntryFlag &flag);

} // namespace mivel::day
