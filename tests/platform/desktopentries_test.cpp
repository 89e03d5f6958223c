#include "platform/desktopentries.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(DesktopEntries, ParsesTheMainGroup)
{
    const QByteArray file = "# a comment\n"
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Files\n"
                            "Name[de]=Dateien\n"
                            "Name[de_AT]=Dateien (AT)\n"
                            "Icon=org.gnome.Nautilus\n"
                            "Categories=GNOME;Utility;FileManager;\n"
                            "StartupWMClass=org.gnome.Nautilus\n"
                            "[Desktop Action new-window]\n"
                            "Name=New Window\n";
    struct Case {
        QString locale;
        QString name;
    } cases[] = {{"en_US", "Files"}, {"de_DE", "Dateien"}, {"de_AT", "Dateien (AT)"}};
    for (const Case &c : cases) {
        const auto entry = DesktopEntries::parse(file, "org.gnome.Nautilus", c.locale);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->icon, "org.gnome.Nautilus");
        EXPECT_EQ(entry->categories, (QStringList{"GNOME", "Utility", "FileManager"}));
        EXPECT_EQ(entry->startupWMClass, "org.gnome.Nautilus");
    }
    EXPECT_EQ(DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=A\\sB\n", "x", "C")->name, "A B");
    // NoDisplay counts in the main group only: an action's doesn't hide the app.
    EXPECT_FALSE(DesktopEntries::parse(file, "x", "C")->noDisplay);
    EXPECT_TRUE(DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=H\nNoDisplay=true\n", "x", "C")->noDisplay);
    EXPECT_FALSE(
        DesktopEntries::parse("[Desktop Entry]\nType=Application\nName=H\n[Desktop Action a]\nNoDisplay=true\n", "x", "C")
            ->noDisplay);
}

TEST(DesktopEntries, RefusesWhatIsNotAVisibleApplication)
{
    const QByteArray cases[] = {
        "[Desktop Entry]\nType=Link\nName=Site\n",
        "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n",
        "[Desktop Entry]\nType=Application\n",
        "[Other Group]\nType=Application\nName=X\n",
        "",
        "\xff\xfe garbage \x00\x01",
    };
    for (const QByteArray &c : cases)
        EXPECT_FALSE(DesktopEntries::parse(c, "x", "C"));
}

TEST(DesktopEntries, FindsByIdAndWindowClassWithXdgPrecedence)
{
    test::TempFolder home;
    test::TempFolder system;
    system.write("applications/org.gnome.Calculator.desktop", "[Desktop Entry]\nType=Application\nName=Calculator\n");
    system.write("applications/kde4/okular.desktop", "[Desktop Entry]\nType=Application\nName=Okular\n");
    system.write("applications/firefox-esr.desktop",
                 "[Desktop Entry]\nType=Application\nName=Firefox ESR\nStartupWMClass=Firefox-esr\n");
    system.write("applications/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Shown\n");
    // The user's own files come first: a changed name, and a hidden one.
    home.write("applications/org.gnome.Calculator.desktop", "[Desktop Entry]\nType=Application\nName=My Calc\n");
    home.write("applications/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Shown\nHidden=true\n");
    DesktopEntries entries({home.path(), system.path()});

    EXPECT_EQ(entries.byId("org.gnome.Calculator")->name, "My Calc");
    EXPECT_EQ(entries.byId("kde4-okular")->name, "Okular");
    EXPECT_FALSE(entries.byId("hidden"));
    EXPECT_FALSE(entries.byId("missing"));

    struct Case {
        QString className;
        QString instance;
        std::optional<QString> id;
    } cases[] = {
        {"Firefox-esr", "Navigator", "firefox-esr"},  // StartupWMClass
        {"Kde4-okular", "okular", "kde4-okular"},     // id equal to the class, ignoring case
        {"Gnome-calculator", "calculator", "org.gnome.Calculator"}, // last part of a reverse-DNS id
        {"Unknown", "unknown", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto entry = entries.byWindowClass(c.className, c.instance);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id) << c.className.toStdString();
    }
}
