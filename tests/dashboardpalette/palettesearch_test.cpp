// The jump palette's search: which rows a query lists and in which order, the places a
// dashboard with given pages offers, and the rows' headings and identities.
#include "dashboard/palette/palettesearch.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

using S = DashboardSection;

PaletteCommand command(const char *title, const char *detail)
{
    return PaletteCommand{QString::fromUtf8(title), QString::fromUtf8(detail), QStringLiteral("sparkles"),
                          QStringLiteral("#A78BFA"), false, {}};
}

// The commands the examples below assume: "Update now" (whose detail names health) first.
QList<PaletteCommand> commands()
{
    return {command("Update now", "Mail, payments, health"), command("Plan my day", "Ask Mivel")};
}

// Every page, each offering every part of the table.
QList<PalettePage> allPages()
{
    QList<PalettePage> pages;
    for (S section : allDashboardSections()) {
        PalettePage page{section, {}};
        for (const PalettePlace &place : palettePlaceTable())
            if (place.section == section && place.focus)
                page.places << AreaDashboardPlace{place.title, place.detail, place.symbol, *place.focus};
        pages << page;
    }
    return pages;
}

// The rows as text: "do:Title", "go:Title", "ask:typed".
QStringList listed(const QString &query, const QList<PaletteCommand> &cmds, const QList<PalettePlace> &places)
{
    const PaletteRows rows = paletteRows(query, cmds, places);
    QStringList out;
    for (const PaletteRow &row : rows.rows)
        out << paletteRowIdentity(row, rows, cmds, places);
    return out;
}

QStringList go(std::initializer_list<const char *> titles)
{
    QStringList out;
    for (const char *title : titles)
        out << QStringLiteral("go:") + QString::fromUtf8(title);
    return out;
}

QString ask(const QString &typed)
{
    return QStringLiteral("do:") + paletteAskTitle(typed);
}

TEST(PaletteSearch, TheTableHoldsEighteenPlacesInOrder)
{
    const QList<PalettePlace> &table = palettePlaceTable();
    ASSERT_EQ(table.size(), 18);
    EXPECT_EQ(table[0], (PalettePlace{"Today", "Your day", S::Today, std::nullopt, "sun.max"}));
    EXPECT_EQ(table[7], (PalettePlace{"Blood work", "Health", S::Health, QStringLiteral("blood"), "drop"}));
    EXPECT_EQ(table[13], (PalettePlace{"Receipts", "Life", S::Life, QStringLiteral("vault"), "archivebox"}));
    EXPECT_EQ(table[17], (PalettePlace{"Home", "Lights, climate, the TV", S::Home, std::nullopt, "house"}));
    // Each section's own row carries its title and subtitle.
    for (S section : allDashboardSections()) {
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const PalettePlace &p) { return p.section == section && !p.focus; });
        ASSERT_NE(row, table.end());
        EXPECT_EQ(row->title, dashboardSectionTitle(section));
        EXPECT_EQ(row->detail, dashboardSectionSubtitle(section));
    }
}

