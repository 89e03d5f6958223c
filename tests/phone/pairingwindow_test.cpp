// The pairing window's model: the code as "ABCD EFGH" counting down from "Works once, for 9:59"
// to "This code has expired", no code while the link is off, a QR code that zbarimg (another decoder) reads back as the pairing link, the ends of an offer
// (paired through the reference phone, five wrong codes, run out) and the offer withdrawn however
// the window closes.
#include "phone/pairingwindowmodel.h"

#include "phone/linkservice.h"

#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

using State = PairingWindowModel::State;

class PairingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        phones = std::make_unique<PairedPhones>(dir.filePath(QStringLiteral("phones.json")), secrets);
        LinkService::Parts parts{*settings, *phones, std::nullopt, QStringLiteral("Ana's Studio & Co")};
        parts.now = [this] { return now; };
        service = std::make_unique<LinkService>(parts);
        model = std::make_unique<PairingWindowModel>(*service, [this] { return now; });
    }

    QJsonObject phone(const QString &scenario, const QString &code, const QString &name = QStringLiteral("Test phone"))
    {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(service->port()), scenario,
                       QStringLiteral("--code"), code, QStringLiteral("--name"), name, QStringLiteral("--key-file"),
                       dir.filePath(QStringLiteral("key"))});
        EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QDateTime now = QDateTime::currentDateTimeUtc();
    QTemporaryDir dir;
    MemorySecretStore secrets;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<PairedPhones> phones;
    std::unique_ptr<LinkService> service;
    std::unique_ptr<PairingWindowModel> model;
};

} // namespace

TEST_F(PairingWindowTest, TheCodeShowsSpacedAndCountsDownUntilItRunsOut)
{
    model->open();
    EXPECT_TRUE(service->listening()) << "opening the window starts the link";
    ASSERT_EQ(model->state(), State::Showing);
    const QString code = *service->offer().code();
    EXPECT_EQ(model->codeText(), code.left(4) + QLatin1Char(' ') + code.mid(4));
    EXPECT_EQ(model->validityText(), QStringLiteral("Works once, for 9:59"));
    now = now.addSecs(61);
    EXPECT_EQ(model->validityText(), QStringLiteral("Works once, for 8:58"));
    now = now.addSecs(600 - 61 - 2);
    EXPECT_EQ(model->validityText(), QStringLiteral("Works once, for 0:01"));
    // Under a second left, and after: the code stays up, saying it has run out, with no
    // "New code" (showing the window again makes one).
    for (const int past : {1, 2, 60}) {
        now = now.addSecs(past);
        EXPECT_EQ(model->state(), State::Showing);
        EXPECT_EQ(model->codeText(), code.left(4) + QLatin1Char(' ') + code.mid(4));
        EXPECT_EQ(model->validityText(), QStringLiteral("This code has expired"));
        EXPECT_TRUE(model->problem().isEmpty());
        EXPECT_FALSE(model->offersNewCode());
    }

    model->open();
    EXPECT_EQ(model->state(), State::Showing);
    EXPECT_NE(*service->offer().code(), code);
    EXPECT_EQ(model->validityText(), QStringLiteral("Works once, for 9:59"));
}

// A keyring that can't keep a key is found before a code shows: no code, the reason; once it
// works again, "New code" gives one without a restart.
TEST_F(PairingWindowTest, NoCodeShowsWhileTheKeyringCantKeepAKey)
{
    secrets.setUnavailable(true);
    model->open();
    EXPECT_EQ(model->state(), State::Failed);
    EXPECT_TRUE(model->codeText().isEmpty());
    EXPECT_FALSE(service->offer().isOpen());
    EXPECT_TRUE(model->problem().contains(QStringLiteral("keyring"))) << model->problem().toStdString();
    EXPECT_TRUE(model->offersNewCode());
    // Another code can't help while the keyring can't keep a key: the button asks it again.
    EXPECT_EQ(model->newCodeText(), QStringLiteral("Try again"));
    model->newCode();
    EXPECT_EQ(model->state(), State::Failed);
    EXPECT_TRUE(model->codeText().isEmpty());

    secrets.setUnavailable(false);
    model->newCode();
    EXPECT_EQ(model->state(), State::Showing);
    EXPECT_FALSE(model->codeText().isEmpty());
    EXPECT_TRUE(model->problem().isEmpty());
}

