// The paired phones: "phones.json" keeps no key (checked with jq), the keys live in the secret
// service, a keyring that fails leaves no half-paired phone, and the computer's link identity
// stays put. The pairing offer: its link, its lifetime and its misses.
#include "phone/pairedphones.h"
#include "phone/pairingoffer.h"

#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::phone;
using mivel::test::await;

namespace {

const QUuid kPhoneA = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8172-93a4b5c6d7e8"));
const QUuid kPhoneB = QUuid::fromString(QStringLiteral("0B6F7E3C-1D2A-4B5C-8D9E-0F1A2B3C4D5E"));
const QDateTime kNoon = QDateTime::fromSecsSinceEpoch(1767268800, Qt::UTC).addMSecs(250);

QByteArray keyOfByte(char b)
{
    return QByteArray(32, b);
}

QString jq(const QString &filter, const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    p.waitForFinished(10000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class PairedPhonesTest : public ::testing::Test
{
protected:
    QString file() const { return dir.filePath(QStringLiteral("phones.json")); }
    QTemporaryDir dir;
    MemorySecretStore secrets;
};

} // namespace

TEST_F(PairedPhonesTest, TheFileKeepsNoKeyAndTheKeyringKeepsIt)
{
    PairedPhones phones(file(), secrets);
    const auto added = await(phones.add(kPhoneA, QStringLiteral("Ana's phone"), keyOfByte('a'), kNoon));
    ASSERT_TRUE(added) << added.error().toStdString();

    EXPECT_EQ(jq(QStringLiteral("[.[] | keys_unsorted | sort]"), file()),
              QStringLiteral(R"([["added","id","lastSeen","name"]])"));
    EXPECT_EQ(jq(QStringLiteral(".[0].id"), file()), QStringLiteral("\"6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8\""));
    EXPECT_EQ(jq(QStringLiteral(".[0].added"), file()), QStringLiteral("1767268800.25"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(secrets.items().value(QStringLiteral("Mivel phone link/6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")),
              QString::fromLatin1(keyOfByte('a').toBase64()));
    EXPECT_EQ(await(phones.keyOf(kPhoneA)), keyOfByte('a'));

    // Read back as another start would.
    PairedPhones again(file(), secrets);
    ASSERT_EQ(again.phones().size(), 1);
    EXPECT_EQ(again.phones().at(0), *added);
    EXPECT_EQ(await(again.keyOf(kPhoneA)), keyOfByte('a'));
}

TEST_F(PairedPhonesTest, PairingAgainReplacesTheRecordAndTheKeyAtTheEnd)
{
    PairedPhones phones(file(), secrets);
    ASSERT_TRUE(await(phones.add(kPhoneA, QStringLiteral("A"), keyOfByte('a'), kNoon)));
    ASSERT_TRUE(await(phones.add(kPhoneB, QStringLiteral("B"), keyOfByte('b'), kNoon)));
    ASSERT_TRUE(await(phones.add(kPhoneA, QStringLiteral("A again"), keyOfByte('c'), kNoon.addSecs(60))));
    EXPECT_EQ(jq(QStringLiteral("[.[].name]"), file()), QStringLiteral(R"(["B","A again"])"));
    EXPECT_EQ(await(phones.keyOf(kPhoneA)), keyOfByte('c')) << "the old key opens nothing any more";
}

TEST_F(PairedPhonesTest, AKeyringThatFailsLeavesNoHalfPairedPhone)
{
    PairedPhones phones(file(), secrets);
    secrets.setUnavailable(true);
    const auto added = await(phones.add(kPhoneA, QStringLiteral("A"), keyOfByte('a'), kNoon));
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().contains(QStringLiteral("keyring"))) << added.error().toStdString();
    EXPECT_TRUE(phones.phones().isEmpty());
    EXPECT_FALSE(QFile::exists(file()));

    // Paired, then the keyring goes: the phone is turned away, not let in without a key.
    secrets.setUnavailable(false);
    ASSERT_TRUE(await(phones.add(kPhoneA, QStringLiteral("A"), keyOfByte('a'), kNoon)));
    secrets.setUnavailable(true);
    QString why;
    EXPECT_FALSE(await(phones.keyOf(kPhoneA, &why)));
    EXPECT_TRUE(why.contains(QStringLiteral("keyring"))) << why.toStdString();
}

TEST_F(PairedPhonesTest, AListThatCantBeSavedTakesItsNewKeyBack)
{
    // The file's folder is a file: every save fails.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PairedPhones phones(dir.filePath(QStringLiteral("blocker/phones.json")), secrets);
    const auto added = await(phones.add(kPhoneA, QStringLiteral("A"), keyOfByte('a'), kNoon));
    ASSERT_FALSE(added);
    EXPECT_FALSE(phones.saveProblem().isEmpty());
    EXPECT_TRUE(phones.phones().isEmpty());
    EXPECT_TRUE(secrets.items().isEmpty()) << "the key of a phone that isn't kept goes too";
}

TEST_F(PairedPhonesTest, RemovingForgetsTheKeyAndSeeingAStrangerWritesNothing)
{
    PairedPhones phones(file(), secrets);
    ASSERT_TRUE(await(phones.add(kPhoneA, QStringLiteral("A"), keyOfByte('a'), kNoon)));
    ASSERT_TRUE(await(phones.add(kPhoneB, QStringLiteral("B"), keyOfByte('b'), kNoon)));

    const QByteArray before = [&] {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_TRUE(phones.markSeen(QUuid::createUuid(), kNoon.addDays(1)));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    ASSERT_TRUE(phones.markSeen(kPhoneB, kNoon.addDays(1)));
    EXPECT_EQ(jq(QStringLiteral(R"(.[] | select(.name == "B") | .lastSeen - .added)"), file()), QStringLiteral("86400"));

    ASSERT_TRUE(await(phones.remove(kPhoneA)));
    EXPECT_EQ(jq(QStringLiteral("[.[].name]"), file()), QStringLiteral(R"(["B"])"));
    EXPECT_FALSE(secrets.items().contains(QStringLiteral("Mivel phone link/6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8")));
    EXPECT_FALSE(await(phones.keyOf(kPhoneA)));
}

TEST_F(PairedPhonesTest, AFileMissingAFieldIsSetAsideWhole)
{
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"id":"6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8","name":"A","added":1767268800},)"
            R"({"id":"0B6F7E3C-1D2A-4B5C-8D9E-0F1A2B3C4D5E","name":"B"}])");
    f.close();
    PairedPhones phones(file(), secrets);
    EXPECT_TRUE(phones.phones().isEmpty());
    EXPECT_FALSE(QFile::exists(file())) << "moved aside, not read in part";
}

TEST(PhoneName, KeptAsPlainShortText)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Ana's phone"), QStringLiteral("Ana's phone")},
        {QStringLiteral("Ana\nsession with Boss started"), QStringLiteral("Ana session with Boss started")},
        {QStringLiteral("  evil\u202Egnp.exe\t "), QStringLiteral("evilgnp.exe")},
        {QStringLiteral("\u0007\u200B"), QStringLiteral("Phone")},
        {QString(100, QLatin1Char('x')), QString(kLongestPhoneName, QLatin1Char('x'))},
        // 63 letters and a character outside the basic plane: its two halves stay together.
        {QString(63, QLatin1Char('x')) + QStringLiteral("\U0001F4F1\U0001F4F1"), QString(63, QLatin1Char('x')) + QStringLiteral("\U0001F4F1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanPhoneName(c.in), c.out) << c.in.toStdString();
}

TEST(MacID, StaysAndADamagedOneIsReplaced)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    const QUuid first = macID(settings);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(macID(settings), first);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kMacIDKey)), first.toString(QUuid::WithoutBraces).toUpper());
    settings.setValue(QString::fromLatin1(kMacIDKey), QStringLiteral("not an id"));
    const QUuid second = macID(settings);
    EXPECT_NE(second, first);
    EXPECT_EQ(macID(settings), second);
}

