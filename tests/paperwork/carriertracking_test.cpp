// The carriers' tracking endpoints: requests, the four readers, dates, and the HTTPS transport
// against a loopback server with its own certificate (good, failing, slow and hostile answers).

#include "app/outsideaddresses.h"
#include "app/settingsstore.h"
#include "paperwork/carriertracking.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslKey>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::LiveTracking;
using Status = Order::Status;
using Script = test::LoopbackServer::Script;

namespace {

QJsonValue parse(const char *json)
{
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json));
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

struct ReaderCase {
    const char *carrier;
    const char *answer;
    std::optional<Status> status;
    const char *event; // nullptr: none
    bool some = true;  // false: no update at all
};

} // namespace

TEST(CarrierReaders, EachCarriersAnswer)
{
    const ReaderCase cases[] = {
        {"colissimo", R"({"shipment":{"event":[{"code":"DI1","label":"Delivered","date":"2026-03-02T10:00:00+01:00"},{"code":"ET1","label":"In transit","date":"2026-03-01T10:00:00+01:00"}]}})", Status::Delivered, "Delivered"},
        {"colissimo", R"({"shipment":{"event":[{"code":"md2","label":"Out","date":"2026-03-02T10:00:00Z"}]}})", Status::OutForDelivery, "Out"},
        {"colissimo", R"({"shipment":{"event":[{"code":"ET4","label":"x"}]}})", Status::OutForDelivery, "x"},
        {"colissimo", R"({"shipment":{"event":[{"code":"ET1","label":"Moving"}]}})", Status::InTransit, "Moving"},
        {"colissimo", R"({"shipment":{"event":[{"code":"PC1","label":"Taken"}]}})", Status::Shipped, "Taken"},
        {"colissimo", R"({"shipment":{"event":[{"code":"DR1","label":"Taken"}]}})", Status::Shipped, "Taken"},
        {"colissimo", R"({"shipment":{"event":[{"code":"RE1","label":"Back"}]}})", Status::Returned, "Back"},
        {"colissimo", R"({"shipment":{"event":[{"label":"Note"}]}})", std::nullopt, "Note"},
        {"colissimo", R"({"shipment":{"isFinal":true,"deliveryDate":"2026-03-02"}})", Status::Delivered, nullptr},
        {"colissimo", R"({"shipment":{}})", std::nullopt, nullptr, false},
        {"colissimo", R"({"shipment":[]})", std::nullopt, nullptr, false},
        {"inpost", R"({"status":"ready_to_pickup","tracking_details":[{"datetime":"2026-03-02T10:00:00Z"}]})", Status::OutForDelivery, "Ready to collect at the locker"},
        {"inpost", R"({"status":"canceled"})", Status::Returned, "Canceled"},
        {"inpost", R"({"status":"sorting_at_HUB"})", Status::InTransit, "Sorting At Hub"},
        {"inpost", R"({"status":"collected_from_locker"})", Status::Delivered, "Collected From Locker"},
        {"inpost", R"({"status":7})", std::nullopt, nullptr, false},
        {"postnl", R"({"colli":{"3SABC":{"isDelivered":true,"statusPhase":{"message":"Delivered"}}}})", Status::Delivered, "Delivered"},
        {"postnl", R"({"colli":{"3SABC":{"statusPhase":{"message":"Sorted"}}}})", Status::Shipped, "Sorted"},
        {"postnl", R"({"colli":{"3SABC":{}}})", std::nullopt, nullptr},
        {"postnl", R"({"colli":{}})", std::nullopt, nullptr, false},
        {"poste", R"({"x":[{"stato":"In consegna presso il centro","data":"2026-03-01 10:00:00"},{"stato":"Consegnato al destinatario","data":"2026-03-02 10:00:00"}]})", std::nullopt, "Consegnato al destinatario"},
        {"poste", R"([{"codice":"ABCDEFGHIJ"}])", std::nullopt, nullptr, false},
        {"poste", R"([{"a":"First text","t":1700000000},{"b":"Second text","t":1700000000}])", std::nullopt, "First text"},
    };
    for (const ReaderCase &c : cases) {
        const std::optional<Update> u = readAnswer(QString::fromLatin1(c.carrier), QByteArray(c.answer));
        ASSERT_EQ(u.has_value(), c.some) << c.carrier << " " << c.answer;
        if (!u)
            continue;
        EXPECT_EQ(u->status, c.status) << c.answer;
        EXPECT_EQ(u->event, c.event ? std::optional(QString::fromUtf8(c.event)) : std::nullopt) << c.answer;
    }
    EXPECT_FALSE(readAnswer(QStringLiteral("inpost"), "<html>hi</html>"));
}

