// The one JSON text writer, checked byte for byte against Python's json module (a real
// independent encoder).
#include "app/jsontext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

TEST(JsonText, CompactSortedAndUnescaped)
{
    const QJsonObject value{{"b", 1},
                            {"a", QJsonObject{{"y", QJsonArray{1.5, true, QJsonValue::Null}}, {"x", "a/b"}}},
                            {"é", "ünïcode \"q\" \\ \n\t\u0001"}};
    EXPECT_EQ(jsonText(value),
              QString(R"({"a":{"x":"a/b","y":[1.5,true,null]},"b":1,"é":"ünïcode \"q\" \\ \n\t\u0001"})"));
    EXPECT_EQ(jsonText(QJsonObject{}), QString("{}"));
    EXPECT_EQ(jsonText(QJsonValue(12345678901.0)), QString("12345678901"));
}

TEST(JsonText, KeysAreInCodePointOrder)
{
    // UTF-16 order puts U+FF5E before U+1F600; code-point order puts it after.
    const QJsonObject value{{QStringLiteral("😀"), 1}, {QStringLiteral("～"), 2}, {"a", 3}};
    EXPECT_EQ(jsonText(value), QString(R"({"a":3,"～":2,"😀":1})"));
}

TEST(JsonText, ValuesWithoutAJsonFormAreErrorsNeverAnEmptyObject)
{
    const QJsonValue bad[] = {
        QJsonObject{{"used_percent", std::numeric_limits<double>::infinity()}},
        QJsonObject{{"a", QJsonArray{std::nan("")}}},
        QJsonObject{{"text", QString(QChar(0xD800))}},
        QJsonValue(QJsonValue::Undefined),
    };
    for (const QJsonValue &value : bad) {
        const auto text = jsonText(value);
        ASSERT_FALSE(text.has_value());
        EXPECT_FALSE(text.error().isEmpty());
    }
}

TEST(JsonText, MatchesPythonsSortedCompactForm)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        GTEST_FAIL() << "python3 is not installed";
    const QJsonObject value{
        {"exit_code", 0},
        {"output", "total 8\ndrwx------ 2 me me 4096 /home/me\n… (cut)"},
        {"note", "It ran past 120 seconds and was stopped, with everything it started."},
        {"nested", QJsonObject{{"z", QJsonArray{-3, 2.5, false}}, {"B", "ß"}, {"a", QJsonValue::Null}}},
        {"Zebra", "\u001f\r\b\f"},
        {"😀", "astral"},
        {"～", "fullwidth"},
    };
    const QString ours = *jsonText(value);
    QProcess process;
    process.start(python, {"-c", "import json,sys; sys.stdout.write(json.dumps(json.loads(sys.stdin.read()), "
                                 "sort_keys=True, separators=(',', ':'), ensure_ascii=False))"});
    process.write(QJsonDocument(value).toJson());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(ours, QString::fromUtf8(process.readAllStandardOutput()));
}

// The big files' string writer: whatever a text holds, reading the written string gives the same
// text back, so a file loaded and saved again is written byte for byte the same. A lone half of a
// surrogate pair (from a file or a name that held one) used to come back as "?".
TEST(JsonText, AStringWrittenForAFileReadsBackAsTheSameText)
{
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"a pair", QStringLiteral("smile ") + high + low},
        {"a lone high half before a letter", QStringLiteral("m") + high + QStringLiteral("et")},
        {"a lone high half at the end", QStringLiteral("m") + high},
        {"a lone low half", low + QStringLiteral("x")},
        {"two high halves, then a low one", QString(high) + high + low},
        {"control characters and quotes", QStringLiteral("a\t\"b\"\\") + QChar(0) + QChar(0x1f)},
    };
    for (const auto &c : cases) {
        QByteArray written;
        appendJsonString(written, c.text);
        std::string writtenStd;
        appendJsonString(writtenStd, c.text);
        EXPECT_EQ(written, QByteArray::fromStdString(writtenStd)) << c.what;
        const QJsonDocument read = QJsonDocument::fromJson("[" + written + "]");
        ASSERT_TRUE(read.isArray()) << c.what << ": " << written.constData();
        EXPECT_EQ(read.array().at(0).toString(), c.text) << c.what << ": " << written.constData();
    }
    QByteArray pair;
    appendJsonString(pair, QString(high) + low);
    EXPECT_EQ(pair, QByteArray("\"\xF0\x9F\x98\x80\"")) << "a whole pair is written as UTF-8";
}
