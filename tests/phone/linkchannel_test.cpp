// Frames and the sealed, numbered channel over a connection the test plays the peer of.
#include "memoryconnection.h"
#include "phone/linkchannel.h"
#include "phone/linkmessages.h"

#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;
using mivel::phone::test::MemoryConnection;

namespace {

QByteArray header(quint32 n)
{
    QByteArray out;
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return out;
}

LinkResult<QByteArray> frameOn(MemoryConnection &c, qint64 limit = kLargestBody)
{
    LinkResult<Chunk> got = mivel::test::await(readFrame(c, limit));
    if (!got)
        return std::unexpected(got.error());
    return got->data;
}

TEST(LinkFrames, TheLargestBodyIsFramedAndReadAndOneByteMoreIsTooLarge)
{
    const QByteArray largest(kLargestBody, 'x');
    const auto frame = framed(largest);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->first(4), header(quint32(kLargestBody)));
    EXPECT_EQ(framed(QByteArray(kLargestBody + 1, 'x')).error(), LinkFailure(LinkError::tooLarge));

    MemoryConnection c;
    c.deliver(*frame);
    EXPECT_EQ(frameOn(c), largest);

    // An announced body over the limit costs no read of the body.
    MemoryConnection over;
    over.deliver(header(quint32(kLargestBody + 1)) + QByteArray(64, 'y'));
    EXPECT_EQ(frameOn(over).error(), LinkFailure(LinkError::tooLarge));
    EXPECT_EQ(over.unread(), 64);
}

TEST(LinkFrames, AnEmptyFrameTakesExactlyFourBytes)
{
    MemoryConnection c;
    c.deliver(header(0) + header(1) + "z");
    EXPECT_EQ(frameOn(c), QByteArray());
    EXPECT_EQ(frameOn(c), QByteArray("z"));
    EXPECT_EQ(c.unread(), 0);
}

TEST(LinkFrames, ByteByByteDeliveryStillGivesWholeFramesAskingOnlyForWhatIsMissing)
{
    MemoryConnection c;
    c.piece = 1;
    c.deliver(*framed("hello") + *framed("there"));
    EXPECT_EQ(frameOn(c), QByteArray("hello"));
    EXPECT_EQ(frameOn(c), QByteArray("there"));
    EXPECT_LE(c.largestAsk, 5);
}

TEST(LinkFrames, ThePeerFinishingMidFrameIsClosedAndANetworkFailurePassesThrough)
{
    MemoryConnection c;
    c.deliver(header(10) + "abc");
    c.finish();
    EXPECT_EQ(frameOn(c).error(), LinkFailure(LinkError::closed));

    MemoryConnection broken;
    broken.deliver(header(10) + "abc");
    const NetworkFailure reset{1, QStringLiteral("Connection reset by peer")};
    broken.fail(reset);
    EXPECT_EQ(frameOn(broken).error(), LinkFailure(reset));
}

TEST(LinkFrames, AHandshakeLimitBelowTheLargestBodyHolds)
{
    MemoryConnection c;
    c.deliver(header(quint32(kLargestHandshakeBody + 1)));
    EXPECT_EQ(frameOn(c, kLargestHandshakeBody).error(), LinkFailure(LinkError::tooLarge));
}

// Two channels of one connection's two ends: what `phone` seals, `computer` opens.
class LinkChannelTest : public ::testing::Test
{
protected:
    LinkChannelTest()
        : computerEnd(std::make_shared<MemoryConnection>())
        , phoneEnd(std::make_shared<MemoryConnection>())
        , computer(computerEnd, QByteArray(32, 'c'), QByteArray(32, 'p'))
        , phone(phoneEnd, QByteArray(32, 'p'), QByteArray(32, 'c'))
    {
    }

    // Everything the phone wrote so far goes to the computer.
    void carry()
    {
        computerEnd->deliver(phoneEnd->written);
        phoneEnd->written.clear();
    }

    QByteArray phoneFrame(const QByteArray &plaintext) { return *framed(*phone.seal(plaintext)); }

    LinkResult<LinkRequest> computerReads() { return mivel::test::await(computer.receive<LinkRequest>()); }

    LinkResult<void> phoneSends(const LinkRequest &r) { return mivel::test::await(phone.send(r)); }

    std::shared_ptr<MemoryConnection> computerEnd;
    std::shared_ptr<MemoryConnection> phoneEnd;
    LinkChannel computer;
    LinkChannel phone;
};

TEST_F(LinkChannelTest, EnvelopesAreNumberedFromOneAndOpenOnTheOtherSide)
{
    ASSERT_TRUE(phoneSends(request::Today{}));
    ASSERT_TRUE(phoneSends(request::Money{}));
    EXPECT_EQ(phone.sent(), 2u);
    carry();
    EXPECT_TRUE(computerReads()->as<request::Today>());
    EXPECT_TRUE(computerReads()->as<request::Money>());
    EXPECT_EQ(computer.received(), 2u);
}

TEST_F(LinkChannelTest, AReplayedOrSkippedNumberIsBadFrameAndLeavesTheCount)
{
    const QByteArray first = phoneFrame(LinkChannel::envelopeText(1, R"({"today":{}})"));
    computerEnd->deliver(phoneFrame(LinkChannel::envelopeText(2, R"({"today":{}})")));
    EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame));
    EXPECT_EQ(computer.received(), 0u);
    computerEnd->deliver(first + first);
    EXPECT_TRUE(computerReads());
    EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame));
    EXPECT_EQ(computer.received(), 1u);
}