TEST(CarrierReaders, ColissimoArrivalFallsBackToTheDeliveryChoice)
{
    const std::optional<Update> u = readColissimo(parse(R"({"shipment":{"event":[{"code":"ET1","label":"x"}],"contextData":{"deliveryChoice":"2026-03-05"}}})"));
    ASSERT_TRUE(u && u->eta);
    EXPECT_EQ(*u->eta, QDateTime(QDate(2026, 3, 5), QTime(0, 0), QTimeZone::utc()));
}

TEST(CarrierDates, NumbersAndTextsAgainstPython)
{
    EXPECT_EQ(dateFrom(QJsonValue(1'700'000'000.0)), QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()));
    EXPECT_EQ(dateFrom(QJsonValue(1'700'000'000'000.0)), QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()));
    EXPECT_FALSE(dateFrom(QJsonValue(999'999'999.0)));
    EXPECT_FALSE(dateFrom(QJsonValue(true)));
    EXPECT_FALSE(dateFrom(QJsonValue(QStringLiteral("March 2026 12"))));
    EXPECT_FALSE(dateFrom(QJsonValue(QStringLiteral("2026-03-05T10:00:00garbage"))));
    // The texts as Python's datetime reads them (the local forms in this process's zone).
    const char *texts[] = {"2026-03-05T10:20:30.250+02:00", "2026-03-05T10:20:30Z", "2026-03-05",
                           "2026-03-05T10:20:30", "2026-03-05 10:20:30", "05/03/2026 10:20", "05/03/2026"};
    const char *program =
        "import sys,datetime as d\n"
        "for t in sys.argv[1:]:\n"
        "  if len(t)==10 and t[4]=='-': print(int(d.datetime.strptime(t,'%Y-%m-%d').replace(tzinfo=d.timezone.utc).timestamp()*1000)); continue\n"
        "  for f in ('%Y-%m-%dT%H:%M:%S.%f%z','%Y-%m-%dT%H:%M:%S%z','%Y-%m-%dT%H:%M:%S','%Y-%m-%d %H:%M:%S','%d/%m/%Y %H:%M','%d/%m/%Y'):\n"
        "    try: print(int(d.datetime.strptime(t.replace('Z','+0000'),f).timestamp()*1000)); break\n"
        "    except ValueError: pass\n";
    QStringList args{QStringLiteral("-c"), QString::fromLatin1(program)};
    for (const char *t : texts)
        args << QString::fromLatin1(t);
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    ASSERT_TRUE(python.waitForFinished(20000));
    const QStringList expected = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), qsizetype(std::size(texts)));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const std::optional<QDateTime> d = dateFrom(QJsonValue(QString::fromLatin1(texts[i])));
        ASSERT_TRUE(d) << texts[i];
        EXPECT_EQ(d->toMSecsSinceEpoch(), expected[i].toLongLong()) << texts[i];
    }
}

