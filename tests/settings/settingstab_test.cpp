#include "settings/settingstab.h"
#include "ui/symbols.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace mivel;

TEST(SettingsTab, TheToolbarOrderAndRawValues)
{
    QStringList raws;
    for (SettingsTab tab : settingstab::all())
        raws << settingstab::rawValue(tab);
    EXPECT_EQ(raws, (QStringList{"general", "ai", "voice", "suggestions", "memory", "mail", "connections", "life",
                                 "home", "health", "iphone", "backup"}));
    for (SettingsTab tab : settingstab::all())
        EXPECT_EQ(settingstab::fromRaw(settingstab::rawValue(tab)), tab);
    EXPECT_EQ(settingstab::title(SettingsTab::AI), "AI");
}

// Every tab's toolbar button draws its own symbol, not the kit's mark for a name it doesn't know.
TEST(SettingsTab, EveryTabsSymbolIsDrawn)
{
    for (SettingsTab tab : settingstab::all())
        EXPECT_TRUE(Symbols::isKnown(settingstab::symbol(tab))) << qPrintable(settingstab::symbol(tab));
}

TEST(SettingsTab, ALinksTabItemChoosesTheTab)
{
    const struct {
        const char *link;
        std::optional<SettingsTab> tab;
    } cases[] = {
        {"mivel://settings?tab=voice", SettingsTab::Voice},
        {"mivel://settings?tab=Voice", std::nullopt}, // case-sensitive
        {"mivel://settings?tab=", std::nullopt},
        {"mivel://settings", std::nullopt},
        {"mivel://settings?tab=nothing", std::nullopt},
        {"mivel://settings?x=1&tab=home", SettingsTab::Home},
        {"mivel://settings?tab=memory&tab=ai", SettingsTab::Memory}, // the first decides
        {"mivel://settings?tab=bogus&tab=ai", std::nullopt},
        {"mivel://settings?tab=%61i", SettingsTab::AI},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingstab::fromLink(QUrl(QString::fromLatin1(c.link))), c.tab) << c.link;
}
