// A paired phone's session with the real link service, its requests answered by PhoneRequests,
// against the reference phone (tests/phone/requests_phone.py over reference_phone.py, on
// libsodium and Python's own JSON): the money page's currencies as codes, a payment sent twice
// booked once and left standing by an unlog, and today's boarding pass with its wallet file read whole.
#include "requests_support.h"

#include "phone/linkservice.h"
#include "phone/pairedphones.h"
#include "platform/memorysecretstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));

QJsonObject run(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), args);
    EXPECT_TRUE(mivel::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

TEST(PhoneRequestsWire, ThePhoneReadsWhatItsRequestsAnswer)
{
    fixture::Stores f;
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    const QByteArray wallet(60 * 1024, '\x07');
    BoardingPass pass;
    pass.id = QStringLiteral("LH400");
    pass.flight = QStringLiteral("LH 400");
    pass.from = QStringLiteral("FRA");
    pass.to = QStringLiteral("JFK");
    pass.departs = f.now.addDays(1);
    pass.format = BoardingPass::Format::Pdf417;
    pass.code = QStringLiteral("M1ROSSI/ANNA          EABC123 FRAJFKLH 0400");
    pass.found = f.now;
    ASSERT_TRUE(f.passes.add(pass, wallet, f.now));

    MemorySecretStore secrets;
    PairedPhones phones(f.dir.filePath(QStringLiteral("phones.json")), secrets);
    LinkService service(LinkService::Parts{f.settings, phones, f.dir.filePath(QStringLiteral("link.log")), QStringLiteral("Desk")});
    PhoneRequests requests(f.stores());
    service.setRequestHandler(requests.handler());
    service.start();
    ASSERT_TRUE(service.listening());
    const QString keyFile = f.dir.filePath(QStringLiteral("key"));
    const std::optional<QString> code = service.beginPairing();
    ASSERT_TRUE(code);
    run({QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(service.port()), QStringLiteral("pair-hangup"),
         QStringLiteral("--key-file"), keyFile, QStringLiteral("--code"), *code});
    ASSERT_TRUE(mivel::test::waitUntil([&] { return phones.isPaired(kPhoneID); }));

    const QJsonObject out = run({QStringLiteral(MIVEL_PHONE_TEST_DIR "/requests_phone.py"), QString::number(service.port()),
                                 QStringLiteral("--key-file"), keyFile});
    ASSERT_FALSE(out.isEmpty());
    const QByteArray money = QJsonDocument(out.value(QLatin1String("moneyAfter")).toObject()).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(fixture::jqHolds(money, QStringLiteral(".money._0 | .currency == \"CHF\" and .spent == 12.5")))
        << "francs are booked as francs, once: " << money.toStdString();
    for (const char *reply : {"paid", "paidAgain", "unlogged"}) {
        const QJsonObject finished = out.value(QLatin1String(reply)).toObject().value(QLatin1String("finished")).toObject();
        EXPECT_FALSE(finished.contains(QLatin1String("error"))) << reply;
    }
    EXPECT_EQ(f.ledger.stored().size(), 1) << "an unlog takes back notes, not payments";
    const QString lines = f.log.join(u'\n');
    EXPECT_TRUE(f.log.contains(QStringLiteral("payment noted from the phone")));
    EXPECT_TRUE(f.log.contains(QStringLiteral("payment from the phone was already there"))) << lines.toStdString();

    const QJsonArray passes = out.value(QLatin1String("passes")).toArray();
    ASSERT_EQ(passes.size(), 1);
    EXPECT_EQ(passes[0].toObject().value(QLatin1String("format")).toString(), QStringLiteral("pdf417"));
    EXPECT_EQ(passes[0].toObject().value(QLatin1String("walletBytes")).toInt(), wallet.size());
    EXPECT_TRUE(out.value(QLatin1String("looseEnds")).isArray());
    service.stop();
}
