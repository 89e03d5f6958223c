#pragma once

// The user's tracked subscriptions: the record, its JSON form, rolling a next charge forward,
// and the one store ("subscriptions.json") of tracked entries, unsure ones waiting for the user's
// answer ("maybes") and the keys the user rejected ("dismissed").
//
// Amounts keep the currency text they came with; nothing here converts currencies. Every change
// holds the store's lock for its whole read-change-write and saves after releasing it, so the
// finder, a tool and a view changing it at once never lose one another. File work: call it off
// the main thread.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace mivel {

class SettingsStore;

struct Subscription {
    enum class Period { Weekly, Monthly, Yearly, Once };
    enum class Source { You, Ai, Statement, ApplePay, Mail };

    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<double> amount;
    QString currency;
    QDateTime next;
    Period period = Period::Monthly;
    QString note;
    std::optional<QString> brand;
    std::optional<Source> source;
    std::optional<QList<QDateTime>> charges;
    std::optional<double> previousAmount;
    std::optional<QDateTime> trialEnds;
    // The day of the month a monthly or yearly charge falls on when it is the 29th, 30th or 31st,
    // so that a short month's last day (28 February) never becomes the charge day for good.
    std::optional<int> chargeDay;

    bool operator==(const Subscription &) const = default;

    // The identity of the service: the brand id when there is one, else the lower-cased
    // merchant name of the name.
    [[nodiscard]] QString key() const;

    // A copy whose next charge is moved forward by whole periods (calendar months and years,
    // each try counted from the stored date, at most 5000) to the start of today in `zone` or
    // later, on the charge day where the month has it (31 Jan → 28 Feb → 31 Mar). A once entry,
    // or one already due today or later, comes back unchanged.
    [[nodiscard]] Subscription rolledForward(const QDateTime &now, const QTimeZone &zone) const;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Subscription::id),
                          json::field("name", &Subscription::name),
                          json::field("amount", &Subscription::amount),
                          json::field("currency", &Subscription::currency),
                          json::field("next", &Subscription::next),
                          json::field("period", &Subscription::period),
                          json::field("note", &Subscription::note),
                          json::field("brand", &Subscription::brand),
                          json::field("source", &Subscription::source),
                          json::field("charges", &Subscription::charges),
                          json::field("previousAmount", &Subscription::previousAmount),
                          json::field("trialEnds", &Subscription::trialEnds),
                          json::field("chargeDay", &Subscription::chargeDay)};
    }
};

// "weekly", "monthly", "yearly", "once"; "you", "ai", "statement", "applePay", "mail".
[[nodiscard]] QString periodRaw(Subscription::Period period);
[[nodiscard]] std::optional<Subscription::Period> periodFromRaw(const QString &text);
[[nodiscard]] QString sourceRaw(Subscription::Source source);
[[nodiscard]] std::optional<Subscription::Source> sourceFromRaw(const QString &text);

// The fixed length of a period in seconds: 604,800; 2,630,016 (30.44 days); 31,557,600
// (365.25 days); 0 for once.
[[nodiscard]] qint64 periodSeconds(Subscription::Period period);

// The charge one period after `from`, by the calendar of `zone` at the same time of day: a week
// on; for monthly and yearly charges the same day of the month, or the month's last day when it
// is shorter. `dayOfMonth` (1 to 31) is the day the charges fall on when `from` was itself moved
// to a short month's end (charges on 31 January and 28 February go on to 31 March); 0 takes
// `from`'s day. Once: `from`.
// The charge day to keep for a charge on `date` in `zone`: its day when that is the 29th or later.
[[nodiscard]] std::optional<int> lateChargeDay(const QDateTime &date, const QTimeZone &zone);

[[nodiscard]] QDateTime chargeAfter(const QDateTime &from, Subscription::Period period, const QTimeZone &zone,
                                    int dayOfMonth = 0);

// The monthly equivalent of one charge: weekly × 52 ÷ 12, monthly as is, yearly ÷ 12; none for once.
[[nodiscard]] std::optional<double> monthlyEquivalent(double amount, Subscription::Period period);

// Halves away from zero, to whole cents.
[[nodiscard]] double centsRounded(double amount);

// The largest amount a subscription can have, either way from zero.
inline constexpr double kLargestSubscriptionAmount = 1e12;
// An amount from outside (the AI's reading, a tool call) rounded to cents; none when it isn't a
// finite number within kLargestSubscriptionAmount.
[[nodiscard]] std::optional<double> boundedAmount(std::optional<double> amount);
// A number rounded half away from zero to a whole number, held within ±2^62 (non-finite: 0), so
// that no size of amount makes the conversion undefined.
[[nodiscard]] qint64 wholeNumber(double x);

