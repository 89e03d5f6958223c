#include "platform/desktopentries.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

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

// The default application of a MIME type, as the user's and the system's mimeapps.list files
// name it, read as xdg-mime (xdg-utils) reads them: an id not installed is passed over, the
// user's file comes before the system's. The calendar app falls back to the Calendar category.
TEST(DesktopEntries, TheDefaultHandlerIsTheOneXdgMimeNames)
{
    const QString config = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CONFIG_HOME"));
    ASSERT_FALSE(config.isEmpty());
    const QString userList = config + QStringLiteral("/mimeapps.list");
    test::TempFolder system;
    system.write("applications/org.gnome.Calendar.desktop", "[Desktop Entry]\nType=Application\nName=Calendar\nExec=true\nCategories=GNOME;Calendar;\n");
    system.write("applications/evolution.desktop", "[Desktop Entry]\nType=Application\nName=Evolution\nExec=true\nCategories=Office;Calendar;\n");
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");

    struct Case {
        const char *what;
        QByteArray user;   // the user's mimeapps.list; empty: none
        QByteArray shared; // the system's applications/mimeapps.list; empty: none
        std::optional<QString> handler;
        QString calendar;
    } cases[] = {
        {"the user's choice", "[Default Applications]\ntext/calendar=evolution.desktop\n",
         "[Default Applications]\ntext/calendar=org.gnome.Calendar.desktop\n", "evolution", "evolution"},
        {"one not installed is passed over",
         "[Added Associations]\ntext/calendar=evolution.desktop;\n[Default Applications]\ntext/calendar=korganizer.desktop;\n",
         "[Default Applications]\ntext/calendar=org.gnome.Calendar.desktop;\n", "org.gnome.Calendar", "org.gnome.Calendar"},
        {"the system's default", "", "[Default Applications]\ntext/calendar=evolution.desktop;\n", "evolution", "evolution"},
        {"no default: the first calendar app", "[Default Applications]\ntext/html=evolution.desktop\n", "", std::nullopt,
         "evolution"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(userList);
        QFile::remove(system.file("applications/mimeapps.list"));
        if (!c.user.isEmpty())
        {
            QDir().mkpath(config);
            QFile file(userList);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.user);
        }
        if (!c.shared.isEmpty())
            system.write("applications/mimeapps.list", c.shared);

        DesktopEntries entries;
        const std::optional<DesktopEntry> handler = entries.defaultFor(QStringLiteral("text/calendar"));
        EXPECT_EQ(handler ? std::optional(handler->id) : std::nullopt, c.handler);
        const std::optional<DesktopEntry> calendar = entries.calendarApplication();
        EXPECT_EQ(calendar ? calendar->id : QString(), c.calendar);

        QProcess xdgMime;
        xdgMime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/calendar")});
        ASSERT_TRUE(xdgMime.waitForFinished(20000)) << "xdg-mime (xdg-utils) must be installed";
        QString named = QString::fromUtf8(xdgMime.readAllStandardOutput()).trimmed();
        if (named.endsWith(QLatin1String(".desktop")))
            named.chop(8);
        EXPECT_EQ(named.isEmpty() ? std::nullopt : std::optional(named), c.handler) << "as xdg-mime reads the files";
    }
    QFile::remove(userList);
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    if (!savedDesktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
}

// A mimeapps.list's defaults in their order, ".desktop" dropped, from its one group alone.
TEST(DesktopEntries, ReadsTheDefaultsOfAMimeappsList)
{
    const QByteArray list = "# comment\n[Added Associations]\ntext/calendar=added.desktop;\n"
                            "[Default Applications]\ntext/calendar = first.desktop;second.desktop;first.desktop;;\n"
                            "text/calendar-x=other.desktop\nx-scheme-handler/mailto=mail.desktop\n";
    EXPECT_EQ(DesktopEntries::defaultsIn(list, "text/calendar"), (QStringList{"first", "second"}));
    EXPECT_EQ(DesktopEntries::defaultsIn(list, "x-scheme-handler/mailto"), QStringList{"mail"});
    EXPECT_TRUE(DesktopEntries::defaultsIn(list, "text/html").isEmpty());
    EXPECT_EQ(DesktopEntries::mimeappsFiles({"/c"}, {"/d"}, {"GNOME"}),
              (QStringList{"/c/gnome-mimeapps.list", "/c/mimeapps.list", "/d/applications/gnome-mimeapps.list",
                           "/d/applications/mimeapps.list"}));
}
