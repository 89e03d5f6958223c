// A phone's announcement read from its TXT entries, and the rule for calling it.
#include "phone/phoneadvert.h"

#include "phone/pairedphones.h"
#include "phone/pairingoffer.h"

#include "platform/memorysecretstore.h"
#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {
const QUuid kPhone = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));
const QUuid kMac = QUuid::fromString(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
} // namespace

TEST(PhoneAdvert, ReadFromItsTxtEntries)
{
    const struct {
        QList<QByteArray> txt;
        PhoneAdvert advert;
    } cases[] = {
        {{"device=6f1c2b3a-4d5e-4f60-8172-93a4b5c6d7e8", "mac=A1B2C3D4-E5F6-4789-9ABC-DEF012345678", "pair=1", "l=7f"},
         {kPhone, kMac, true, QStringLiteral("7f")}},
        {{}, {}},
        // Only exactly "1" offers to pair; a UUID only in its hyphenated form.
        {{"pair=true", "device={6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8}"}, {}},
        {{"pair=", "mac=not-a-uuid", "l="}, {std::nullopt, std::nullopt, false, QString()}},
        // Keys without regard to case; the first of a key counts.
        {{"PAIR=1", "pair=0", "Device=6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8", "device=junk"}, {kPhone, std::nullopt, true, std::nullopt}},
        // No "=", an empty key, other keys: ignored; a tag that isn't UTF-8 is none.
        {{"pair", "=1", "colour=blue", QByteArray("l=\xff\xfe")}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readPhoneAdvert(c.txt), c.advert) << QByteArrayList(c.txt).join(' ').toStdString();
}

TEST(PhoneAdvert, TxtRecordData)
{
    EXPECT_EQ(txtEntries(QByteArrayView("\x06pair=1\x03l=x", 11)), (QList<QByteArray>{"pair=1", "l=x"}));
    EXPECT_EQ(txtEntries(QByteArrayView("\x00", 1)), (QList<QByteArray>{QByteArray()}));
    EXPECT_FALSE(txtEntries(QByteArrayView("\x07pair=1", 7))) << "an entry longer than the data";
}

TEST(PhoneAdvert, WhichPhonesThisComputerCalls)
{
    MemorySecretStore secrets;
    PairedPhones phones(std::nullopt, secrets);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(test::await(phones.add(kPhone, QStringLiteral("A"), QByteArray(32, 'k'), now)));
    PairingOffer offer;
    const QUuid other = QUuid::fromString(QStringLiteral("0B6F7E3C-1D2A-4B5C-8D9E-0F1A2B3C4D5E"));

    EXPECT_TRUE(wantsToDial({kPhone, kMac, false, {}}, kMac, offer, phones, now));
    EXPECT_TRUE(wantsToDial({kPhone, std::nullopt, false, {}}, kMac, offer, phones, now)) << "naming no computer passes";
    EXPECT_FALSE(wantsToDial({kPhone, other, false, {}}, kMac, offer, phones, now)) << "it asks for another computer";
    EXPECT_FALSE(wantsToDial({other, kMac, false, {}}, kMac, offer, phones, now)) << "not paired";
    EXPECT_FALSE(wantsToDial({std::nullopt, kMac, false, {}}, kMac, offer, phones, now));
    EXPECT_FALSE(wantsToDial({other, kMac, true, {}}, kMac, offer, phones, now)) << "pairing with no code showing";
    ASSERT_TRUE(offer.begin(now));
    EXPECT_TRUE(wantsToDial({other, kMac, true, {}}, kMac, offer, phones, now));
    EXPECT_FALSE(wantsToDial({other, kMac, true, {}}, kMac, offer, phones, now.addSecs(600))) << "the code ran out";
}