TEST(CarrierRequests, CodesPostcodesAndUnsetHosts)
{
    Endpoints hosts{QStringLiteral("poste.test"), QStringLiteral("laposte.test"), QStringLiteral("inpost.test"),
                    QStringLiteral("postnl.test")};
    const std::optional<HttpRequest> get = request(QStringLiteral("colissimo"), QStringLiteral("  6a 123\n"), std::nullopt, hosts);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->url.toString(QUrl::FullyEncoded), QStringLiteral("https://laposte.test/ssu/sun/back/suivi-unifie/6A%20123?lang=en"));
    const std::optional<HttpRequest> post = request(QStringLiteral("sda"), QStringLiteral(" ab 1 "), std::nullopt, hosts);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->verb, QByteArray("POST"));
    EXPECT_EQ(QJsonDocument::fromJson(post->body).object().value(QStringLiteral("codiceSpedizione")).toString(), QStringLiteral("AB 1"));
    EXPECT_FALSE(request(QStringLiteral("inpost"), QStringLiteral("   "), std::nullopt, hosts));
    EXPECT_FALSE(request(QStringLiteral("ups"), QStringLiteral("1Z"), std::nullopt, hosts));
    EXPECT_FALSE(request(QStringLiteral("inpost"), QStringLiteral("1"), std::nullopt, Endpoints{}));
    EXPECT_FALSE(request(QStringLiteral("inpost"), QStringLiteral("1"), std::nullopt,
                         Endpoints{{}, {}, QStringLiteral("evil.test/x?"), {}}));

    EXPECT_EQ(postcodeIn(QStringLiteral("Keizersgracht 1, 1015 cj Amsterdam")), QStringLiteral("1015CJ"));
    EXPECT_EQ(postcodeIn(QStringLiteral("1015CJ")), QStringLiteral("1015CJ"));
    EXPECT_FALSE(postcodeIn(QStringLiteral("Via Roma 1, 00100 Roma")));
    const std::optional<HttpRequest> nl = request(QStringLiteral("postnl"), QStringLiteral("3sabc"), QStringLiteral("1015CJ"), hosts);
    ASSERT_TRUE(nl);
    EXPECT_TRUE(nl->url.toString().endsWith(QStringLiteral("/3SABC-NL-1015CJ?language=en")));
    EXPECT_FALSE(supports(QStringLiteral("postnl"), std::nullopt));
    EXPECT_FALSE(supports(QStringLiteral("PostNL"), QStringLiteral("1015CJ")));
    EXPECT_TRUE(supports(QStringLiteral("sda"), std::nullopt));
}

namespace {

// A certificate for 127.0.0.1 made with openssl for this test.
struct Certificate {
    QSslCertificate cert;
    QSslKey key;
};

Certificate makeCertificate(const test::TempFolder &folder)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), folder.file(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   folder.file(QStringLiteral("cert.pem")), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    openssl.waitForFinished(30000);
    QFile c(folder.file(QStringLiteral("cert.pem"))), k(folder.file(QStringLiteral("key.pem")));
    c.open(QIODevice::ReadOnly);
    k.open(QIODevice::ReadOnly);
    return {QSslCertificate(c.readAll()), QSslKey(k.readAll(), QSsl::Ec)};
}

QSslConfiguration serverTls(const Certificate &c)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(c.cert);
    tls.setPrivateKey(c.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

class CarrierTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cert = makeCertificate(folder);
        ASSERT_FALSE(cert.cert.isNull());
        server = std::make_unique<test::LoopbackServer>(serverTls(cert));
        hosts.inpost = QStringLiteral("127.0.0.1:%1").arg(server->port());
        hosts.poste = hosts.inpost;
    }
    std::optional<Update> ask(CarrierTransport &transport, const char *carrier = "inpost", const char *number = " ab 12 ")
    {
        return test::await(fetch(transport, QString::fromLatin1(carrier), QString::fromLatin1(number), std::nullopt, hosts));
    }

    test::TempFolder folder;
    Certificate cert;
    std::unique_ptr<test::LoopbackServer> server;
    Endpoints hosts;
};

NetworkCarrierTransport::Limits quick()
{
    return {std::chrono::milliseconds(600), std::chrono::milliseconds(3000), 64 * 1024};
}

} // namespace