// With the link switched off nothing listens or calls: no code shows, and the window says where
// to switch it on, with no "New code" that couldn't give one.
TEST_F(PairingWindowTest, WithTheLinkOffNoCodeShows)
{
    settings->setValue(QString::fromLatin1(kLinkEnabledKey), false);
    model->open();
    EXPECT_FALSE(service->listening());
    EXPECT_FALSE(service->offer().isOpen());
    EXPECT_TRUE(model->codeText().isEmpty());
    EXPECT_TRUE(model->pairingUrl().isEmpty());
    EXPECT_TRUE(model->validityText().isEmpty());
    EXPECT_TRUE(model->problem().contains(QStringLiteral("Settings › Phone"))) << model->problem().toStdString();
    EXPECT_FALSE(model->offersNewCode());

    settings->setValue(QString::fromLatin1(kLinkEnabledKey), true);
    model->open();
    EXPECT_EQ(model->state(), State::Showing);
    EXPECT_FALSE(model->codeText().isEmpty());
    EXPECT_TRUE(model->problem().isEmpty());
}

TEST_F(PairingWindowTest, TheQrCodeReadsBackAsThePairingLink)
{
    model->open();
    const QImage qr = pairingQr(model->pairingUrl());
    ASSERT_FALSE(qr.isNull());
    // One pixel per module: 17 + 4 × version modules and a quiet zone of four on each side.
    EXPECT_EQ(qr.width(), qr.height());
    EXPECT_EQ((qr.width() - 8 - 17) % 4, 0) << qr.width();
    EXPECT_LE(qr.width(), 17 + 4 * 7 + 8) << "a link this short needs no larger code";
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    // Drawn unsmoothed at four times its size, as the window draws it.
    ASSERT_TRUE(qr.scaled(qr.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    const QString read = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    EXPECT_EQ(read, model->pairingUrl());
    const QUrl url(read);
    EXPECT_EQ(url.scheme(), QStringLiteral("mivan"));
    EXPECT_EQ(url.host(), QStringLiteral("pair"));
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0), qMakePair(QStringLiteral("code"), *service->offer().code()));
    EXPECT_EQ(items.at(1), qMakePair(QStringLiteral("mac"), keyAccount(service->macID())));
    EXPECT_EQ(items.at(2), qMakePair(QStringLiteral("name"), QStringLiteral("Ana's Studio & Co")));
}

TEST_F(PairingWindowTest, APhoneThatPairsIsNamedAndFiveWrongCodesUseTheCodeUp)
{
    model->open();
    for (int i = 0; i < kMissesKept + 1; ++i)
        phone(QStringLiteral("wrongcode"), QStringLiteral("ZZZZ2222"));
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == State::Used; }));
    EXPECT_EQ(model->problem(), QStringLiteral("The code was used or has expired."));
    EXPECT_TRUE(model->offersNewCode());
    EXPECT_EQ(model->newCodeText(), QStringLiteral("New code"));

    model->newCode();
    const QString code = *service->offer().code();
    phone(QStringLiteral("pair-hangup"), code.toLower(), QStringLiteral("Ana's phone"));
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == State::Paired; }));
    EXPECT_EQ(model->pairedText(), QStringLiteral("Paired with Ana's phone"));

    // The pairing is done with the window: shown again with the link switched off meanwhile, it
    // says the link is off, not who paired before.
    model->close();
    settings->setValue(QString::fromLatin1(kLinkEnabledKey), false);
    model->open();
    EXPECT_EQ(model->state(), State::Failed);
    EXPECT_TRUE(model->pairedText().isEmpty()) << model->pairedText().toStdString();
    EXPECT_EQ(model->problem(), QStringLiteral("The phone link is switched off. Switch it on in Settings › Phone to pair a phone."));
}

TEST_F(PairingWindowTest, ClosingTheWindowWithdrawsTheCode)
{
    model->open();
    ASSERT_TRUE(model->ticking());
    const QString code = *service->offer().code();
    model->close();
    EXPECT_FALSE(service->offer().isOpen());
    EXPECT_FALSE(model->ticking()) << "no timer runs for a closed window";
    const QJsonObject out = phone(QStringLiteral("pair-hangup"), code);
    EXPECT_TRUE(out.value(QLatin1String("closedEarly")).toBool());
    EXPECT_FALSE(phones->isPaired(QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"))));

    // Going with its model (the app quitting) withdraws it too.
    model->open();
    ASSERT_TRUE(service->offer().isOpen());
    model.reset();
    EXPECT_FALSE(service->offer().isOpen());
}
