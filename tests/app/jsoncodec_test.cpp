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
