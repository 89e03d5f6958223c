#pragma once

// The daily euro reference rates of about the last three months, cached in "rates.json" and
// fetched from the central bank's 90-day history feed when the newest cached day is more than
// 30 hours old. The money summary reads them through RateSource.
//
// The feed's address is MIVEL_RATES_FEED_URL when the environment gives one (end-to-end runs),
// else the setting "rates.feedURL" (default: the central bank's own); only
// https is fetched, apart from loopback addresses (tests serve fixtures there). A fetch has a
// transfer time-out and a body cap; it never reports anything outwardly: a failed one leaves the
// cache as it was and is logged, and stale checks start no new fetch for a pause after it (5
// minutes, doubled after each failure in a row up to 6 hours; a success ends it), so an offline
// machine doesn't start a download for every money summary. A fetch still running when the
// cache goes is stopped there (its download aborted; a save under way is let finish), and
// nothing of the cache is touched or signalled after.

#include "app/outsideaddresses.h"
#include "app/privatestore.h"
#include "money/rates.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {

class SettingsStore;

// The stored form of one day ("date": seconds since 1970, "perEuro": code → units per euro).
struct StoredRatesDay {
    QDateTime date;
    std::map<QString, double> perEuro;

    bool operator==(const StoredRatesDay &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("date", &StoredRatesDay::date), json::field("perEuro", &StoredRatesDay::perEuro)};
    }
};

inline constexpr auto kRatesFeedUrlKey = "rates.feedURL";
inline constexpr auto kRatesFeedPath = "/stats/eurofxref/eurofxref-hist-90d.xml";

class Rates final : public QObject, public RateSource
{
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> file;   // none: in memory only
        QUrl feedUrl;                  // empty: defaultFeedUrl()
        bool network = true;           // false: refreshIfStale never fetches (test runs)
        std::chrono::milliseconds deadline{std::chrono::seconds(30)};
        qsizetype maxBody = 4 * 1024 * 1024;
    };

    // Lives on the thread it is made on (fetches run there, on its event loop).
    explicit Rates(Options options, QObject *parent = nullptr);
    ~Rates() override;

    // The app's options: "rates.json" in the data folder, the feed from `outside` or else the
    // settings, no network in a test run.
    [[nodiscard]] static Options appOptions(const SettingsStore *settings,
                                            const OutsideAddresses &outside = outsideAddresses());
    [[nodiscard]] static QUrl defaultFeedUrl();
    // https, or http to a loopback address; anything else is refused.
    [[nodiscard]] static bool feedUrlAllowed(const QUrl &url);

    // The feed read by its literal markers: every `<Cube time="yyyy-MM-dd"` day (midnight in
    // Europe/Berlin) with its `currency="X" rate="n"` pairs; malformed days and rates are
    // skipped; days without a rate dropped; oldest first.
    [[nodiscard]] static QList<RatesDay> parse(const QString &text);
    [[nodiscard]] static std::optional<QDateTime> newestDate(const QList<RatesDay> &days);
    // A currency symbol or abbreviation as an ISO code: "€"/"EUR", "$"/"US$"/"USD", "£"/"GBP",
    // "¥"/"JPY"/"円", "CHF"/"FR.", "E£"/"EGP"/"LE"/"L.E.", else any three letters upper-cased.
    [[nodiscard]] static std::optional<QString> code(const QString &text);

    // Any thread. Starts one background fetch when the newest day is more than 108,000 s
    // before `now` (or there is none, or it is more than 108,000 s after `now`), none is
    // running and no pause after a failed fetch is under way; returns at once.
    void refreshIfStale(const QDateTime &now) override;
    [[nodiscard]] QList<RatesDay> days() const override;
    [[nodiscard]] bool fetching() const { return m_fetching.load(); }
    // The pause after the first failed fetch, and the longest pause.
    static constexpr qint64 kFirstPauseMs = 5 * 60 * 1000;
    static constexpr qint64 kLongestPauseMs = 6 * 60 * 60 * 1000;
    [[nodiscard]] PrivateStore<std::vector<StoredRatesDay>> &store() { return m_store; }

Q_SIGNALS:
    // A fetch ended, whatever its outcome (the flag is already clear).
    void fetchEnded(bool stored);

private:
    class FetchStop;
    QCoro::Task<void> fetch();

    Options m_options;
    PrivateStore<std::vector<StoredRatesDay>> m_store;
    std::atomic_bool m_fetching{false};
    // The `now` of the check that started the running fetch; the end of the pause after failed
    // fetches, and how many failed in a row (milliseconds since 1970).
    std::atomic<qint64> m_startedAt{0};
    std::atomic<qint64> m_pausedUntil{0};
    std::atomic_int m_failures{0};
    QNetworkAccessManager *m_network = nullptr;
    std::optional<QCoro::Task<void>> m_running;
    std::shared_ptr<FetchStop> m_stop; // the running fetch's
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false); // set as the cache goes
    QFuture<bool> m_storing; // the running fetch's read and save
};

} // namespace mivel
