// The views' logic: the why view's source line and the quote marked in its excerpt, the
// not-right menu's items, and the maybe row's answers (the mark written, the message, the
// owner told once and not before 1.2 s).
#include "signals/signalmarks.h"
#include "signals/signalviews.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimeZone>

namespace mivel::test {
namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);

Evidence evidence(const QString &author)
{
    return Evidence{QStringLiteral("Messages"), QStringLiteral("I'll send it"), QStringLiteral("ok\nI'll send it"),
                    author, QDateTime(QDate(2026, 1, 5), QTime(9, 41), QTimeZone::systemTimeZone())};
}

TEST(WhySourceLine, AuthorOnlyWhenThere)
{
    // ICU writes a narrow no-break space before the day half.
    EXPECT_EQ(whySourceLine(evidence(QString()), kUs, HourCycle::Locale).replace(QChar(0x202F), u' '), QString::fromUtf8("Messages · Jan 5, 2026, 9:41 AM"))
        << whySourceLine(evidence(QString()), kUs, HourCycle::Locale).toStdString();
    EXPECT_TRUE(whySourceLine(evidence(QStringLiteral("Anna")), kUs, HourCycle::Locale)
                    .startsWith(QString::fromUtf8("Written by Anna · Messages · Jan 5, 2026")));
}

struct Quote {
    const char *excerpt;
    const char *quote;
    int start; // -1: no mark
    int end;
};

class QuoteMark : public ::testing::TestWithParam<Quote> {};
TEST_P(QuoteMark, FirstSixtyCharactersExactlyFirstPlace)
{
    const std::optional<QuoteRange> range =
        quoteRange(QString::fromUtf8(GetParam().excerpt), QString::fromUtf8(GetParam().quote));
    if (GetParam().start < 0) {
        EXPECT_FALSE(range.has_value());
        return;
    }
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (QuoteRange{GetParam().start, GetParam().end}));
}
INSTANTIATE_TEST_SUITE_P(
    Table, QuoteMark,
    ::testing::Values(Quote{"see you, see you", "see you", 0, 7},  // the first place only
                      Quote{"and Send it", "send it", -1, 0},      // case counts
                      Quote{"anything", "", -1, 0},                // an empty quote marks nothing
                      Quote{"nothing here", "elsewhere", -1, 0},
                      // A 70-character quote is marked by its first 60 characters.
                      Quote{"xx012345678901234567890123456789012345678901234567890123456789-tail",
                            "012345678901234567890123456789012345678901234567890123456789ABCDEFGHIJ", 2, 62}));

TEST(MarkedExcerpt, EscapedWithTheQuoteInBoldViolet)
{
    EXPECT_EQ(markedExcerpt(QStringLiteral("a <b>&\nI'll send it"), QStringLiteral("send")),
              QStringLiteral("a &lt;b&gt;&amp;<br/>I'll <b><font color=\"#8b5cf6\">send</font></b> it"));
    EXPECT_EQ(markedExcerpt(QStringLiteral("<i>x</i>"), QStringLiteral("nope")), QStringLiteral("&lt;i&gt;x&lt;/i&gt;"));
    // The quote at the very end, and runs of spaces kept.
    EXPECT_EQ(markedExcerpt(QStringLiteral("a  b"), QStringLiteral("b")),
              QStringLiteral("a &nbsp;<b><font color=\"#8b5cf6\">b</font></b>"));
}

TEST(NotRightItems, FourInOrderWordedPerKind)
{
    const QVariantList trip = notRightItems(SignalKind::Trip);
    ASSERT_EQ(trip.size(), 4);
    QStringList reasons, titles;
    for (const QVariant &item : trip) {
        reasons << item.toMap().value("reason").toString();
        titles << item.toMap().value("title").toString();
    }
    EXPECT_EQ(reasons, QStringList({"wrongPerson", "notReal", "alreadyDone", "dontCare"}));
    EXPECT_EQ(titles, QStringList({"Not my trip", "Not a real booking", "Cancelled", "Don't show things like this"}));
}

Maybe tripMaybe()
{
    return Maybe{SignalKind::Trip, QStringLiteral("LH1234|2026-05-01"), QStringLiteral("Is this your trip?"),
                 QStringLiteral("LH 1234 Rome → Lisbon"), evidence(QString()), QStringLiteral("lufthansa.com")};
}

TEST(MaybeRowAnswers, YesRecordsConfirmedAndTellsTheOwnerOnceAfterTheDelay)
{
    SignalMarks marks(std::nullopt);
    marks.record(SignalMarks::Mark{SignalKind::Trip, "LH1234|2026-05-01", QDateTime::currentDateTimeUtc(), true,
                                   false, std::nullopt, ""});
    QStringList told;
    QElapsedTimer clock;
    qint64 toldAfter = -1;
    MaybeRowModel row(tripMaybe(), marks, [&](const QString &id) {
        told << id;
        toldAfter = clock.elapsed();
    });
    EXPECT_EQ(row.symbol(), "airplane");
    EXPECT_EQ(row.yesTitle(), "Yes, mine");
    EXPECT_EQ(row.question(), "IS THIS YOUR TRIP?");
    clock.start();
    row.confirm();
    const auto mark = marks.latestMark(SignalKind::Trip, "LH1234|2026-05-01");
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->confirmed);
    EXPECT_FALSE(mark->done); // it replaced the done mark
    EXPECT_FALSE(mark->reason.has_value());
    EXPECT_EQ(mark->place, "lufthansa.com");
    EXPECT_EQ(marks.state().marks.size(), 1);
    EXPECT_EQ(row.answer(), QString::fromUtf8("Thanks — Mivel will keep it."));
    row.markNotRight("notReal"); // answered already: ignored
    EXPECT_TRUE(marks.latestMark(SignalKind::Trip, "LH1234|2026-05-01")->confirmed);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_GE(toldAfter, 1200);
    EXPECT_EQ(told, QStringList({"trip:LH1234|2026-05-01"}));
    EXPECT_FALSE(waitUntil([&] { return told.size() > 1; }, std::chrono::milliseconds(1500)));
}

TEST(MaybeRowAnswers, EveryReasonWritesItsMarkWithTheSameMessage)
{
    for (NotRight reason : kAllNotRight) {
        SignalMarks marks(std::nullopt);
        Maybe maybe = tripMaybe();
        maybe.kind = SignalKind::Promise;
        MaybeRowModel row(maybe, marks, {});
        EXPECT_EQ(row.symbol(), "quote.opening");
        EXPECT_EQ(row.yesTitle(), "Yes, I did");
        row.markNotRight("NotReal"); // not a raw value: nothing
        EXPECT_TRUE(row.answer().isEmpty());
        row.markNotRight(rawValue(reason));
        const auto mark = marks.latestMark(SignalKind::Promise, maybe.key);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->reason, reason);
        EXPECT_FALSE(mark->done || mark->confirmed);
        EXPECT_EQ(row.answer(), QString::fromUtf8("Got it — it won't show again."));
    }
}

} // namespace
} // namespace mivel::test