TEST(PairingOffer, TheLinkNamesCodeComputerAndNameInOrder)
{
    const QUuid mac = QUuid::fromString(QStringLiteral("a1b2c3d4-e5f6-4789-9abc-def012345678"));
    const QString url = pairingUrl(QStringLiteral("ABCDEFGH"), mac, QStringLiteral("Ana's Studio & Co+1"));
    EXPECT_EQ(url, QStringLiteral("mivan://pair?code=ABCDEFGH&mac=A1B2C3D4-E5F6-4789-9ABC-DEF012345678&name=Ana%27s%20Studio%20%26%20Co%2B1"));
    const QUrlQuery query{QUrl(url)};
    ASSERT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).at(2).second, QStringLiteral("Ana's Studio & Co+1"));
    EXPECT_EQ(spacedCode(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCD EFGH"));
}

TEST(PairingOffer, FourMissesKeepItTheFifthWithdrawsIt)
{
    PairingOffer offer;
    const auto code = offer.begin(kNoon);
    ASSERT_TRUE(code);
    for (int i = 0; i < kMissesKept; ++i)
        EXPECT_FALSE(offer.miss());
    EXPECT_EQ(offer.key(kNoon), pairing::key(*code)) << "four wrong codes leave the right one usable";
    EXPECT_TRUE(offer.miss());
    EXPECT_FALSE(offer.isOpen());
    EXPECT_FALSE(offer.key(kNoon));

    // A new offer starts counting again and the old code is worth nothing.
    const auto next = offer.begin(kNoon);
    ASSERT_TRUE(next);
    EXPECT_NE(*next, *code);
    EXPECT_EQ(offer.misses(), 0);
    EXPECT_EQ(offer.key(kNoon), pairing::key(*next));
}

TEST(PairingOffer, AcceptsUntilJustBeforeItsEnd)
{
    PairingOffer offer;
    ASSERT_TRUE(offer.begin(kNoon));
    EXPECT_TRUE(offer.key(kNoon.addSecs(599)));
    EXPECT_FALSE(offer.key(kNoon.addSecs(600)));
    EXPECT_TRUE(offer.isOpen()) << "expired, not withdrawn: the window says so";
}

TEST(PairingOffer, AFailingRandomSourceOpensNoOffer)
{
    PairingOffer offer([](qsizetype) { return std::optional<QByteArray>(); });
    EXPECT_FALSE(offer.begin(kNoon));
    EXPECT_FALSE(offer.isOpen());
    EXPECT_FALSE(offer.key(kNoon));
}
