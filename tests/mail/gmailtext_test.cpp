// Mail text decoding: charsets, tidying, HTML to text and encoded words.

#include "mail/gmail/gmailparts.h"
#include "mail/gmail/gmailtext.h"

#include <gtest/gtest.h>

using namespace mivel::gmail;

TEST(GmailText, Charsets)
{
    EXPECT_EQ(decodeBodyText(QByteArray("caf\xc3\xa9"), std::nullopt), QString::fromUtf8("café"));
    EXPECT_EQ(decodeBodyText(QByteArray("caf\xe9"), std::nullopt), QString::fromUtf8("café")); // not UTF-8: Windows-1252
    EXPECT_EQ(decodeBodyText(QByteArray("\x93quoted\x94 \x96"), QString("\"Windows-1252\" ")), QString::fromUtf8("“quoted” –"));
    EXPECT_EQ(decodeBodyText(QByteArray("\x1b$B%F%9%H\x1b(B"), QString("ISO-2022-JP")), QString::fromUtf8("テスト"));
    EXPECT_EQ(decodeBodyText(QByteArray("\xa4"), QString("iso-8859-15")), QString::fromUtf8("€"));
    // Bytes the declared charset can't read fall back instead of turning into replacement marks.
    EXPECT_EQ(decodeBodyText(QByteArray("caf\xc3\xa9"), QString("no-such-charset")), QString::fromUtf8("café"));
    EXPECT_EQ(decodeBodyText(QByteArray("\xff\xfe"), QString("utf-8")), QString::fromUtf8("ÿþ"));
}

TEST(GmailText, Tidying)
{
    EXPECT_EQ(tidyPlainText("\r\n\r\na\r\nb\rc\n\n\n\nd  \n\n", false), "a\nb\nc\n\nd");
    EXPECT_EQ(tidyPlainText(QString::fromUtf8("zero\u200Bwidth\tkept\u00A0x"), false), QString::fromUtf8("zerowidth\tkept x"));
    EXPECT_EQ(tidyPlainText(QString::fromUtf8(" \t\u00A0\u3000a \t b"), true), "a b");
}

