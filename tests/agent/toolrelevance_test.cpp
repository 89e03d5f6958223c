// Which tools a small local model is offered.
#include "agent/engines/toolrelevance.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uversion.h>

using namespace mivel;

namespace {

ToolSpec tool(const QString &name, const QString &description)
{
    return ToolSpec{name, description, {}};
}

QStringList names(const QList<ToolSpec> &tools)
{
    QStringList out;
    for (const auto &t : tools)
        out << t.name;
    return out;
}

} // namespace

TEST(PromptWords, SplitsAtEverythingButLetters)
{
    struct Case {
        QString text;
        QStringList words;
    };
    const QList<Case> cases{
        {"send the e-mail", {"send", "the", "e", "mail"}},
        {"mp3 files, 2024!", {"mp", "files"}},
        {"  ", {}},
        {"café naïve", {"café", "naïve"}},
        {"résumé\u0301x", {"résumé\u0301x"}},        // a combining mark stays in its character
        {"北京 天气", {"北京", "天气"}},
        {"hi👋there", {"hi", "there"}},             // emoji are not letters
        {"Ⅻ chapters", {"Ⅻ", "chapters"}},           // Roman numerals are Alphabetic (Nl)
    };
    for (const Case &c : cases)
        EXPECT_EQ(promptWords(c.text), c.words) << c.text.toStdString();
}

// Every code point that the Unicode data files call Alphabetic is a one-letter word, and every
// other assigned code point is none (checked against the installed unicode-data tables).
TEST(PromptWords, LettersAreTheAlphabeticPropertyOfTheUnicodeData)
{
    QFile file(QStringLiteral("/usr/share/unicode/DerivedCoreProperties.txt"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_FAIL() << "unicode-data is not installed";
    const QString header = QString::fromUtf8(file.readLine());
    UVersionInfo icu;
    u_getUnicodeVersion(icu);
    if (!header.contains(QStringLiteral("-%1.%2.").arg(icu[0]).arg(icu[1])))
        GTEST_SKIP() << "the Unicode data and ICU versions differ: " << header.toStdString();

    std::vector<bool> alphabetic(0x110000, false);
    const QRegularExpression line(QStringLiteral(R"(^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*Alphabetic\b)"));
    while (!file.atEnd()) {
        const auto m = line.match(QString::fromUtf8(file.readLine()));
        if (!m.hasMatch())
            continue;
        const uint from = m.captured(1).toUInt(nullptr, 16);
        const uint to = m.captured(2).isEmpty() ? from : m.captured(2).toUInt(nullptr, 16);
        for (uint c = from; c <= to; ++c)
            alphabetic[c] = true;
    }
    int mismatches = 0;
    for (char32_t c = 0x20; c < 0x30000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // First in the text, so that even a combining mark starts its own character.
        const QString text = QString::fromUcs4(&c, 1) + QStringLiteral("!");
        const bool letter = !promptWords(text).isEmpty();
        if (letter != alphabetic[c] && ++mismatches < 5)
            ADD_FAILURE() << "U+" << std::hex << uint(c) << (alphabetic[c] ? " is Alphabetic" : " is not Alphabetic");
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ToolRelevance, CountsMatchedWordsAndFavoursCoreTools)
{
    const QSet<QString> words{"file", "mail", "passport"};
    EXPECT_EQ(toolRelevance(tool("convert_image", "Convert FILES between formats"), words, coreToolNames()), 1);
    EXPECT_EQ(toolRelevance(tool("mail_search", "Search the user's mail"), words, coreToolNames()), 1 + 2);
    EXPECT_EQ(toolRelevance(tool("storage_info", "Disk use"), words, coreToolNames()), 2);
    EXPECT_EQ(toolRelevance(tool("lights", "Turn lamps on"), words, coreToolNames()), 0);
    EXPECT_EQ(coreToolNames().size(), 15);
}

TEST(RelevantTools, RanksByScoreKeepsTiesInOrderAndDropsZeros)
{
    const QList<ToolSpec> tools{
        tool("lights", "Turn lamps on and off"),
        tool("convert_image", "Convert image files"),
        tool("find_files", "Find files by name"),
        tool("zip_files", "Compress files into an archive"),
        tool("storage_info", "How full the disk is"),
    };
    // "find", "the", "my" and "pdf" are too short; "files" and "image" count.
    EXPECT_EQ(names(relevantTools(tools, "Find the image FILES in my pdf", 18)),
              (QStringList{"find_files", "convert_image", "storage_info", "zip_files"}));
    EXPECT_EQ(names(relevantTools(tools, "Find the image FILES in my pdf", 2)), (QStringList{"find_files", "convert_image"}));
    // Only short words: only the core tools remain.
    EXPECT_EQ(names(relevantTools(tools, "is it on?", 18)), (QStringList{"find_files", "storage_info"}));
}