TEST(PaletteSearch, QueriesListCommandsThenPlacesThenTheAskRow)
{
    const QList<PalettePlace> places = palettePlaces(allPages());
    ASSERT_EQ(places, palettePlaceTable());
    const QList<PaletteCommand> cmds = commands();
    struct Case {
        const char16_t *query;
        QStringList rows;
    };
    QStringList everything{QStringLiteral("do:Update now"), QStringLiteral("do:Plan my day")};
    for (const PalettePlace &place : places)
        everything << QStringLiteral("go:") + place.title;
    const Case cases[] = {
        // Nothing typed, or only spaces and tabs: every command, every place, no ask row.
        {u"", everything},
        {u"  \t ", everything},
        // "Update now" lists first through its detail; the health parts through theirs.
        {u"health",
         QStringList{"do:Update now"}
             + go({"Health", "Recovery", "Body and habits", "Food", "Sleep and heart", "Training", "Blood work"})
             + QStringList{ask("health")}},
        // Capitals match lower case; the ask row keeps the capitals as typed.
        {u"LIFE", go({"Life", "Subscriptions", "Bills", "Orders", "Receipts", "Documents"}) + QStringList{ask("LIFE")}},
        // Trimmed: no spaces inside the ask row's quotes; Health matches by its detail.
        {u"  food ", go({"Health", "Food"}) + QStringList{ask("food")}},
        {u"tv", go({"Home"}) + QStringList{ask("tv")}},
        {u"rec", go({"Recovery", "Receipts"}) + QStringList{ask("rec")}},
        {u"sleep", go({"Sleep and heart"}) + QStringList{ask("sleep")}},
        // Anywhere in the text, no word boundaries.
        {u"ood", go({"Health", "Food", "Blood work"}) + QStringList{ask("ood")}},
        {u"zebra", QStringList{ask("zebra")}},
        // A line break is not trimmed, so it is part of what must match.
        {u"food\n", QStringList{ask("food\n")}},
        {u"\nbills", QStringList{ask("\nbills")}},
        // A no-break space (a space separator) is trimmed like a space.
        {u"\u00A0bills\u2003", go({"Bills"}) + QStringList{ask("bills")}},
        // No folding of accents.
        {u"f\u00f3od", QStringList{ask(QString::fromUtf16(u"f\u00f3od"))}},
        // Lower-casing is Unicode's: a capital with an accent matches its small letter.
        {u"\u00c9", QStringList{ask(QString::fromUtf16(u"\u00c9"))}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(QString::fromUtf16(c.query), cmds, places), c.rows) << QString::fromUtf16(c.query).toStdString();
}

TEST(PaletteSearch, NonAsciiTextsAreLowerCasedInFull)
{
    const QList<PalettePlace> places{
        PalettePlace{QString::fromUtf16(u"\u00C9COLE"), QStringLiteral("Life"), S::Life, QStringLiteral("school"), {}},
        PalettePlace{QStringLiteral("Gas"), QString::fromUtf16(u"STRA\u00DFE"), S::Life, QStringLiteral("gas"), {}}};
    EXPECT_EQ(listed(QString::fromUtf16(u"\u00e9co"), {}, places),
              (QStringList{QString::fromUtf16(u"go:\u00C9COLE"), ask(QString::fromUtf16(u"\u00e9co"))}));
    EXPECT_EQ(listed(QString::fromUtf16(u"\u00dfe"), {}, places),
              (QStringList{QStringLiteral("go:Gas"), ask(QString::fromUtf16(u"\u00dfe"))}));
    // An ASCII key against a text with a capital accented letter elsewhere.
    EXPECT_EQ(listed(QStringLiteral("COLE"), {}, places),
              (QStringList{QString::fromUtf16(u"go:\u00C9COLE"), ask(QStringLiteral("COLE"))}));
}

TEST(PaletteSearch, ACommandTitledLikeAPlaceComesFirstWithItsOwnIdentity)
{
    const QList<PaletteCommand> cmds{command("Today", "Your plan")};
    const QList<PalettePlace> places = palettePlaces(allPages());
    EXPECT_EQ(listed(QStringLiteral("today"), cmds, places),
              (QStringList{"do:Today", "go:Today", ask("today")}));
}

TEST(PaletteSearch, OnlyPagesThatExistAndPartsTheyOfferArePlaces)
{
    struct Case {
        const char *name;
        QList<AreaDashboardPage> pages;
        QList<PalettePlace> places;
    };
    const PalettePlace life{"Life", "Money and documents", S::Life, std::nullopt, "wallet.bifold"};
    const PalettePlace bills{"Bills", "Life", S::Life, QStringLiteral("bills"), "doc.plaintext"};
    const PalettePlace subscriptions{"Subscriptions", "Life", S::Life, QStringLiteral("subscriptions"), "repeat"};
    const PalettePlace today{"Today", "Your day", S::Today, std::nullopt, "sun.max"};
    const PalettePlace house{"House bills", "Life", S::Life, QStringLiteral("house"), "house"};
    const AreaDashboardPlace billsOffer{"Bills", "Life", "doc.plaintext", "bills"};
    const AreaDashboardPlace subscriptionsOffer{"Subscriptions", "Life", "repeat", "subscriptions"};
    const Case cases[] = {
        {"no pages", {}, {}},
        // A page with no parts: its section only, not the table's parts for it.
        {"a bare life page", {AreaDashboardPage{"life", {}, {}, {}, {}, {}, {}}}, {life}},
        // The page's parts in the table's order and looks, whatever order the page gives.
        {"life with two parts",
         {AreaDashboardPage{"life", {}, {}, {}, {}, {}, {billsOffer, subscriptionsOffer}}},
         {life, subscriptions, bills}},
        // A part the table lacks follows its section's rows; a name that is no section is dropped.
        {"an extra part and a stray page",
         {AreaDashboardPage{"garden", {}, {}, {}, {}, {}, {}},
          AreaDashboardPage{"life", {}, {}, {}, {}, {}, {AreaDashboardPlace{"House bills", "Life", "house", "house"}, billsOffer}}},
         {life, bills, house}},
        // Sections in their order; a second page for a section is not the one kept.
        {"two sections",
         {AreaDashboardPage{"life", {}, {}, {}, {}, {}, {}}, AreaDashboardPage{"today", {}, {}, {}, {}, {}, {}},
          AreaDashboardPage{"life", {}, {}, {}, {}, {}, {billsOffer}}},
         {today, life}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(palettePlaces(dashboardPagesOf(c.pages)), c.places) << c.name;
}

TEST(PaletteSearch, HeadingsShowOnlyWhileNothingIsTyped)
{
    const QList<PaletteCommand> cmds = commands();
    const QList<PalettePlace> places = palettePlaces(allPages());
    const PaletteRows all = paletteRows(u"", cmds, places);
    EXPECT_EQ(paletteHeading(all, 0), QStringLiteral("Do"));
    EXPECT_EQ(paletteHeading(all, 1), QString());
    EXPECT_EQ(paletteHeading(all, 2), QStringLiteral("Go to"));
    EXPECT_EQ(paletteHeading(all, 3), QString());
    const PaletteRows typed = paletteRows(u"h", cmds, places);
    for (qsizetype i = 0; i < typed.rows.size(); ++i)
        EXPECT_EQ(paletteHeading(typed, i), QString()) << i;
    // Without commands the places still get their heading.
    EXPECT_EQ(paletteHeading(paletteRows(u"", {}, places), 0), QStringLiteral("Go to"));
}

TEST(PaletteSearch, TheListGrowsBy34PointsARowUpTo420)
{
    EXPECT_EQ(paletteListHeight(0), 52);
    EXPECT_EQ(paletteListHeight(3), 154);
    EXPECT_EQ(paletteListHeight(10), 392);
    EXPECT_EQ(paletteListHeight(11), 420);
    EXPECT_EQ(paletteListHeight(25), 420);
}

} // namespace
} // namespace mivel
