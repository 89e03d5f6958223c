// The rules dictation decides by: closing phrases, interrupt words, the words after an interrupt,
// echoes of the assistant's own speech, the pause before a turn counts as finished, and the cut
// of the shown words. Offsets found in the folded text must name the same words of the original,
// also where folding changes the text's length.
#include "voice/textrules.h"

#include <gtest/gtest.h>

namespace mivel::dictation {
namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

struct ClosingCase {
    const char *text;
    bool closing;
};

class ClosingPhraseTable : public ::testing::TestWithParam<ClosingCase>
{
};

TEST_P(ClosingPhraseTable, EndsTheConversationOnlyOnAListedPhrase)
{
    EXPECT_EQ(isClosingPhrase(u(GetParam().text)), GetParam().closing) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ClosingPhraseTable,
    ::testing::Values(ClosingCase{"Thank you, that's all", true}, ClosingCase{"Thank you \u2014 that\u2019s all!", true},
                      ClosingCase{"Okay, bye then", true}, ClosingCase{"no", true}, ClosingCase{"Bye Mivel", true},
                      ClosingCase{"Mivel", false}, ClosingCase{"then", false},
                      ClosingCase{"Okay thanks a lot for everything today", false},
                      ClosingCase{"thanks for the help", false}, ClosingCase{"It's fine, thanks", false},
                      ClosingCase{"ok ok ok thanks", true}, ClosingCase{"thanks2bye", true}, ClosingCase{"", false},
                      ClosingCase{"!!!", false}, ClosingCase{"NO THANK YOU NOW", true}));

struct InterruptCase {
    const char *heard;
    const char *saying;
    std::optional<const char *> word;
};

class InterruptWordTable : public ::testing::TestWithParam<InterruptCase>
{
};

TEST_P(InterruptWordTable, FindsTheUsersWordButNeverTheAssistantsOwn)
{
    const std::optional<QString> found = interruptWord(u(GetParam().heard), fold(u(GetParam().saying)));
    if (GetParam().word) {
        ASSERT_TRUE(found.has_value()) << GetParam().heard;
        EXPECT_EQ(found->toStdString(), *GetParam().word);
    } else {
        EXPECT_FALSE(found.has_value()) << GetParam().heard << " gave " << found->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speech, InterruptWordTable,
    ::testing::Values(InterruptCase{"stop stop", "let me stop the timer", std::nullopt},
                      InterruptCase{"wait", "let me stop the timer", "wait"},
                      InterruptCase{"awaiting", "the weather", std::nullopt},
                      InterruptCase{"Hold on!", "the weather", "hold on"},
                      InterruptCase{"hold\u00A0on", "the weather", "hold on"},
                      InterruptCase{"W\u00C1IT a second", "the weather", "wait"},
                      InterruptCase{"sorry, stop", "the weather", "stop"},
                      InterruptCase{"stopwatch", "the weather", std::nullopt},
                      InterruptCase{"mivel2", "the weather", "mivel"},
                      InterruptCase{"nothing here", "", std::nullopt}));

struct AfterCase {
    const char *keyword;
    const char *text;
    const char *after;
};

class AfterKeywordTable : public ::testing::TestWithParam<AfterCase>
{
};

TEST_P(AfterKeywordTable, ShowsTheWordsAfterTheInterrupt)
{
    EXPECT_EQ(afterKeyword(u(GetParam().keyword), u(GetParam().text)).toStdString(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Speech, AfterKeywordTable,
    ::testing::Values(AfterCase{"wait", "Wait, what about tomorrow?", "What about tomorrow?"},
                      AfterCase{"wait", "wait", ""}, AfterCase{"wait", "no keyword here", "no keyword here"},
                      // Folding drops the accent: the match is still found and cut at the same
                      // words of the original, accents and all.
                      AfterCase{"wait", "W\u00C0IT \u2014 \u00E9t\u00E9 prochain", "\u00C9t\u00E9 prochain"},
                      // Decomposed accents before the keyword shift folded offsets by one each.
                      AfterCase{"wait", "cafe\u0301 cafe\u0301 wait, reste", "Reste"},
                      // A ligature folds to two letters, so the folded text is longer.
                      AfterCase{"stop", "\uFB01ne stop - go on.", "Go on"},
                      AfterCase{"stop", "\U0001F600 stop \U0001F600 ok", "\U0001F600 ok"},
                      AfterCase{"hold on", "hold on... \u00DFtra\u00DFe", "SStra\u00DFe"}));

TEST(TextRulesContentWords, FoldedPiecesLongerThanTwoCharacters)
{
    EXPECT_EQ(contentWords(u("The WEATHER, it's sunny: 25\u00B0 today!")),
              (QStringList{u("the"), u("weather"), u("sunny"), u("today")}));
    EXPECT_EQ(contentWords(u("R\u00E9sum\u00E9 2024 ok")), (QStringList{u("resume"), u("2024")}));
    EXPECT_TRUE(contentWords(u("is it ok")).isEmpty());
}

struct EchoCase {
    const char *draft;
    const char *saying;
    bool echo;
};

class EchoTable : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P(EchoTable, ADraftOfTheAssistantsOwnWordsIsAnEcho)
{
    EXPECT_EQ(isOwnWords(u(GetParam().draft), fold(u(GetParam().saying))), GetParam().echo) << GetParam().draft;
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, EchoTable,
    ::testing::Values(EchoCase{"the weather is sunny today", "today the weather is sunny and warm", true},
                      EchoCase{"is it ok", "is it ok", false}, EchoCase{"anything", "", false},
                      // four of five content words found: exactly 80 %
                      EchoCase{"weather sunny today warm snow", "weather sunny today warm", true},
                      // three of four: 75 %
                      EchoCase{"weather sunny today snow", "weather sunny today", false},
                      EchoCase{"Caf\u00E9 OPEN", "the cafe is open", true}));

struct SettleCase {
    const char *words;
    double seconds;
};

class SettleTable : public ::testing::TestWithParam<SettleCase>
{
};

TEST_P(SettleTable, WaitsLongerForAnUnfinishedSentence)
{
    EXPECT_DOUBLE_EQ(settleTime(u(GetParam().words)), GetParam().seconds) << GetParam().words;
}

INSTANTIATE_TEST_SUITE_P(
    Words, SettleTable,
    ::testing::Values(SettleCase{"what time is it?", 1.5}, SettleCase{"what time is it?\t ", 1.5},
                      SettleCase{"remind me to", 3.0}, SettleCase{"call mom", 3.0},
                      SettleCase{"call mom tomorrow", 2.0}, SettleCase{"send it to Anna,", 2.0},
                      SettleCase{"tell me about THE\u2026", 3.0}, SettleCase{"look it up and\u00A0", 3.0},
                      SettleCase{"", 3.0}));

TEST(TextRulesCut, ShowsWordsAsTheCutSays)
{
    EXPECT_EQ(shownWords(Cut::none(), u("  as heard ")).toStdString(), "  as heard ");
    EXPECT_EQ(shownWords(Cut::atKeyword(u("wait")), u("wait, stop that")).toStdString(), "Stop that");
    EXPECT_EQ(shownWords(Cut::dropping(6), u("hello  world ")).toStdString(), "world");
    EXPECT_EQ(shownWords(Cut::dropping(50), u("short")).toStdString(), "");
    // Characters are what a reader sees: an accent written as its own mark and an emoji count
    // as one each, so the cut never leaves half of one behind.
    EXPECT_EQ(characterCount(u("e\u0301\U0001F600a")), 3);
    EXPECT_EQ(shownWords(Cut::dropping(2), u("e\u0301\U0001F600 next")).toStdString(), "next");
}

TEST(TextRulesFold, FoldsCaseDiacriticsAndSpaces)
{
    EXPECT_EQ(fold(u(" \tCaf\u00C9\u202Fd\u2019\u00C9t\u00E9\n\t")).toStdString(), "cafe d'ete\n");
}

} // namespace
} // namespace mivel::dictation
