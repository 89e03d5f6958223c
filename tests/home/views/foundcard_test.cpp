// The found-devices card's rules: what is shown (no host, or a host not controlled yet), what
// can be connected, the row order, the TV detail, the reasons, and that two same-named things at
// two addresses stay two rows whose Connect names the right one.
#include "home/views/foundcard.h"
#include "home/views/modesrow.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace mivel;
using HomeScan::Found;
using HomeScan::What;

namespace {

Found thing(What what, const char *name, std::optional<QString> host = std::nullopt, std::optional<tv::TVBrand> brand = std::nullopt)
{
    Found f;
    f.what = what;
    f.name = QString::fromUtf8(name);
    f.host = std::move(host);
    f.brand = brand;
    return f;
}

QStringList titles(const QList<FoundRow> &rows)
{
    QStringList list;
    for (const FoundRow &row : rows)
        list << row.title;
    return list;
}

} // namespace

TEST(FoundCard, ConnectableFirstInScanOrderAndKnownHostsLeftOut)
{
    const QList<Found> found{thing(What::cast, "A", QStringLiteral("192.168.1.5")), thing(What::hue, "B", QStringLiteral("192.168.1.6")),
                             thing(What::sonos, "C"), thing(What::tv, "D", QStringLiteral("192.168.1.8")),
                             thing(What::shelly, "Known plug", QStringLiteral("192.168.1.9")), thing(What::wled, "No host")};
    const QList<FoundRow> rows = foundRows(found, {QStringLiteral("192.168.1.9"), QString()});
    EXPECT_EQ(titles(rows), (QStringList{"B", "D", "No host", "A", "C"}));
    EXPECT_TRUE(rows[0].reason.isEmpty());
    EXPECT_EQ(rows[3].reason, QStringLiteral("No way in from this computer"));
    EXPECT_EQ(rows[4].reason, QStringLiteral("Not yet"));
}

TEST(FoundCard, WhatCanBeConnectedAndWhy)
{
    struct Case {
        Found found;
        bool connectable;
        const char *detail;
        const char *reason;
    } cases[] = {
        {thing(What::tv, "Bedroom", std::nullopt, tv::TVBrand::androidTV), true, "Android TV", ""},
        {thing(What::tv, "Den", QStringLiteral("192.168.1.4")), true, "TV", ""},
        {thing(What::tv, "Nowhere"), false, "TV", "No way in from this computer"},
        {thing(What::tv, "Samsung Q80", QStringLiteral("192.168.1.4"), tv::TVBrand::samsung), true, "TV", ""},
        {thing(What::tv, "Living room · LG webOS", QStringLiteral("192.168.1.4"), tv::TVBrand::lg), true, "LG TV", ""},
        {thing(What::matterSetup, "Plug"), false, "Matter device, ready to add", "Matter connects in a later update"},
        {thing(What::homeKit, "Bridge"), false, "Apple Home accessory", "Worked through your home shortcuts"},
        {thing(What::nanoleaf, "Shapes"), true, "Nanoleaf light", ""},
        {thing(What::airplay, "Speaker"), false, "AirPlay device", "No way in from this computer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.found.name.toStdString());
        const QList<FoundRow> rows = foundRows({c.found}, {});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].connectable, c.connectable);
        EXPECT_EQ(rows[0].detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(rows[0].reason, QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(foundRows({thing(What::tv, "Living room · LG webOS", std::nullopt, tv::TVBrand::lg)}, {})[0].title,
              QStringLiteral("Living room"));
}

TEST(FoundCard, TwoSameNamedPlugsAreTwoRowsAndConnectNamesTheOnePressed)
{
    FoundCardModel card;
    QSignalSpy asked(&card, &FoundCardModel::connectRequested);
    card.show({thing(What::shelly, "Plug", QStringLiteral("192.168.1.20")), thing(What::shelly, "Plug", QStringLiteral("192.168.1.21")),
               thing(What::sonos, "Move")},
              {}, true);
    EXPECT_EQ(card.status(), QStringLiteral("looking…"));
    ASSERT_EQ(card.rows().size(), 3);
    EXPECT_NE(card.rows()[0].toMap().value("key"), card.rows()[1].toMap().value("key"));
    card.connectRow(1);
    card.connectRow(2); // no Connect on a row with a reason
    card.connectRow(7);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].value<Found>().host, QStringLiteral("192.168.1.21"));
    card.show({}, {}, false);
    EXPECT_EQ(card.status(), QStringLiteral("found, not touched"));
    EXPECT_TRUE(card.rows().isEmpty());
}

