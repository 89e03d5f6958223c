#include "agent/chat/card.h"
#include "agent/tooltestsupport.h"
#include "trips/flightprices.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

using namespace mivel;

namespace {

using Opt = std::optional<QString>;

Opt o(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(FlightPrices, TheCasablancaMilanRoundTrip)
{
    const FlightPrices tool;
    const auto links = tool.links(QStringLiteral("Casablanca"), QStringLiteral("Milan"), o("cmn "), o("mxp"),
                                  o("2026-10-14"), o("2026-10-20"));
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].site, QStringLiteral("Google Flights"));
    const QUrl google(links[0].url);
    EXPECT_EQ(QUrlQuery(google).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("Flights from Casablanca to Milan on 2026-10-14 returning 2026-10-20"));
    EXPECT_EQ(QUrlQuery(google).queryItemValue(QStringLiteral("hl")), QStringLiteral("en"));
    EXPECT_EQ(links[1].url, QStringLiteral("https://www.skyscanner.net/transport/flights/cmn/mxp/261014/261020/"));
    EXPECT_EQ(links[2].url, QStringLiteral("https://www.kayak.com/flights/CMN-MXP/2026-10-14/2026-10-20"));
}

// What the model writes never becomes part of an address's structure.
TEST(FlightPrices, ModelTextCantInjectIntoTheAddresses)
{
    const FlightPrices tool;
    struct Case {
        const char *name;
        Opt fromCode, toCode, date, back;
        int count;
    };
    const Case cases[] = {
        {"four letters", o("CMNX"), o("MXP"), o("2026-10-14"), {}, 1},
        {"two letters", o("CM"), o("MXP"), o("2026-10-14"), {}, 1},
        {"dot dot slash", o("../"), o("MXP"), o("2026-10-14"), {}, 1},
        {"digits", o("C1N"), o("MXP"), o("2026-10-14"), {}, 1},
        {"words for a date", o("CMN"), o("MXP"), o("next Friday"), {}, 2},
        {"loose date", o("CMN"), o("MXP"), o("2026-1-4"), {}, 2},
        {"impossible date", o("CMN"), o("MXP"), o("2026-02-30"), {}, 2},
        {"date with a path", o("CMN"), o("MXP"), o("2026-10-14/../../x"), {}, 2},
        {"one way", o("CMN"), o("MXP"), o("2026-10-14"), {}, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tool.links(QStringLiteral("A"), QStringLiteral("B"), c.fromCode, c.toCode, c.date, c.back).size(), c.count)
            << c.name;
    const auto sneaky = tool.links(QStringLiteral("Rome&hl=xx#frag"), QStringLiteral("Milan+Paris=1"), {}, {}, {}, {});
    const QUrl url(sneaky[0].url);
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("hl")), QStringLiteral("en"));
    EXPECT_FALSE(url.hasFragment());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              QStringLiteral("Flights from Rome&hl=xx#frag to Milan+Paris=1"));
    const auto bad = tool.links(QStringLiteral("A"), QStringLiteral("B"), o("CMN"), o("MXP"), o("2026-10-14"), o("soon"));
    EXPECT_EQ(bad[2].url, QStringLiteral("https://www.kayak.com/flights/CMN-MXP/2026-10-14"));
    EXPECT_EQ(bad[1].url, QStringLiteral("https://www.skyscanner.net/transport/flights/cmn/mxp/261014/"));
}

TEST(FlightPrices, HostsMustBeHttpsHostsOnly)
{
    FlightPrices::Hosts hosts;
    hosts.google = QStringLiteral("file:///etc");
    hosts.skyscanner = QStringLiteral("https://www.skyscanner.de");
    hosts.kayak = QStringLiteral("https://evil.example/phish?x=");
    const FlightPrices tool(hosts);
    const auto links = tool.links(QStringLiteral("A"), QStringLiteral("B"), o("CMN"), o("MXP"), o("2026-10-14"), {});
    EXPECT_TRUE(links[0].url.startsWith(QStringLiteral("https://www.google.com/travel/flights?q=")));
    EXPECT_TRUE(links[1].url.startsWith(QStringLiteral("https://www.skyscanner.de/transport/flights/")));
    EXPECT_TRUE(links[2].url.startsWith(QStringLiteral("https://www.kayak.com/flights/")));
}

TEST(FlightPrices, RunShowsTheCardAndRepliesWithTheSitesShown)
{
    const FlightPrices tool;
    struct Case {
        ToolArguments arguments;
        const char *subtitle;
        QStringList sites;
    };
    const Case cases[] = {
        {{{QStringLiteral("from"), QStringLiteral("Casablanca")}, {QStringLiteral("to"), QStringLiteral("Milan")}},
         "Any date",
         {QStringLiteral("Google Flights")}},
        {{{QStringLiteral("from"), QStringLiteral("Casablanca")},
          {QStringLiteral("to"), QStringLiteral("Milan")},
          {QStringLiteral("from_code"), QStringLiteral("CMN")},
          {QStringLiteral("to_code"), QStringLiteral("MXP")},
          {QStringLiteral("date"), QStringLiteral("2026-10-14")},
          {QStringLiteral("return_date"), QStringLiteral("2026-10-20")}},
         nullptr,
         {QStringLiteral("Google Flights"), QStringLiteral("Skyscanner"), QStringLiteral("Kayak")}},
    };
    for (const Case &c : cases) {
        test::FakeToolContext context;
        const auto reply = QCoro::waitFor(tool.run(c.arguments, context));
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(context.shown.size(), 1);
        const auto *list = std::get_if<Card::ListCard>(&context.shown[0].value);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title, QStringLiteral("Live prices · Casablanca → Milan"));
        if (c.subtitle)
            EXPECT_EQ(list->subtitle, QString::fromUtf8(c.subtitle));
        else
            EXPECT_TRUE(list->subtitle.contains(QStringLiteral(" – ")));
        QStringList rows;
        for (const auto &row : list->rows)
            rows << row.title;
        EXPECT_EQ(rows, c.sites);
        const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
        EXPECT_EQ(answer.value(QStringLiteral("shown")).toVariant().toStringList(), c.sites);
        EXPECT_TRUE(reply->text.startsWith(QStringLiteral("{\"note\":\"The user sees a card"))) << reply->text.toStdString();
    }
    EXPECT_EQ(tool.schema().value(QStringLiteral("required")).toArray(),
              (QJsonArray{QStringLiteral("from"), QStringLiteral("to")}));
}

} // namespace
