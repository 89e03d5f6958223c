// Subscriptions at size: one finder pass over a year of ledger records (12,000 card and
// statement lines, 24 of them recurring services among everyday shops) into a store on disk,
// run on a worker thread as the app runs it; the same year's 2,000 mail readings turned into
// findings and applied; and the exchange-rate feed's 90 days of 30 currencies read.
#include "money/ratescache.h"
#include "money/subscriptionfinder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2026, 3, 18), QTime(12, 0));

QList<Expense> yearOfLedger()
{
    static const char *const services[] = {"NETFLIX.COM", "SPOTIFY AB", "DISNEY PLUS", "ICLOUD APPLE.COM/BILL", "DROPBOX",
                                           "AUDIBLE", "YOUTUBE PREMIUM", "NYTIMES", "DUOLINGO", "NORDVPN",
                                           "PALESTRA OLIMPIA", "ADOBE", "MICROSOFT 365", "CHATGPT OPENAI", "PATREON",
                                           "STRAVA", "HEADSPACE", "PARAMOUNT PLUS", "DAZN", "CRUNCHYROLL",
                                           "NOTION LABS", "GITHUB", "KINDLE UNLIMITED", "SKY ITALIA"};
    static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA",
                                        "BOOKS", "GARAGE", "HOTEL", "DELI", "SUSHI", "PIZZA", "FLORIST", "KIOSK"};
    QRandomGenerator random(42);
    QList<Expense> list;
    for (int s = 0; s < 24; ++s)
        for (int month = 0; month < 12; ++month) {
            Expense e;
            e.date = g_now.addMonths(-month).addDays(-s);
            e.merchant = QLatin1String(services[s]);
            e.amount = -(4.99 + s);
            e.currency = QStringLiteral("€");
            e.category = ExpenseCategory::Subscriptions;
            e.source = s % 3 ? QStringLiteral("statement.csv") : QStringLiteral("Apple Pay · Visa");
            list << e;
        }
    while (list.size() < 12000) {
        Expense e;
        e.date = g_now.addSecs(-qint64(random.bounded(365 * 86400)));
        const quint32 m = random.bounded(1600u);
        e.merchant = QStringLiteral("POS %1 %2 %3").arg(QLatin1String(words[m % 16]), QLatin1String(words[(m / 16) % 16])).arg(m);
        e.amount = -double(random.bounded(1, 20000)) / 100.0;
        e.currency = QStringLiteral("€");
        e.category = allCategories()[size_t(random.bounded(6))];
        list << e;
    }
    return list;
}

std::vector<std::pair<MailSense::Reading, QDateTime>> yearOfMail()
{
    static const char *const senders[] = {"Netflix <info@mailer.netflix.com>", "Spotify <no-reply@spotify.com>",
                                          "Apple <no_reply@email.apple.com>", "Palestra Olimpia <info@olimpia.it>"};
    QRandomGenerator random(7);
    std::vector<std::pair<MailSense::Reading, QDateTime>> mails;
    for (int i = 0; i < 2000; ++i) {
        MailSense::Reading r;
        const quint32 k = random.bounded(10u);
        r.kind = k < 3 ? QStringLiteral("subscription") : k < 6 ? QStringLiteral("receipt") : QStringLiteral("order");
        r.summary = QStringLiteral("Your plan renews");
        r.period = k % 2 ? QStringLiteral("monthly") : QStringLiteral("yearly");
        r.amount = 9.99;
        r.currency = QStringLiteral("EUR");
        r.from = QString::fromLatin1(senders[i % 4]);
        mails.emplace_back(r, g_now.addSecs(-qint64(random.bounded(365 * 86400))));
    }
    return mails;
}

void BM_FinderPassOverAYear(benchmark::State &state)
{
    const QList<Expense> ledger = yearOfLedger();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Subscriptions subs(dir.filePath("subscriptions.json"));
        SubscriptionFinder finder({&subs, [&ledger] { return ledger; }, [](const QString &) {}, {}});
        state.ResumeTiming();
        QFuture<FinderResult> pass = QtConcurrent::run([&finder] { return finder.runNow(g_now); });
        const FinderResult result = pass.result();
        benchmark::DoNotOptimize(result.added.size());
        state.counters["added"] = double(result.added.size());
    }
}
BENCHMARK(BM_FinderPassOverAYear)->Unit(benchmark::kMillisecond);

void BM_MailReadingsOfAYear(benchmark::State &state)
{
    const auto mails = yearOfMail();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Subscriptions subs(dir.filePath("subscriptions.json"));
        SubscriptionFinder finder({&subs, {}, [](const QString &) {}, {}});
        state.ResumeTiming();
        int applied = 0;
        for (const auto &[reading, date] : mails) {
            std::vector<SubscriptionFinding> f =
                SubscriptionFinder::fromMail(reading, *reading.from, date, g_now, QTimeZone::systemTimeZone(), QLocale());
            if (!f.empty()) {
                finder.apply(std::move(f));
                ++applied;
            }
        }
        state.counters["readings"] = double(applied);
    }
}
BENCHMARK(BM_MailReadingsOfAYear)->Unit(benchmark::kMillisecond);

void BM_RatesFeedParse(benchmark::State &state)
{
    static const char *const codes[] = {"USD", "JPY", "BGN", "CZK", "DKK", "GBP", "HUF", "PLN", "RON", "SEK",
                                        "CHF", "ISK", "NOK", "TRY", "AUD", "BRL", "CAD", "CNY", "HKD", "IDR",
                                        "ILS", "INR", "KRW", "MXN", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR"};
    QString feed = QStringLiteral("<?xml version=\"1.0\"?><gesmes:Envelope><Cube>");
    for (int day = 0; day < 64; ++day) {
        feed += QStringLiteral("<Cube time=\"%1\">").arg(QDate(2026, 3, 18).addDays(-day).toString(Qt::ISODate));
        for (int c = 0; c < 30; ++c)
            feed += QStringLiteral("<Cube currency=\"%1\" rate=\"%2\"/>").arg(QLatin1String(codes[c])).arg(1.0 + c * 0.731 + day * 0.001);
        feed += QStringLiteral("</Cube>");
    }
    feed += QStringLiteral("</Cube></gesmes:Envelope>");
    for (auto _ : state)
        benchmark::DoNotOptimize(Rates::parse(feed).size());
}
BENCHMARK(BM_RatesFeedParse)->Unit(benchmark::kMillisecond);

} // namespace
