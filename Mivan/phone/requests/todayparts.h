#pragma once

// The phone's today view: the day's brief (the morning's, or from the evening hour tonight's),
// today's readiness, food and money (todayday.h), parcels on their way, the open loops (people
// waiting for an answer, bills due in three days, returns to make), the next trip of the week
// with the coming trips' cards and their entry answers, the kept boarding passes with their
// barcodes and wallet pass files, the your-day picks once they are live, and the dashboard's
// section cards with their summary line and the first sure finding beyond health, and on the
// week brief's day (with the week brief on) the first lines of the week ahead.

#include "life/weekbrief/weekbrief.h"
#include "money/moneywatch.h"
#include "phone/requests/todayday.h"
#include "phone/linkrecords.h"
#include "trips/trip.h"
#include "trips/visacheck.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace mivel {
class Bills;
class BoardingPassStore;
class Outcomes;
class DocumentStore;
class LifeSettings;
class LooseEndStore;
class MoneyStore;
class Orders;
class TripGathering;
struct Bill;
struct BillExpense;
struct Order;
} // namespace mivel

namespace mivel::morning {
class YourDayModel;
}

class QThreadPool;

namespace mivel::phone {

inline constexpr qsizetype kMostParcels = 5;
inline constexpr qsizetype kMostLooseEnds = 3;
inline constexpr qsizetype kMostReturns = 2;
inline constexpr qsizetype kMostPasses = 4;
inline constexpr qsizetype kMostTripCards = 4;
inline constexpr int kBillDays = 3;
inline constexpr int kTripDays = 60;
inline constexpr qint64 kTripLineSeconds = 604'800; // a week
inline constexpr qsizetype kMostWeekLines = 8;

struct TodaySources {
    const LifeSettings &life;
    const MoneyStore &ledger;
    const Bills &bills;
    const DocumentStore *documents = nullptr;
    const Orders *orders = nullptr;
    const LooseEndStore *looseEnds = nullptr;
    TripGathering *trips = nullptr;
    const BoardingPassStore *passes = nullptr;
    std::function<VisaCheck::Known()> entryAnswers = {};
    int eveningHour = 21;
    HomeRegion home = {};
    // The brief of `now`'s day, or with `evening` tonight's (the next day's, with its evening
    // part); none: the brief's fields stay empty.
    std::function<QCoro::Task<brief::Brief>(QDateTime now, bool evening)> brief = {};
    // Where today's readiness, food and money are read (on `pool`; none: here).
    FigureSources figures = {};
    QThreadPool *pool = nullptr;
    // Whether the your-day picks are live at a time, the shared model (asked to refresh,
    // unforced) and the answers kept; none: no picks.
    std::function<bool(QDateTime now)> picksLive = {};
    std::function<morning::YourDayModel *()> yourDay = {};
    std::function<const Outcomes *()> outcomes = {};
    // The dashboard overview's inputs, as its feed reads them: the stores' part as of `now` with
    // `trips` (on `pool`), then the day's part on the main thread (`trips` set, kept with their
    // entry flags); none: no section cards and no summary line.
    std::function<overview::Inputs(QDateTime now, QList<Trip> trips)> overviewStores = {};
    std::function<void(overview::Inputs &in)> overviewDay = {};
    // The sure findings of the health insights (main thread); none: nothing noticed.
    std::function<QList<health::LifeFinding>()> findings = {};
    // The week brief for a time (the life area's builder); none: no week lines.
    std::function<QCoro::Task<WeekBrief>(QDateTime now)> weekBrief = {};
};

// One parcel: the shop (and its first item), the status and the arrival, the stage 0 to 4.
[[nodiscard]] TodaySnapshot::Line parcelLine(const Order &order, const QDateTime &now);
// "by Tue 5 Mar" in the user's locale.
[[nodiscard]] QString returnByText(const QDateTime &deadline);
// One bill due: the payee, its amount (in the home currency when it names none) and due state.
[[nodiscard]] TodaySnapshot::Line billLine(const Bill &bill, const QDateTime &now, std::span<const BillExpense> expenses,
                                           const HomeRegion &home);
// The loose ends (3), the bills due within 3 days, the returns the user might make (2).
[[nodiscard]] QList<TodaySnapshot::Line> looseEndLines(const TodaySources &sources, const QDateTime &now);

// "Check-in open", or "Check-in " and when it opens.
[[nodiscard]] QString checkInText(const QDateTime &opens, const QDateTime &now);
// The next sure trip departing within a week, from `upcoming` in its order.
[[nodiscard]] std::optional<TodaySnapshot::Line> tripLine(const QList<Trip> &upcoming, const QDateTime &now);
// The card of a sure trip; the entry fields only when an entry answer is stored and the check on.
[[nodiscard]] TodaySnapshot::TripCard tripCard(const Trip &trip, const QDateTime &now, const QList<Trip> &trips,
                                               const std::optional<VisaCheck::Known> &entries);
// The coming passes (4), with their wallet files when kept under a sound name and at most
// kLargestWalletFile bytes; none when there is no coming pass.
[[nodiscard]] std::optional<QList<TodaySnapshot::BoardingPass>> boardingPasses(const BoardingPassStore &passes,
                                                                               const QDateTime &now);

// The week brief's items as lines, trips, money, parcels, home, health and waiting in turn, the
// first kMostWeekLines of them; the ids, dates, spending and workout lines are not sent.
[[nodiscard]] QList<TodaySnapshot::Line> weekLines(const WeekBrief &brief);
// Whether `now` (on the computer's clock) falls on the week brief's weekday ("life.weekDay").
[[nodiscard]] bool isWeekBriefDay(const LifeSettings &life, const QDateTime &now);
// The week lines: none unless the week brief is on and `now` is its day; on the day, the lines of
// the brief `build` gives for `now` (possibly none at all: an empty list). Main thread.
[[nodiscard]] QCoro::Task<std::optional<QList<TodaySnapshot::Line>>>
weekLines(const LifeSettings &life, std::function<QCoro::Task<WeekBrief>(QDateTime now)> build, QDateTime now);

// The today snapshot. Waits for the brief, the figures' worker, the trips' gathering when its
// list is old, the overview's read and the week brief; never fails (what can't be read stays
// absent).
[[nodiscard]] QCoro::Task<TodaySnapshot> todaySnapshot(TodaySources sources, QDateTime now);

} // namespace mivel::phone