TEST(GmailText, HtmlToText)
{
    struct Case {
        const char *html;
        const char *text;
    };
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "One\n\nTwo"},
        {"a<br><br>b", "a\n\nb"},
        {"<ul><li>x</li><li>y</li></ul>", "• x\n• y"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        {"<head><title>T</title><style>p{}</style></head><body>Hi<script>evil()</script><svg><text>s</text></svg></body>", "Hi"},
        {"<a href=\"x>y\" title='>'>link</a> text", "link text"},
        {"a <custom-tag>inside</custom-tag> b", "a inside b"},
        {"&copy; &AMP; &Eacute; &#8217;&#x2019; &#150; &nbsp;x", "© & É ’’ – x"},
        {"<div>  lots   of\n\n spaces </div>", "lots of spaces"},
        {"1 < 2 and <3", "1 < 2 and <3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(htmlToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
    // Deep nesting and a megabyte of markup neither crash nor take long.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div>";
    deep += "deep";
    EXPECT_TRUE(htmlToText(deep).isEmpty() || htmlToText(deep) == "deep");
    QString big;
    for (int i = 0; i < 40000; ++i)
        big += "<p>Paragraph <b>bold</b> &amp; more</p>";
    EXPECT_GT(htmlToText(big).size(), 40000 * 20);
}

TEST(GmailText, EncodedWords)
{
    // Two UTF-8 B-words, each with half of "é", joined with no space.
    EXPECT_EQ(decodeWords("=?UTF-8?B?w6k=?= =?UTF-8?B?w6k=?="), QString::fromUtf8("éé"));
    EXPECT_EQ(decodeWords("=?UTF-8?B?ww==?= =?UTF-8?B?qQ==?="), QString::fromUtf8("é"));
    EXPECT_EQ(decodeWords("=?iso-8859-1?q?caf=E9_au_lait?="), QString::fromUtf8("café au lait"));
    EXPECT_EQ(decodeWords("Re: =?utf-8?B?!!!?= x"), "Re: =?utf-8?B?!!!?= x");
    EXPECT_EQ(decodeWords("  a  =?utf-8?q?b?=  c  "), "a  b  c");
    EXPECT_EQ(decodeWords("=?utf-8*en?q?x?="), "x");
    EXPECT_EQ(decodeQEncoding("a=3Db=zz_c="), QByteArray("a=b=zz c="));
}

TEST(GmailText, QuotedWordWithRawLettersIsKeptAsWritten)
{
    // Letters outside ASCII inside a Q word (a sender's client that didn't encode them) aren't
    // bytes of the word's charset: read as such, "ü" came out as "Ã¼" and "\xff" as "ï¿½".
    EXPECT_EQ(decodeWords(QString::fromUtf8("=?iso-8859-1?q?Gr=FC\u00dfe_\u00fc?=")),
              QString::fromUtf8("=?iso-8859-1?q?Gr=FC\u00dfe_\u00fc?="));
    EXPECT_EQ(decodeWords(QString::fromUtf8("Re: =?iso-8859-1?q?R=E9s\xff?= x")),
              QString::fromUtf8("Re: =?iso-8859-1?q?R=E9s\xff?= x"));
    // Its neighbours are still read.
    EXPECT_EQ(decodeWords(QString::fromUtf8("=?utf-8?q?caf=C3=A9?= =?utf-8?q?\u00e9?=")),
              QString::fromUtf8("café =?utf-8?q?\u00e9?="));
}

TEST(GmailText, PickingBetweenPlainAndHtml)
{
    EXPECT_EQ(pickBodyText("", "html"), "html");
    EXPECT_EQ(pickBodyText(QString(160, 'p'), QString(5000, 'h')), QString(160, 'p'));
    EXPECT_EQ(pickBodyText("short", QString(401, 'h')), QString(401, 'h'));
    EXPECT_EQ(pickBodyText("short", QString(400, 'h')), "short");
    EXPECT_EQ(pickBodyText(QString(100, 'p'), QString(401, 'h')), QString(401, 'h'));
    EXPECT_EQ(pickBodyText(QString(100, 'p'), QString(400, 'h')), QString(100, 'p'));
}

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

// Headers whose encoded words Python's email.header reads the same way as the rules here.
TEST(GmailText, EncodedWordsAgreeWithPythonsEmailHeader)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_FAIL() << "python3 is missing";
    const QStringList cases = {
        "=?UTF-8?B?w6k=?= =?UTF-8?B?w6k=?=", "=?UTF-8?B?ww==?= =?UTF-8?B?qQ==?=", "=?iso-8859-1?q?caf=E9_au_lait?=",
        "Re: =?utf-8?q?caf=C3=A9?= menu", "=?utf-8?q?a?= b =?utf-8?q?c?=", "Fwd: =?ISO-8859-1?Q?Andr=E9?= Pirard",
        "=?windows-1252?Q?=93hi=94?=", "=?UTF-8?B?WW91ciBvcmRlciBoYXMgc2hpcHBlZCDinIU=?=", "plain text",
        "=?utf-8?q?x?=\r\n =?iso-8859-1?q?=E9?=", "=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "=?koi8-r?B?8NLJ18XU?=",
    };
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("PYTHONIOENCODING", "utf-8");
    process.setProcessEnvironment(environment);
    process.start(python, {"-c", "import sys, json\nfrom email.header import decode_header, make_header\n"
                                 "print(json.dumps([str(make_header(decode_header(c))) for c in json.load(sys.stdin)]))"});
    process.write(QJsonDocument(QJsonArray::fromStringList(cases)).toJson());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    ASSERT_EQ(expected.size(), cases.size()) << process.readAllStandardError().constData();
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(decodeWords(cases[i]), expected[i].toString()) << cases[i].toStdString();
}

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

// A Windows-1252 body reads as ICU's converter reads it (stopping at a byte it can't read, and then
// falling back to ISO Latin-1), every byte on its own and in a long mixed text.
TEST(GmailText, Windows1252ReadsAsIcuReadsIt)
{
    auto icu = [](const QByteArray &bytes) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter *converter = ucnv_open("windows-1252", &status);
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        QString out(bytes.size() * 2 + 16, Qt::Uninitialized);
        const char *source = bytes.constData();
        UChar *target = reinterpret_cast<UChar *>(out.data());
        ucnv_toUnicode(converter, &target, target + out.size(), &source, source + bytes.size(), nullptr, true, &status);
        ucnv_close(converter);
        if (U_FAILURE(status))
            return QString::fromLatin1(bytes);
        out.resize(target - reinterpret_cast<UChar *>(out.data()));
        return out;
    };
    QByteArray every;
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(decodeBodyText(one, QString("windows-1252")), icu(one)) << b;
        every += one;
    }
    EXPECT_EQ(decodeBodyText(every, QString("cp1252")), icu(every));
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "caf\xe9 \x93quoted\x94 \x80 ";
    EXPECT_EQ(decodeBodyText(text, QString("windows-1252")), icu(text));
}
