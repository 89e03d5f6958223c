#include "app/graphemes.h"

#include <QList>

#include <gtest/gtest.h>

#include <vector>

using namespace mivel;

namespace {

struct Case {
    const char *name;
    const char *text;
    std::vector<const char *> characters;
};

} // namespace

// What Qt 6.4's finder splits after a character of a complex script, and what it already gets
// right: each text's user-perceived characters, found forwards and backwards, and whether each
// position is a boundary.
TEST(GraphemeFinder, FindsWholeCharactersAfterEveryScript)
{
    const Case cases[] = {
        {"empty", "", {}},
        {"plain ASCII", "Tea 5", {"T", "e", "a", " ", "5"}},
        {"combining mark", "e\u0301x", {"e\u0301", "x"}},
        {"Devanagari then emoji", "मीटिंग 👍👍", {"मी", "टिं", "ग", " ", "👍", "👍"}},
        {"Devanagari conjunct stays whole", "क्ष", {"क्ष"}},
        {"Bengali then emoji", "ব😀", {"ব", "😀"}},
        {"Myanmar then emoji", "\uAA78👍", {"\uAA78", "👍"}},
        {"emoji before Devanagari", "👍म👍", {"👍", "म", "👍"}},
        {"flags after Devanagari", "म🇩🇪🇫🇷", {"म", "🇩🇪", "🇫🇷"}},
        {"flags", "🇩🇪🇫🇷", {"🇩🇪", "🇫🇷"}},
        {"family after Devanagari", "म👨‍👩‍👧", {"म", "👨‍👩‍👧"}},
        {"family", "👨‍👩‍👧a", {"👨‍👩‍👧", "a"}},
        {"skin tone after Bengali", "ক👍🏽", {"ক", "👍🏽"}},
        {"variation selector after Devanagari", "म\u261D\uFE0F", {"म", "\u261D\uFE0F"}},
        {"line end after Devanagari", "म\r\nx", {"म", "\r\n", "x"}},
        {"letter outside the first plane after Devanagari", "म𝐀", {"म", "𝐀"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        QList<qsizetype> expected;
        qsizetype end = 0;
        for (const char *character : c.characters)
            expected << (end += QString::fromUtf8(character).size());
        ASSERT_EQ(end, text.size());

        GraphemeFinder forwards(text);
        QList<qsizetype> found;
        for (qsizetype at = forwards.toNextBoundary(); at != -1; at = forwards.toNextBoundary())
            found << at;
        EXPECT_EQ(found, expected);

        GraphemeFinder backwards(text);
        backwards.toEnd();
        QList<qsizetype> back;
        for (qsizetype at = backwards.toPreviousBoundary(); at != -1; at = backwards.toPreviousBoundary())
            back.prepend(at);
        QList<qsizetype> expectedBack = expected;
        if (!expectedBack.isEmpty()) {
            expectedBack.removeLast();
            expectedBack.prepend(0);
        }
        EXPECT_EQ(back, expectedBack);

        GraphemeFinder at(text);
        for (qsizetype i = 1; i < text.size(); ++i) {
            at.setPosition(i);
            EXPECT_EQ(at.isAtBoundary(), expected.contains(i)) << "at " << i;
        }
    }
}

// After any character of the first plane, no boundary falls between the halves of what follows.
TEST(GraphemeFinder, NeverSplitsASurrogatePairAfterAnyFirstPlaneCharacter)
{
    const QString emoji = QString::fromUtf8("👍😀");
    for (char16_t c = 1; c < 0xD800; ++c) {
        const QString text = QString(QChar(c)) + emoji;
        GraphemeFinder finder(text);
        for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
            ASSERT_FALSE(at < text.size() && text.at(at - 1).isHighSurrogate()) << "after U+" << std::hex << int(c);
    }
}
