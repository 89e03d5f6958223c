// The exchange-rate cache: the feed read by its markers (the fixture checked well-formed by
// xmllint, the days it lists read by xmllint too), the currency-code reader, and refreshing
// against a real HTTP server on loopback: the 30-hour staleness edge, one fetch at a time, failed
// answers leaving the cache alone, the body cap, the https-only rule and no network in test runs.

#include "money/ratescache.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "moneytestsupport.h"
#include "support/logcapture.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QString fixturePath()
{
    return QStringLiteral(MIVEL_SOURCE_DIR "/tests/fixtures/rates/hist-90d.xml");
}

QByteArray fixture()
{
    QFile f(fixturePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString xmllint(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), arguments);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QDateTime berlinMidnight(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay(QTimeZone("Europe/Berlin"));
}

TEST(RatesParse, ReadsTheFeedsDaysOldestFirstAndSkipsBadEntries)
{
    xmllint({QStringLiteral("--noout"), fixturePath()});
    const QString times = xmllint({QStringLiteral("--xpath"), QStringLiteral("//*[local-name()='Cube']/@time"), fixturePath()});
    EXPECT_EQ(times.count(QStringLiteral("time=")), 5) << "the fixture lists five days";

    const QList<RatesDay> days = Rates::parse(QString::fromUtf8(fixture()));
    ASSERT_EQ(days.size(), 3) << "month 13 is skipped; a day without a readable rate is dropped";
    EXPECT_EQ(days[0].date, berlinMidnight(2026, 3, 11));
    EXPECT_EQ(days[1].date, berlinMidnight(2026, 3, 12));
    EXPECT_EQ(days[2].date, berlinMidnight(2026, 3, 13));
    EXPECT_EQ(days[0].perEuro, (QHash<QString, double>{{"USD", 1.0901}, {"GBP", 0.8399}}))
        << "n/a, hex and inf rates are skipped, the rest of the day is kept";
    EXPECT_EQ(days[1].perEuro.value("USD"), 1.0855) << "a code met twice keeps the later rate";
    EXPECT_EQ(days[2].perEuro.size(), 3);
    EXPECT_EQ(Rates::newestDate(days), berlinMidnight(2026, 3, 13));
    EXPECT_EQ(Rates::newestDate({}), std::nullopt);
    EXPECT_TRUE(Rates::parse(QStringLiteral("<html><body>Service unavailable</body></html>")).isEmpty());

    // The daily file's single quotes; a rate of 0 or below is never kept (amounts are divided by it).
    const QList<RatesDay> daily = Rates::parse(QStringLiteral(
        "<Cube><Cube time='2026-03-18'><Cube currency='USD' rate='1.0912'/><Cube currency='XXX' rate='0'/>"
        "<Cube currency='YYY' rate='-1'/></Cube></Cube>"));
    ASSERT_EQ(daily.size(), 1);
    EXPECT_EQ(daily[0].perEuro, (QHash<QString, double>{{"USD", 1.0912}}));
}

TEST(RatesCode, ReadsSymbolsAndAbbreviations)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {" eur ", "EUR"}, {"\teur\t", "EUR"}, {"fr.", "CHF"}, {"l.e.", "EGP"}, {"us$", "USD"}, {"円", "JPY"},
        {"£", "GBP"},     {"E£", "EGP"},      {"rmb", "RMB"}, {"żłó", "ŻŁÓ"},   {"kr", std::nullopt},
        {"A$", std::nullopt}, {"euro", std::nullopt}, {"123", std::nullopt}, {"", std::nullopt}, {"eur\n", std::nullopt},
    };
    for (const auto &[text, code] : cases)
        EXPECT_EQ(Rates::code(QString::fromUtf8(text)), code) << text;
}