TEST(HomeModesRow, PillsLightOnlyWhatActiveNamesExactly)
{
    const HomeMode evening{QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}")), QStringLiteral("Evening"),
                           QStringLiteral("moon.fill")};
    const QString id = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    const auto lit = [&](std::optional<QString> active) {
        QStringList on;
        for (const ModePill &p : modePills({evening}, {QStringLiteral("off"), QStringLiteral("Porch"), QStringLiteral("Porch")}, true,
                                           active, true))
            if (p.lit)
                on << p.title;
        return on;
    };
    EXPECT_EQ(lit(std::nullopt), QStringList{});
    EXPECT_EQ(lit(QStringLiteral("off")), QStringList{"Everything off"});
    EXPECT_EQ(lit(QStringLiteral("shortcut:off")), QStringList{"off"});
    EXPECT_EQ(lit(id), QStringList{"Evening"});
    EXPECT_EQ(lit(id.toLower()), QStringList{});
    EXPECT_EQ(lit(QStringLiteral("Put back")), QStringList{});
    const QList<ModePill> pills = modePills({evening}, {QStringLiteral("off"), QStringLiteral("Porch"), QStringLiteral("Porch")}, true, {}, true);
    QStringList order;
    for (const ModePill &p : pills)
        order << p.title;
    EXPECT_EQ(order, (QStringList{"Everything off", "Evening", "off", "Porch", "Put back"}));
    EXPECT_TRUE(modePills({}, {}, false, QStringLiteral("off"), false).isEmpty());

    HomeModesRow row;
    QSignalSpy shortcut(&row, &HomeModesRow::runShortcut), mode(&row, &HomeModesRow::run), off(&row, &HomeModesRow::allOff),
        back(&row, &HomeModesRow::putBack);
    row.show({evening}, {QStringLiteral("off"), QStringLiteral("Porch")}, true, {}, true);
    for (int i = 0; i < 5; ++i)
        row.press(i);
    EXPECT_EQ(off.size(), 1);
    EXPECT_EQ(back.size(), 1);
    ASSERT_EQ(mode.size(), 1);
    EXPECT_EQ(mode[0][0].toUuid(), evening.id);
    ASSERT_EQ(shortcut.size(), 2);
    EXPECT_EQ(shortcut[0][0].toString(), QStringLiteral("off")) << "the bare name, never the shortcut: form";
    EXPECT_EQ(shortcut[1][0].toString(), QStringLiteral("Porch"));
}

// A device that needs connecting again is offered again: only connections with a device that
// answers keep their host off the found card.
TEST(FoundCard, ADeviceThatDoesntAnswerIsOfferedAgain)
{
    auto device = [](const char *id, bool unreachable) {
        HomeDevice d{QString::fromLatin1(id), QStringLiteral("Thing"), {}, QStringLiteral("light"), QStringLiteral("local")};
        d.unreachable = unreachable;
        return d;
    };
    const QList<HeldConnection> held{{QStringLiteral("br"), QStringLiteral("192.168.1.2")},
                                     {QStringLiteral("plug"), QStringLiteral("192.168.1.3")},
                                     {QStringLiteral("tv:1"), QStringLiteral("192.168.1.4")},
                                     {QStringLiteral("new"), QStringLiteral("192.168.1.5")}};
    const QList<HomeDevice> devices{device("local:br:1", true), device("local:br:2", false), device("local:plug:0", true),
                                    device("tv:1", true), device("local:bridge:0", false)};
    EXPECT_EQ(controlledHosts(held, devices), (QSet<QString>{QStringLiteral("192.168.1.2"), QStringLiteral("192.168.1.5")}));
}