TEST_F(CarrierTransportTest, AGoodAnswerOverTlsWithTheCodeTrimmedAndUpperCased)
{
    server->setHandler([](const test::LoopbackServer::Request &) {
        return Script::complete(200, R"({"status":"delivered","tracking_details":[{"datetime":"2026-03-02T10:00:00Z"}]})");
    });
    NetworkCarrierTransport transport(quick(), {cert.cert});
    const std::optional<Update> u = ask(transport);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->status, Status::Delivered);
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests()[0].target, QByteArray("/v1/tracking/AB%2012"));
    EXPECT_EQ(server->requests()[0].header("accept"), QByteArray("application/json, text/plain, */*"));
    EXPECT_FALSE(server->requests()[0].hasHeader("cookie"));

    const std::optional<Update> poste = ask(transport, "poste");
    EXPECT_FALSE(poste) << "an InPost answer holds no Poste events with text";
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->requests()[1].json().value(QStringLiteral("codiceSpedizione")).toString(), QStringLiteral("AB 12"));
}

TEST_F(CarrierTransportTest, FailingSlowAndHostileAnswersGiveNoUpdate)
{
    NetworkCarrierTransport transport(quick(), {cert.cert});
    server->setHandler([](const test::LoopbackServer::Request &) { return Script::complete(404, R"({"status":"delivered"})"); });
    EXPECT_FALSE(ask(transport));
    server->setHandler([](const test::LoopbackServer::Request &) {
        return Script::complete(200, "<html><body>Blocked</body></html>", "text/html");
    });
    EXPECT_FALSE(ask(transport));
    // Headers, then nothing more: the transfer time-out gives up.
    server->setHandler([](const test::LoopbackServer::Request &) {
        return Script::raw().write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{").stayOpen();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(ask(transport));
    EXPECT_LT(clock.elapsed(), 5000);
    // An answer bigger than the cap.
    server->setHandler([](const test::LoopbackServer::Request &) {
        return Script::complete(200, "{\"status\":\"delivered\",\"x\":\"" + QByteArray(200 * 1024, 'a') + "\"}");
    });
    EXPECT_FALSE(ask(transport));
    // A redirect is not followed.
    server->setHandler([](const test::LoopbackServer::Request &) {
        return Script::complete(302, "", "text/plain", {{"Location", "https://127.0.0.2/"}});
    });
    EXPECT_FALSE(ask(transport));
}

TEST_F(CarrierTransportTest, AServerWhoseCertificateIsntTrustedIsNeverRead)
{
    server->setHandler([](const test::LoopbackServer::Request &) { return Script::complete(200, R"({"status":"delivered"})"); });
    NetworkCarrierTransport transport(quick());
    EXPECT_FALSE(ask(transport));
    EXPECT_TRUE(server->requests().isEmpty());
}

// A carrier's host comes from the environment's address for it when there is one (how an
// end-to-end run gives a loopback carrier), else from its setting; with neither it isn't asked.
TEST(CarrierEndpoints, EnvironmentThenSettingThenNone)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MIVEL_TRACKING_INPOST_HOST"), QStringLiteral(" 127.0.0.1:8443 "));
    environment.insert(QStringLiteral("MIVEL_TRACKING_POSTE_HOST"), QStringLiteral("127.0.0.1:9443"));
    const OutsideAddresses outside = outsideAddressesFrom(environment);
    settings.setValue(QLatin1String(kPosteHostKey), QStringLiteral("poste.example"));
    settings.setValue(QLatin1String(kPostNLHostKey), QStringLiteral(" postnl.example "));
    settings.setValue(QLatin1String(kColissimoHostKey), QStringLiteral("   "));
    const Endpoints e = Endpoints::fromSettings(settings, outside);
    EXPECT_EQ(e.poste, QStringLiteral("127.0.0.1:9443"));
    EXPECT_EQ(e.postnl, QStringLiteral("postnl.example"));
    EXPECT_EQ(e.inpost, QStringLiteral("127.0.0.1:8443"));
    EXPECT_TRUE(e.colissimo.isEmpty());
    const std::optional<HttpRequest> asked = request(QStringLiteral("inpost"), QStringLiteral("620000000000000000000001"),
                                                     std::nullopt, e);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->url.toString(), QStringLiteral("https://127.0.0.1:8443/v1/tracking/620000000000000000000001"));
}
