// The whole-word match as a table: the asymmetric boundaries (no letter or digit before a word
// that begins with a letter, no letter after one that ends with a letter), words that begin or
// end with a sign or digit, case and accents, and ranges in the original text's offsets.
#include "signals/wholeword.h"

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

struct Case {
    const char *word;
    const char *text;
    const char *found; // the original words matched; nullptr: no match
};

class WholeWord : public ::testing::TestWithParam<Case> {};
TEST_P(WholeWord, FindsTheFirstWholeWord)
{
    const QString word = QString::fromUtf8(GetParam().word);
    const QString text = QString::fromUtf8(GetParam().text);
    const std::optional<TextRange> range = wholeWordRange(word, text);
    if (!GetParam().found) {
        EXPECT_FALSE(range.has_value()) << GetParam().word << " in " << GetParam().text;
        return;
    }
    ASSERT_TRUE(range.has_value()) << GetParam().word << " in " << GetParam().text;
    EXPECT_EQ(text.mid(range->start, range->end - range->start).toStdString(), GetParam().found);
}
INSTANTIATE_TEST_SUITE_P(
    Table, WholeWord,
    ::testing::Values(Case{"hey", "they said Hey!", "Hey"},             // not the end of "they"
                      Case{"note", "note2 done", "note"},               // a digit may follow
                      Case{"note", "2note", nullptr},                   // a digit may not precede
                      Case{"note", "notes", nullptr},                   // a letter may not follow
                      Case{"c++", "learn c++ today", "c++"},            // found literally
                      Case{"c++", "learn c++today", "c++"},             // no test after a sign
                      Case{"3pm", "13pm", "3pm"},                       // no test before a digit
                      Case{"wait", "Wait, no", "Wait"},
                      Case{"wait", "awaited", nullptr},
                      Case{"a.b", "axb a.b", "a.b"},                    // the dot stands for itself
                      Case{"(x", "f(x)", "(x"},
                      Case{"hold on", "Caf\u00E9 \u2014 Hold\u00A0ON please", "Hold\u00A0ON"},
                      Case{"cafe", "un caf\u00E9 noir", "caf\u00E9"},    // accents fold away
                      Case{"\u00E9t\u00E9", "l'ETE dernier", "ETE"},
                      Case{"stop", "\U0001F600 stop", "stop"},           // offsets past a surrogate pair
                      Case{"", "anything", nullptr},
                      Case{"word", "", nullptr}));

} // namespace
} // namespace mivel::test