TEST(RatesCode, EveryIsoCodePassesUnchanged)
{
    QFile f(QStringLiteral("/usr/share/iso-codes/json/iso_4217.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "iso-codes is installed";
    const QJsonArray codes = QJsonDocument::fromJson(f.readAll()).object().value("4217").toArray();
    ASSERT_GT(codes.size(), 100);
    for (const QJsonValue &v : codes) {
        const QString code = v.toObject().value("alpha_3").toString();
        EXPECT_EQ(Rates::code(code), code) << code.toStdString();
        EXPECT_EQ(Rates::code(code.toLower()), code) << code.toStdString();
    }
}

TEST(RatesFeed, OnlyHttpsOrLoopback)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://www.ecb.europa.eu/stats/eurofxref/eurofxref-hist-90d.xml", true},
        {"http://127.0.0.1:8080/x.xml", true},
        {"http://localhost/x.xml", true},
        {"http://[::1]/x.xml", true},
        {"http://example.org/x.xml", false},
        {"ftp://127.0.0.1/x.xml", false},
        {"file:///etc/passwd", false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(Rates::feedUrlAllowed(QUrl(QString::fromLatin1(url))), allowed) << url;
    EXPECT_EQ(Rates::defaultFeedUrl().path(), QStringLiteral("/stats/eurofxref/eurofxref-hist-90d.xml"));
}

TEST(RatesFeed, TheEnvironmentsFeedWinsOverTheSetting)
{
    const TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("rates-test"));
    QProcessEnvironment environment;
    EXPECT_TRUE(Rates::appOptions(&settings, outsideAddressesFrom(environment)).feedUrl.isEmpty()); // the bank's own
    settings.setValue(QLatin1String(kRatesFeedUrlKey), QStringLiteral("http://127.0.0.1:1/set.xml"));
    EXPECT_EQ(Rates::appOptions(&settings, outsideAddressesFrom(environment)).feedUrl,
              QUrl(QStringLiteral("http://127.0.0.1:1/set.xml")));
    environment.insert(QStringLiteral("MIVEL_RATES_FEED_URL"), QStringLiteral(" http://127.0.0.1:2/stand-in.xml "));
    EXPECT_EQ(Rates::appOptions(&settings, outsideAddressesFrom(environment)).feedUrl,
              QUrl(QStringLiteral("http://127.0.0.1:2/stand-in.xml")));
    EXPECT_EQ(Rates::appOptions(nullptr, outsideAddressesFrom(environment)).feedUrl,
              QUrl(QStringLiteral("http://127.0.0.1:2/stand-in.xml")));
}

// A feed on loopback whose answer the test sets.
struct Feed {
    QHttpServer server;
    quint16 port = 0;
    int hits = 0;
    QByteArray body = fixture();
    QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;

    Feed()
    {
        server.route(QString::fromLatin1(kRatesFeedPath), [this](const QHttpServerRequest &) {
            ++hits;
            return QHttpServerResponse(QByteArrayLiteral("text/xml"), body, status);
        });
        port = quint16(server.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1String(kRatesFeedPath)); }
};

struct RatesDesk {
    TempFolder dir;
    Feed feed;
    std::unique_ptr<Rates> rates;
    explicit RatesDesk(qsizetype maxBody = 4 * 1024 * 1024)
    {
        Rates::Options o;
        o.file = dir.file("rates.json");
        o.feedUrl = feed.url();
        o.network = true;
        o.maxBody = maxBody;
        rates = std::make_unique<Rates>(o);
    }
    bool waitForFetch()
    {
        QSignalSpy ended(rates.get(), &Rates::fetchEnded);
        return ended.wait(10000) && !ended.isEmpty() && ended.first().first().toBool();
    }
};

TEST(RatesRefresh, EmptyCacheFetchesOnceAndStoresTheDays)
{
    RatesDesk d;
    const QDateTime now = berlinMidnight(2026, 3, 13).addSecs(3600);
    d.rates->refreshIfStale(now);
    EXPECT_TRUE(d.rates->fetching());
    d.rates->refreshIfStale(now);
    // Refreshes from other threads while the fetch runs start nothing either.
    QtConcurrent::blockingMap(QList<int>(8), [&](int) { d.rates->refreshIfStale(now); });
    EXPECT_TRUE(d.waitForFetch());
    EXPECT_FALSE(d.rates->fetching());
    EXPECT_EQ(d.feed.hits, 1);
    EXPECT_EQ(d.rates->days().size(), 3);
    ASSERT_TRUE(QFile::exists(d.dir.file("rates.json")));
    EXPECT_EQ(QFile(d.dir.file("rates.json")).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{})
        << "the cache file is private";
    const QString check = python(QStringLiteral("import json,sys\nd=json.loads(sys.stdin.buffer.read())\n"
                                                "print(len(d), sorted(d[0].keys()), d[0]['perEuro']['USD'])"),
                                 [&] {
                                     QFile f(d.dir.file("rates.json"));
                                     f.open(QIODevice::ReadOnly);
                                     return f.readAll();
                                 }());
    EXPECT_EQ(check, QStringLiteral("3 ['date', 'perEuro'] 1.0901"));

    // A cache that is read again by a new store starts from the file.
    Rates::Options o;
    o.file = d.dir.file("rates.json");
    o.network = false;
    Rates again(o);
    EXPECT_EQ(again.days().size(), 3);
}

TEST(RatesRefresh, StaleOnlyAfterThirtyHours)
{
    RatesDesk d;
    d.rates->refreshIfStale(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(d.waitForFetch());
    const QDateTime newest = berlinMidnight(2026, 3, 13);
    d.rates->refreshIfStale(newest.addSecs(108000));
    EXPECT_FALSE(d.rates->fetching()) << "exactly 30 hours is fresh";
    d.rates->refreshIfStale(newest.addSecs(-5));
    EXPECT_FALSE(d.rates->fetching()) << "a newest day after now is fresh";
    d.rates->refreshIfStale(newest.addSecs(-108001));
    EXPECT_TRUE(d.rates->fetching()) << "a newest day more than 30 hours ahead would freeze the cache: stale";
    EXPECT_TRUE(d.waitForFetch());
    d.rates->refreshIfStale(newest.addSecs(108001));
    EXPECT_TRUE(d.rates->fetching()) << "one second more is stale";
    EXPECT_TRUE(d.waitForFetch());
    EXPECT_EQ(d.feed.hits, 3);
}

TEST(RatesRefresh, AFeedThatNeverAnswersTimesOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TempFolder dir;
    Rates::Options o;
    o.file = dir.file("rates.json");
    o.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) + QLatin1String(kRatesFeedPath));
    o.deadline = std::chrono::milliseconds(500);
    Rates rates(o);
    QSignalSpy ended(&rates, &Rates::fetchEnded);
    rates.refreshIfStale(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(rates.fetching()) << "a hung fetch does not keep the flag set";
}

// The cache going (at exit) while its fetch waits on a feed that accepts and never answers: the
// download is ended there, before the cache's own network manager goes with it (dropped with the
// manager, it would leave the fetch waiting for good), and the fetch, resumed inside the
// cache's destructor, leaves the cache alone: nothing logged, nothing signalled.
TEST(RatesRefresh, GoingStopsTheFetchThatWaits)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TempFolder dir;
    Rates::Options o;
    o.file = dir.file("rates.json");
    o.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) + QLatin1String(kRatesFeedPath));
    o.deadline = std::chrono::minutes(1); // no time limit ends the wait while the test runs
    auto rates = std::make_unique<Rates>(o);
    rates->refreshIfStale(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
    auto *network = rates->findChild<QNetworkAccessManager *>();
    ASSERT_TRUE(network);
    int ended = 0;
    QObject::connect(network, &QNetworkAccessManager::finished, [&ended] { ++ended; });
    int signalled = 0;
    QObject::connect(rates.get(), &Rates::fetchEnded, [&signalled] { ++signalled; });
    ASSERT_TRUE(lcApp().isInfoEnabled()) << "the app's log lines are read";
    test::LogCapture log;

    rates.reset();
    EXPECT_EQ(ended, 1) << "the download was ended, not dropped with the network manager";
    EXPECT_EQ(signalled, 0);
    EXPECT_FALSE(test::LogCapture::lines().join(u'\n').contains(QStringLiteral("Exchange rates")))
        << "a failed download was logged by a cache that was going";
}

