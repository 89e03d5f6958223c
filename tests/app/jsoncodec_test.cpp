#include "app/jsoncodec.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;

namespace {
enum class Colour { Red, Blue };

struct Inner {
    int n = 0;
    static auto jsonFields() { return std::tuple{json::field("n", &Inner::n)}; }
};

struct Record {
    QString id;
    QDateTime date;
    std::optional<QString> note;
    std::vector<Inner> items;
    Colour colour = Colour::Red;
    double score = 0;
    bool pinned = true;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Record::id),         json::field("date", &Record::date),
                          json::field("note", &Record::note),     json::field("items", &Record::items),
                          json::field("colour", &Record::colour), json::field("score", &Record::score),
                          json::fieldOr("pinned", &Record::pinned)};
    }
};
} // namespace

template<>
struct mivel::json::EnumNames<Colour> {
    static constexpr std::pair<Colour, const char *> values[] = {{Colour::Red, "red"}, {Colour::Blue, "blue"}};
};

TEST(JsonCodec, RecordRoundTripsWithTheChosenDateForm)
{
    Record r;
    r.id = QStringLiteral("a");
    r.date = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    r.items = {{1}, {2}};
    r.colour = Colour::Blue;
    r.score = 0.5;

    auto bytes = json::encode(r);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("\"date\":1767225600")) << bytes->toStdString();
    EXPECT_FALSE(bytes->contains("note")); // absent optionals are left out

    const json::Options since2001{json::DateForm::SecondsSince2001};
    auto old = json::encode(r, since2001);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->contains("\"date\":788918400")) << old->toStdString();

    auto back = json::decode<Record>(*old, since2001);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(back->date, r.date);
    EXPECT_EQ(back->items.size(), 2u);
    EXPECT_EQ(back->colour, Colour::Blue);
}

TEST(JsonCodec, DecodeErrorsNameTheKey)
{
    struct Case {
        const char *json;
        const char *inError;
    } cases[] = {
        {R"({"date":0,"items":[],"colour":"red","score":1})", "\"id\": missing"},
        {R"({"id":"a","date":"x","items":[],"colour":"red","score":1})", "\"date\""},
        {R"({"id":"a","date":0,"items":[{"n":1.5}],"colour":"red","score":1})", "\"items\": [0]: \"n\""},
        {R"({"id":"a","date":0,"items":[],"colour":"green","score":1})", "unknown case"},
        {R"([1])", "expected an object"},
        {R"()", "not one JSON document"},
        {R"({"id":"a"} {"id":"b"})", "not valid JSON"},
    };
    for (const Case &c : cases) {
        auto r = json::decode<Record>(QByteArray(c.json));
        ASSERT_FALSE(r) << c.json;
        EXPECT_TRUE(r.error().contains(QLatin1String(c.inError))) << c.json << " -> " << r.error().toStdString();
    }
}

TEST(JsonCodec, MissingDefaultedFieldKeepsDefaultAndNullOptionalIsEmpty)
{
    auto r = json::decode<Record>(R"({"id":"a","date":0,"note":null,"items":[],"colour":"red","score":1})");
    ASSERT_TRUE(r) << r.error().toStdString();
    EXPECT_TRUE(r->pinned);
    EXPECT_FALSE(r->note.has_value());
}

TEST(JsonCodec, BareValuesAndNonFiniteNumbers)
{
    EXPECT_EQ(*json::decode<QString>("\"hello\""), QStringLiteral("hello"));
    EXPECT_EQ(*json::decode<int>(" 42 "), 42);
    EXPECT_EQ(*json::encode(QStringLiteral("x")), QByteArray("\"x\""));
    EXPECT_FALSE(json::encode(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(json::encode(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(json::decode<int>("1e300"));
}

// A number is written as reading its text gives it back, so a value written equals the value
// read from the saved text, whole numbers beyond 2^53 included (QJsonValue keeps those as
// doubles, its reader gives integers).
TEST(JsonCodec, ANumberWrittenIsTheValueItsTextReadsAs)
{
    for (const double x : {0.0, -0.0, 0.5, 8123.0, 1e15, 9007199254740992.0, 9007199254740994.0,
                           3333333333333333504.0, -3.3e18, -9223372036854775808.0, 9223372036854775808.0, 1e19, 1e300,
                           -2.5e-300}) {
        Record r;
        r.id = QStringLiteral("a");
        r.date = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
        r.score = x;
        const auto value = json::toValue(r);
        const auto text = json::encode(r);
        ASSERT_TRUE(value);
        ASSERT_TRUE(text);
        const auto read = json::parse(*text);
        ASSERT_TRUE(read) << text->constData();
        EXPECT_EQ(*read, *value) << x << ": " << text->constData();
        const auto back = json::decode<Record>(*text);
        ASSERT_TRUE(back) << text->constData();
        EXPECT_EQ(back->score, x) << text->constData();
    }
}
