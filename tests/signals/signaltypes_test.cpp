// The feedback types: exact raw values and JSON forms, strict decoding, the "Not right" texts
// per kind and the maybe's id.
#include "signals/signaltypes.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace mivel::test {
namespace {

template<class T>
json::Result<T> decodeText(const char *text)
{
    return json::decode<T>(QByteArray(text));
}

template<class T>
QByteArray encodeText(const T &value)
{
    const auto bytes = json::encode(value);
    return bytes ? QJsonDocument::fromJson("[" + *bytes + "]").toJson(QJsonDocument::Compact) : QByteArray("error");
}

TEST(SignalKindCoding, RawValuesInOrder)
{
    QStringList raw;
    for (SignalKind kind : kAllSignalKinds)
        raw << rawValue(kind);
    EXPECT_EQ(raw, QStringList({"promise", "trip", "person", "payment", "journal", "health"}));
    for (SignalKind kind : kAllSignalKinds) {
        EXPECT_EQ(fromRawValue<SignalKind>(rawValue(kind)), kind);
        EXPECT_EQ(encodeText(kind), "[\"" + rawValue(kind).toUtf8() + "\"]");
    }
}

struct Reject {
    const char *json;
};

class SignalKindRejects : public ::testing::TestWithParam<Reject> {};
TEST_P(SignalKindRejects, NoDefaultCase)
{
    EXPECT_FALSE(decodeText<SignalKind>(GetParam().json).has_value()) << GetParam().json;
}
INSTANTIATE_TEST_SUITE_P(Table, SignalKindRejects,
                         ::testing::Values(Reject{"\"Trip\""}, Reject{"\"TRIP\""}, Reject{"\" trip\""},
                                           Reject{"\"\""}, Reject{"1"}, Reject{"null"}, Reject{"[\"trip\"]"},
                                           Reject{"\"trips\""}));

TEST(ConfidenceCoding, WrittenAsIntegersReadOnlyFromThem)
{
    EXPECT_EQ(encodeText(Confidence::Low), "[0]");
    EXPECT_EQ(encodeText(Confidence::Medium), "[1]");
    EXPECT_EQ(encodeText(Confidence::High), "[2]");
    EXPECT_EQ(decodeText<Confidence>("2"), Confidence::High);
    EXPECT_EQ(decodeText<Confidence>("1.0"), Confidence::Medium);
    for (const char *bad : {"3", "-1", "0.5", "\"medium\"", "\"1\"", "true", "null"})
        EXPECT_FALSE(decodeText<Confidence>(bad).has_value()) << bad;
    EXPECT_LT(Confidence::Low, Confidence::Medium);
    EXPECT_LT(Confidence::Medium, Confidence::High);
    EXPECT_EQ(confidenceFromRaw(1), Confidence::Medium);
    EXPECT_FALSE(confidenceFromRaw(3).has_value());
}

TEST(VerdictCoding, ExactTexts)
{
    EXPECT_EQ(encodeText(Verdict::Yes), "[\"yes\"]");
    EXPECT_EQ(encodeText(Verdict::No), "[\"no\"]");
    EXPECT_EQ(encodeText(Verdict::Unsure), "[\"unsure\"]");
    EXPECT_EQ(decodeText<Verdict>("\"unsure\""), Verdict::Unsure);
    for (const char *bad : {"\"Yes\"", "\"YES\"", "\"maybe\"", "0", "true"})
        EXPECT_FALSE(decodeText<Verdict>(bad).has_value()) << bad;
}

TEST(NotRightCoding, ExactTextsInOrder)
{
    QStringList raw;
    for (NotRight reason : kAllNotRight)
        raw << rawValue(reason);
    EXPECT_EQ(raw, QStringList({"wrongPerson", "notReal", "alreadyDone", "dontCare"}));
    EXPECT_EQ(decodeText<NotRight>("\"dontCare\""), NotRight::DontCare);
    for (const char *bad : {"\"WrongPerson\"", "\"wrongperson\"", "\"wrong_person\"", "3"})
        EXPECT_FALSE(decodeText<NotRight>(bad).has_value()) << bad;
}

struct Title {
    SignalKind kind;
    const char *wrongPerson;
    const char *notReal;
    const char *alreadyDone;
};

class NotRightTitles : public ::testing::TestWithParam<Title> {};
TEST_P(NotRightTitles, WordedForTheKind)
{
    const Title &t = GetParam();
    EXPECT_EQ(notRightTitle(NotRight::WrongPerson, t.kind), QString::fromUtf8(t.wrongPerson));
    EXPECT_EQ(notRightTitle(NotRight::NotReal, t.kind), QString::fromUtf8(t.notReal));
    EXPECT_EQ(notRightTitle(NotRight::AlreadyDone, t.kind), QString::fromUtf8(t.alreadyDone));
    EXPECT_EQ(notRightTitle(NotRight::DontCare, t.kind), QStringLiteral("Don't show things like this"));
}
INSTANTIATE_TEST_SUITE_P(
    Table, NotRightTitles,
    ::testing::Values(Title{SignalKind::Promise, "Someone else said it", "Not a promise", "Already done"},
                      Title{SignalKind::Person, "Someone else said it", "Not a promise", "Already done"},
                      Title{SignalKind::Payment, "Someone else said it", "Not a promise", "Already done"},
                      Title{SignalKind::Journal, "Someone else said it", "Not a promise", "Already done"},
                      Title{SignalKind::Trip, "Not my trip", "Not a real booking", "Cancelled"},
                      Title{SignalKind::Health, "Something else explains it", "Doesn't match my life",
                            "I already knew"}));

TEST(EvidenceCoding, AllFiveKeysWrittenAndRequired)
{
    Evidence e{QStringLiteral("Mail · Lufthansa"), QStringLiteral("LH 1234"), QStringLiteral("Your flight LH 1234"),
               QString(), QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC)};
    const auto bytes = json::encode(e);
    ASSERT_TRUE(bytes);
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    EXPECT_EQ(object.keys(), QStringList({"at", "author", "excerpt", "quote", "source"}));
    EXPECT_EQ(object.value("at").toDouble(), 1767225600.0);
    EXPECT_EQ(object.value("author").toString(), QString());
    EXPECT_EQ(json::decode<Evidence>(*bytes), e);

    EXPECT_TRUE(decodeText<Evidence>(R"({"source":"s","quote":"q","excerpt":"e","author":"","at":5})").has_value());
    for (const char *bad : {
             R"({"source":"s","quote":"q","excerpt":"e","at":5})",               // no author
             R"({"source":"s","quote":"q","excerpt":"e","author":null,"at":5})", // author not a text
             R"({"source":"s","quote":"q","excerpt":"e","author":"a"})",         // no time
             R"({"source":"s","quote":"q","excerpt":"e","author":"a","at":"5"})", // time as text
             R"({"source":1,"quote":"q","excerpt":"e","author":"a","at":5})",
         })
        EXPECT_FALSE(decodeText<Evidence>(bad).has_value()) << bad;
}

TEST(MaybeId, KindColonKey)
{
    Maybe m;
    m.kind = SignalKind::Trip;
    m.key = QStringLiteral("LH1234|2026-05-01");
    EXPECT_EQ(m.id(), QStringLiteral("trip:LH1234|2026-05-01"));
    m.kind = SignalKind::Health;
    m.key.clear();
    EXPECT_EQ(m.id(), QStringLiteral("health:"));
}

} // namespace
} // namespace mivel::test