// Numbers that aren't exactly the next whole number: read as they are, never cast.
TEST_F(LinkChannelTest, ANumberThatIsntExactlyTheNextIsBadFrame)
{
    for (const char *seq : {"1.5", "-1", "\"1\"", "null", "18446744073709551617", "1e400", "true"}) {
        SCOPED_TRACE(seq);
        computerEnd->deliver(phoneFrame(QByteArray("{\"seq\":") + seq + R"(,"body":{"today":{}}})"));
        EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame));
        EXPECT_EQ(computer.received(), 0u);
    }
    computerEnd->deliver(phoneFrame(R"({"body":{"today":{}},"seq":1})"));
    EXPECT_TRUE(computerReads());
}

TEST_F(LinkChannelTest, AnUnknownBodyIsUnreadableAndTheNextEnvelopeIsTaken)
{
    computerEnd->deliver(phoneFrame(LinkChannel::envelopeText(1, R"({"teleport":{}})")));
    computerEnd->deliver(phoneFrame(LinkChannel::envelopeText(2, R"({"health":{}})")));
    EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::unreadable));
    EXPECT_TRUE(computerReads()->as<request::Health>());
}

TEST_F(LinkChannelTest, ShortFlippedOrForeignBoxesAreBadFrame)
{
    ASSERT_TRUE(phoneSends(request::Today{}));
    QByteArray frame = phoneEnd->written;
    phoneEnd->written.clear();
    computerEnd->deliver(*framed(QByteArray(27, 'x')));
    EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame));
    for (qsizetype bit : {qsizetype(4 * 8), qsizetype(20 * 8 + 3), (frame.size() - 1) * 8}) {
        QByteArray flipped = frame;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        computerEnd->deliver(flipped);
        EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame)) << bit;
    }
    // The computer's own envelope sent back to it is sealed under the other direction's key.
    LinkEvent pull = event::PullHealth{};
    ASSERT_TRUE(mivel::test::await(computer.send(pull)));
    computerEnd->deliver(computerEnd->written);
    EXPECT_EQ(computerReads().error(), LinkFailure(LinkError::badFrame));
    computerEnd->deliver(frame);
    EXPECT_TRUE(computerReads());
}

TEST_F(LinkChannelTest, EveryEnvelopeHasAFreshNonce)
{
    ASSERT_TRUE(phoneSends(request::Today{}));
    const QByteArray a = phoneEnd->written.mid(4, 12);
    phoneEnd->written.clear();
    ASSERT_TRUE(phoneSends(request::Today{}));
    const QByteArray b = phoneEnd->written.mid(4, 12);
    EXPECT_NE(a, b);
    EXPECT_NE(a, QByteArray(12, '\0'));
    EXPECT_NE(*phone.seal("same"), *phone.seal("same"));
}

TEST_F(LinkChannelTest, AFailingRandomSourceRefusesTheSendAndTakesNoNumber)
{
    phone.setRandomSource([](qsizetype) { return std::optional<QByteArray>(); });
    const LinkResult<void> sent = phoneSends(request::Today{});
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().isLocal());
    EXPECT_TRUE(phoneEnd->written.isEmpty());
    EXPECT_EQ(phone.sent(), 0u);
    // A source that hands back too few bytes is no better.
    phone.setRandomSource([](qsizetype) { return std::optional<QByteArray>(QByteArray(11, 'n')); });
    EXPECT_FALSE(phoneSends(request::Today{}));
    EXPECT_TRUE(phoneEnd->written.isEmpty());
}

TEST_F(LinkChannelTest, AMessageThatCantBeEncodedTakesNoNumber)
{
    HealthSnapshot h;
    h.sleepHours = std::numeric_limits<double>::quiet_NaN();
    LinkEvent bad = event::Health{h};
    const LinkResult<void> sent = mivel::test::await(computer.send(bad));
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().isLocal());
    EXPECT_TRUE(computerEnd->written.isEmpty());
    LinkEvent good = event::PullHealth{};
    ASSERT_TRUE(mivel::test::await(computer.send(good)));
    EXPECT_EQ(computer.sent(), 1u);
    phoneEnd->deliver(computerEnd->written);
    EXPECT_TRUE(mivel::test::await(phone.receive<LinkEvent>()));
}

TEST_F(LinkChannelTest, TwoSendsAtOnceReachTheWireInNumberOrder)
{
    LinkRequest today = request::Today{};
    LinkRequest money = request::Money{};
    QCoro::Task<LinkResult<void>> first = phone.send(today);
    QCoro::Task<LinkResult<void>> second = phone.send(money);
    EXPECT_TRUE(mivel::test::await(std::move(first)));
    EXPECT_TRUE(mivel::test::await(std::move(second)));
    carry();
    EXPECT_TRUE(computerReads()->as<request::Today>());
    EXPECT_TRUE(computerReads()->as<request::Money>());
}

TEST_F(LinkChannelTest, ABodyOverTheFrameLimitIsTooLargeBeforeAnythingIsWritten)
{
    LinkRequest big = request::Photo{Identifier(QUuid::createUuid()), Bytes(QByteArray(kLargestBody, 'p'))};
    EXPECT_EQ(phoneSends(big).error(), LinkFailure(LinkError::tooLarge));
    EXPECT_EQ(phone.sent(), 0u);
    EXPECT_TRUE(phoneEnd->written.isEmpty());
}

} // namespace