TEST(RatesRefresh, FailedAnswersLeaveTheCacheAndAPauseBeforeTheNextTry)
{
    using S = QHttpServerResponse::StatusCode;
    struct Case {
        const char *what;
        S status;
        QByteArray body;
    } cases[] = {
        {"500", S::InternalServerError, fixture()},
        {"304", S::NotModified, QByteArray()},
        {"an HTML page", S::Ok, "<html><body>Down for maintenance</body></html>"},
        {"not UTF-8", S::Ok, QByteArray("<Cube time=\"2026-03-20\"><Cube currency=\"USD\" rate=\"1.1\"/>\xff\xfe")},
    };
    for (const Case &c : cases) {
        RatesDesk d;
        d.rates->refreshIfStale(QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(d.waitForFetch());
        const std::vector<StoredRatesDay> before = d.rates->store().value();
        d.feed.status = c.status;
        d.feed.body = c.body;
        const QDateTime stale = berlinMidnight(2026, 3, 20);
        d.rates->refreshIfStale(stale);
        EXPECT_FALSE(d.waitForFetch()) << c.what;
        EXPECT_FALSE(d.rates->fetching()) << c.what;
        EXPECT_EQ(d.rates->store().value(), before) << c.what;
        // Offline or failing, not every summary starts a download: a pause follows each failure,
        // doubled after each one in a row.
        d.rates->refreshIfStale(stale);
        d.rates->refreshIfStale(stale.addSecs(299));
        EXPECT_FALSE(d.rates->fetching()) << c.what << ": no new try within five minutes of a failure";
        d.rates->refreshIfStale(stale.addSecs(300));
        EXPECT_TRUE(d.rates->fetching()) << c.what;
        EXPECT_FALSE(d.waitForFetch()) << c.what;
        EXPECT_EQ(d.feed.hits, 3) << c.what;
        const QDateTime second = stale.addSecs(300);
        d.rates->refreshIfStale(second.addSecs(599));
        EXPECT_FALSE(d.rates->fetching()) << c.what << ": ten minutes after the second failure";
        // A clock set back further than any pause ends it.
        d.rates->refreshIfStale(second.addSecs(-7 * 3600));
        EXPECT_TRUE(d.rates->fetching()) << c.what;
        EXPECT_FALSE(d.waitForFetch()) << c.what;
        // A good answer ends the pauses: the next failure waits five minutes again.
        d.feed.status = S::Ok;
        d.feed.body = fixture();
        const QDateTime later = second.addSecs(4 * 3600);
        d.rates->refreshIfStale(later);
        ASSERT_TRUE(d.waitForFetch()) << c.what;
        d.feed.status = c.status;
        d.feed.body = c.body;
        const QDateTime stillLater = later.addDays(3);
        d.rates->refreshIfStale(stillLater);
        EXPECT_FALSE(d.waitForFetch()) << c.what;
        d.rates->refreshIfStale(stillLater.addSecs(300));
        EXPECT_TRUE(d.rates->fetching()) << c.what;
        d.waitForFetch();
        EXPECT_EQ(d.feed.hits, 7) << c.what;
        EXPECT_EQ(d.rates->store().value().size(), before.size()) << c.what;
    }
}

TEST(RatesRefresh, BodyOverTheCapIsRefused)
{
    RatesDesk d(1024);
    d.feed.body = fixture() + QByteArray(4096, ' ');
    d.rates->refreshIfStale(QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(d.waitForFetch());
    EXPECT_TRUE(d.rates->days().isEmpty());
}

TEST(RatesRefresh, NoNetworkNeverFetchesAndPlainHttpElsewhereIsRefused)
{
    TempFolder dir;
    Feed feed;
    Rates::Options o;
    o.file = dir.file("rates.json");
    o.feedUrl = feed.url();
    o.network = false;
    Rates offline(o);
    offline.refreshIfStale(QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(offline.fetching());

    o.network = true;
    o.feedUrl = QUrl(QStringLiteral("http://example.invalid") + QLatin1String(kRatesFeedPath));
    Rates refused(o);
    QSignalSpy ended(&refused, &Rates::fetchEnded);
    refused.refreshIfStale(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(refused.fetching());
    QCoreApplication::processEvents();
    EXPECT_EQ(feed.hits, 0);
}

} // namespace
