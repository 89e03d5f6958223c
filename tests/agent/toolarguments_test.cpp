// Tool argument readers and tools' JSON replies.
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"

#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

namespace {

ToolArguments withValue(const QJsonValue &value)
{
    return ToolArguments{{QStringLiteral("k"), value}};
}

} // namespace

TEST(ToolArguments, StringArg)
{
    const QString key = QStringLiteral("k");
    EXPECT_EQ(stringArg(key, withValue("  hello\n")), QString("hello"));
    EXPECT_EQ(stringArg(key, withValue("\u00a0hi\u2003")), QString("hi"));
    EXPECT_EQ(stringArg(key, withValue("   ")), std::nullopt);
    EXPECT_EQ(stringArg(key, withValue("")), std::nullopt);
    EXPECT_EQ(stringArg(key, withValue(5)), std::nullopt);
    EXPECT_EQ(stringArg(key, withValue(true)), std::nullopt);
    EXPECT_EQ(stringArg(key, withValue(QJsonArray{"a"})), std::nullopt);
    EXPECT_EQ(stringArg(key, {}), std::nullopt);
}

TEST(ToolArguments, BoolArg)
{
    const QString key = QStringLiteral("k");
    struct Case {
        QJsonValue value;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {true, true},   {false, false},  {"YES", true},        {"yes ", false},      {"True", true},
        {"1", true},    {"0", false},    {"on", false},        {"", false},          {"no", false},
        {1, std::nullopt}, {QJsonArray{}, std::nullopt},       {QJsonValue::Null, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(boolArg(key, withValue(c.value)), c.expected);
    }
    EXPECT_EQ(boolArg(key, {}), std::nullopt);
}

TEST(ToolArguments, StringListArg)
{
    const QString key = QStringLiteral("k");
    EXPECT_EQ(stringListArg(key, withValue(QJsonArray{"a", 3, "", " b"})), (QStringList{"a", "", " b"}));
    EXPECT_EQ(stringListArg(key, withValue(QJsonArray{1, true})), QStringList{});
    EXPECT_EQ(stringListArg(key, withValue("  one  ")), QStringList{"one"});
    EXPECT_EQ(stringListArg(key, withValue("  ")), QStringList{});
    EXPECT_EQ(stringListArg(key, withValue(7)), QStringList{});
    EXPECT_EQ(stringListArg(key, {}), QStringList{});
}

TEST(ToolArguments, NumberArg)
{
    const QString key = QStringLiteral("k");
    struct Case {
        QJsonValue value;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"2.5", 2.5},          {3, 3.0},              {-0.25, -0.25},     {"+4", 4.0},
        {"-1e3", -1000.0},     {".5", 0.5},           {"5.", 5.0},        {"1E-2", 0.01},
        {" 2", std::nullopt},  {"2 ", std::nullopt},  {"5kg", std::nullopt}, {"inf", std::nullopt},
        {"-Infinity", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1,5", std::nullopt},
        {"1e999", std::nullopt}, {"-1e999", std::nullopt}, {"1e-999", 0.0}, {"", std::nullopt},
        {".", std::nullopt},   {"e5", std::nullopt},  {"1e", std::nullopt}, {"١٢", std::nullopt},
        {true, std::nullopt},  {QJsonArray{1}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(numberArg(key, withValue(c.value)), c.expected);
    }
    // A number value that is not finite is refused like a text one.
    EXPECT_EQ(numberArg(key, withValue(std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(numberArg(key, withValue(std::nan(""))), std::nullopt);
}

TEST(JsonReply, AValueWithoutAJsonFormIsAnErrorNeverAnEmptyObject)
{
    const ToolReply reply = jsonReply(QJsonObject{{"used_percent", std::nan("")}});
    EXPECT_TRUE(reply.isError);
    EXPECT_NE(reply.text, "{}");
    EXPECT_TRUE(reply.text.startsWith("Couldn't write the reply: "));
    EXPECT_EQ(jsonReply(QJsonObject{{"ok", true}}), (ToolReply{R"({"ok":true})", false}));
}