struct SubscriptionsKept {
    std::vector<Subscription> list;
    std::vector<Subscription> maybes;
    QStringList dismissed;

    bool operator==(const SubscriptionsKept &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("list", &SubscriptionsKept::list), json::field("maybes", &SubscriptionsKept::maybes),
                          json::field("dismissed", &SubscriptionsKept::dismissed)};
    }
};

struct MonthlyTotal {
    double total = 0;
    int count = 0;
    bool operator==(const MonthlyTotal &) const = default;
};

class Subscriptions
{
public:
    using Clock = std::function<QDateTime()>;

    // `file` none: in memory only. When the file does not exist and `settings` holds the older
    // list under "subscriptions" (a JSON array, dates in seconds since 2001), that list becomes
    // the tracked entries, the file is written and the key removed.
    explicit Subscriptions(std::optional<QString> file, SettingsStore *settings = nullptr, Clock clock = {},
                           QTimeZone zone = QTimeZone::systemTimeZone());

    Subscriptions(const Subscriptions &) = delete;
    Subscriptions &operator=(const Subscriptions &) = delete;

    // "subscriptions.json" in the data folder.
    [[nodiscard]] static QString defaultFile();

    [[nodiscard]] PrivateStore<SubscriptionsKept> &store() { return m_store; }
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

    // The tracked entries (the maybes), each rolled forward to now; the file is not changed.
    [[nodiscard]] std::vector<Subscription> current() const;
    [[nodiscard]] std::vector<Subscription> currentMaybes() const;
    // Current entries due from the start of `from`'s day to `from` + days × 86,400 s, both ends
    // included, earliest first.
    [[nodiscard]] std::vector<Subscription> upcoming(int days, const QDateTime &from) const;
    // Monthly equivalents per currency, keyed by ISO code ("€" and "EUR" are one total; a text
    // that names no known currency keys its own); entries without an amount and once entries
    // count nothing.
    [[nodiscard]] static QMap<QString, MonthlyTotal> monthlyTotals(const std::vector<Subscription> &list);

    // Replaces the first stored entry with the same id, the same name ignoring case, or the same
    // brand (keeping the stored id), or appends; saves.
    // A failed save is logged and returned; the change stays in memory.
    using SaveResult = PrivateStore<SubscriptionsKept>::SaveResult;
    SaveResult upsert(const Subscription &s);
    // The stored entry upsert(s) would replace, as it is stored; none when s would be appended.
    [[nodiscard]] std::optional<Subscription> matching(const Subscription &s) const;
    // Puts back an entry as an undo record holds it (UndoJournal::Record of the store
    // "subscriptions"): the earlier entry in place of the one with its id, or, for a record
    // without one, the added entry taken out. When that can't be saved nothing changes and the
    // error says why.
    std::expected<void, QString> restore(const QString &id, const std::optional<QString> &before);
    // An entry in the form restore() takes back.
    [[nodiscard]] static QString recordText(const Subscription &s);
    static constexpr auto kUndoStore = "subscriptions";
    // Removes every tracked entry of that name ignoring case; saves even when nothing matched.
    // Why the save failed goes to `saveError` when given.
    bool removeNamed(const QString &name, QString *saveError = nullptr);
    // Drops the maybes with s's key and remembers the key (once). Called on the stored value
    // under the lock; the caller saves.
    static void dismiss(SubscriptionsKept &kept, const Subscription &s);
    // Dismisses under the lock and saves.
    SaveResult dismissMaybe(const Subscription &s);
    // A maybe becomes tracked (source "you" when it had none); every maybe of its key goes.
    SaveResult keepMaybe(const Subscription &s);

private:
    void migrate(SettingsStore *settings);

    Clock m_clock;
    QTimeZone m_zone;
    bool m_fileExisted = false;
    PrivateStore<SubscriptionsKept> m_store;
};

} // namespace mivel

namespace mivel::json {
template<>
struct EnumNames<mivel::Subscription::Period> {
    using P = mivel::Subscription::Period;
    static constexpr std::pair<P, const char *> values[] = {
        {P::Weekly, "weekly"}, {P::Monthly, "monthly"}, {P::Yearly, "yearly"}, {P::Once, "once"}};
};
template<>
struct EnumNames<mivel::Subscription::Source> {
    using S = mivel::Subscription::Source;
    static constexpr std::pair<S, const char *> values[] = {
        {S::You, "you"}, {S::Ai, "ai"}, {S::Statement, "statement"}, {S::ApplePay, "applePay"}, {S::Mail, "mail"}};
};
} // namespace mivel::json
