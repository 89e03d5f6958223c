// What of a reply is read aloud: Markdown marks and code are never read as symbols, links keep
// their words, sources and addresses go, long text is cut into chunks at sentence ends, and the
// spoken form comes from the text normalization library per language.
#include "voice/speakabletext.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

struct Case {
    const char *name;
    const char *reply;
    const char *spoken;
};

class SpeakableTextTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(SpeakableTextTable, ReadsOnlyWhatAPersonWouldSay)
{
    EXPECT_EQ(speakableText(QString::fromUtf8(GetParam().reply)).toStdString(), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SpeakableTextTable,
    ::testing::Values(
        Case{"plain", "It is sunny today.", "It is sunny today."},
        Case{"empty", "", ""},
        Case{"only_code", "```bash\nrm -rf /tmp/x\n```", ""},
        Case{"code_block_skipped", "Run this:\n```bash\nls -la | grep x\n```\nThen look.", "Run this: Then look."},
        Case{"open_fence_skipped", "Try:\n```python\nprint(1)", "Try:"},
        Case{"headings_and_lists", "## Plan\n- Buy **milk**\n- See [the map](https://x.org/a)",
             "Plan. Buy milk. See the map."},
        Case{"numbered_list", "Steps:\n1. Open the lid\n2) Pour", "Steps: Open the lid. Pour."},
        Case{"emphasis_and_inline_code", "Use *really* __bold__ ~~old~~ `git status` now",
             "Use really bold old git status now."},
        Case{"snake_case_kept", "The file_name stays.", "The file_name stays."},
        Case{"quote_and_rule", "> Quoted words\n---\nAfter", "Quoted words. After."},
        Case{"table", "| City | Temp |\n|---|---:|\n| Rome | 21 |", "City, Temp. Rome, 21."},
        Case{"picture_keeps_alt", "Look: ![a red door](https://x.org/d.png)", "Look: a red door."},
        Case{"bare_addresses_dropped", "Read https://example.com/a?b=1 or www.example.org today.", "Read or today."},
        Case{"address_in_brackets", "See the page (https://example.com/x) for more.", "See the page for more."},
        // Found by fuzzing: an address glued to a word was left in.
        Case{"address_glued_to_a_word", "Paphttps://x.org/a today", "Pap today."},
        Case{"address_made_by_closing_up", "Read https\x01://x.org/a now", "Read now."},
        Case{"autolink", "Mail <https://example.com> us", "Mail us."},
        Case{"html_tags", "Line one<br>line <b>two</b>", "Line one line two."},
        Case{"citation_marks", "Rome is the capital [1].", "Rome is the capital."},
        Case{"sources_heading_cut", "Rome is big.\n\nSources:\n- Wikipedia (https://en.wikipedia.org/wiki/Rome)\n- [Britannica](https://britannica.com)",
             "Rome is big."},
        Case{"bold_sources_heading_cut", "It rains.\n\n**Sources**\n1. [BBC](https://bbc.co.uk)", "It rains."},
        Case{"trailing_links_cut", "Done.\nhttps://a.org\n[More](https://b.org)", "Done."},
        Case{"sources_word_in_prose_kept", "Sources: the ministry says so.", "Sources: the ministry says so."},
        Case{"nul_never_reaches_voice", "One\x01two", "One two."},
        Case{"marks_only_line_dropped", "Hi\n- **\n|", "Hi."}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(SpeechChunks, LongTextIsCutAtSentenceEndsWithinTheLimit)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Sentence number %1 is here. ").arg(i);
    const QStringList chunks = speechChunks(text, 100);
    ASSERT_GT(chunks.size(), 5);
    QString joined;
    for (const QString &chunk : chunks) {
        EXPECT_LE(chunk.size(), 100);
        EXPECT_TRUE(chunk.endsWith(QLatin1Char('.'))) << chunk.toStdString();
        joined += chunk + QLatin1Char(' ');
    }
    // Nothing is lost or repeated.
    EXPECT_EQ(joined.simplified(), text.simplified());
}

TEST(SpeechChunks, AnOverlongSentenceIsCutAtSpaces)
{
    const QString word = QStringLiteral("word ");
    const QString sentence = word.repeated(100).trimmed() + QLatin1Char('.');
    const QStringList chunks = speechChunks(sentence, 50);
    ASSERT_GT(chunks.size(), 1);
    for (const QString &chunk : chunks) {
        EXPECT_LE(chunk.size(), 50);
        EXPECT_FALSE(chunk.startsWith(QLatin1Char(' ')));
        EXPECT_FALSE(chunk.contains(QStringLiteral("wor ")));
    }
    EXPECT_EQ(chunks.join(QLatin1Char(' ')), sentence);
}

TEST(SpeechChunks, NothingToSayGivesNoChunk)
{
    EXPECT_TRUE(speechChunks(QString()).isEmpty());
    EXPECT_TRUE(speechChunks(QStringLiteral("   \n ")).isEmpty());
}

struct Spoken {
    const char *language;
    const char *written;
    const char *said;
};

class SpokenFormTable : public ::testing::TestWithParam<Spoken>
{
};

TEST_P(SpokenFormTable, NumbersAreSaidInTheLanguage)
{
    const QString said = spokenForm(QString::fromUtf8(GetParam().written), QString::fromLatin1(GetParam().language));
    EXPECT_EQ(said.toStdString(), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenFormTable,
    ::testing::Values(Spoken{"en", "It costs $5.", "It costs five dollars."},
                      Spoken{"en", "I have 3 cats.", "I have three cats."},
                      Spoken{"de", "Ich habe 3 Katzen.", "Ich habe drei Katzen."},
                      Spoken{"es", "Tengo 3 gatos.", "Tengo tres gatos."},
                      Spoken{"fr", "J'ai 3 chats.", "J'ai trois chats."},
                      // Japanese sentences joined by a space are read each.
                      Spoken{"ja", "\u308A\u3093\u3054\u304C5\u500B\u3002 \u307F\u304B\u3093\u304C3\u500B\u3002",
                             "\u308A\u3093\u3054\u304C\u4E94\u500B\u3002 \u307F\u304B\u3093\u304C\u4E09\u500B\u3002"},
                      // No grammar for the language: the text as written.
                      Spoken{"it", "Ho 3 gatti.", "Ho 3 gatti."},
                      Spoken{"en", "No numbers here.", "No numbers here."}));

// The library's fault (no text where it always answers one) is logged with the text's length
// and the entry, and the chunk is read as written.
QStringList loggedWarnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        loggedWarnings << message;
}

TEST(SpokenForm, ALibraryFaultIsLoggedAndTheChunkReadAsWritten)
{
    struct Row {
        const char *written;
        const char *language;
        const char *length;
    };
    const Row rows[] = {{"It costs $5.", "en", "12 bytes"}, {"5\u500B", "ja", "4 bytes"}, {"5 \u500B", "ja", "1 bytes"},
                        {"x", "de", "1 bytes"}};
    for (const Row &row : rows) {
        loggedWarnings.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepWarning);
        const QString said = spokenForm(QString::fromUtf8(row.written), QString::fromLatin1(row.language),
                                        [](const char *, const char *) -> char * { return nullptr; });
        qInstallMessageHandler(before);
        EXPECT_EQ(said.toStdString(), row.written);
        ASSERT_EQ(loggedWarnings.size(), 1) << row.written;
        EXPECT_TRUE(loggedWarnings[0].contains(QString::fromLatin1(row.length))) << loggedWarnings[0].toStdString();
        EXPECT_TRUE(loggedWarnings[0].contains(QStringLiteral("textnorm_tn_normalize_lang")));
        EXPECT_TRUE(loggedWarnings[0].contains(QString::fromLatin1(row.language)));
    }
    // An answer is no fault: nothing is logged.
    loggedWarnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    EXPECT_EQ(spokenForm(QStringLiteral("I have 3 cats."), QStringLiteral("en")).toStdString(), "I have three cats.");
    qInstallMessageHandler(before);
    EXPECT_TRUE(loggedWarnings.isEmpty());
}

TEST(SpeechLanguage, LocaleNamesGiveTheirLanguage)
{
    EXPECT_EQ(speechLanguage(QStringLiteral("de_DE")), QStringLiteral("de"));
    EXPECT_EQ(speechLanguage(QStringLiteral("zh-Hans-CN")), QStringLiteral("zh"));
    EXPECT_EQ(speechLanguage(QStringLiteral("C")), QStringLiteral("en"));
    EXPECT_EQ(speechLanguage(QString()), QStringLiteral("en"));
}

} // namespace
} // namespace mivel
