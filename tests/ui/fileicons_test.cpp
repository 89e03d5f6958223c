#include "support/testenv.h"
#include "ui/applicationicons.h"
#include "ui/fileicons.h"
#include "ui/uiservices.h"
#include "platform/desktopentries.h"

#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace mivel {
namespace {

TEST(FileIcons, AnExistingFileByItsOwnType)
{
    test::TempFolder folder;
    const QString text = folder.write(QStringLiteral("notes"), "just some words\n");
    EXPECT_EQ(FileIcons::iconNames(QUrl::fromLocalFile(text)).first(), QStringLiteral("text-plain"));
    EXPECT_EQ(FileIcons::iconNames(QUrl::fromLocalFile(folder.path())).first(), QStringLiteral("inode-directory"));
    EXPECT_FALSE(FileIcons::forFile(QUrl::fromLocalFile(text)).isNull());
}

TEST(FileIcons, AMissingFileByTheTypeItsNameSays)
{
    const QUrl pdf = QUrl::fromLocalFile(QStringLiteral("/nonexistent/trashed/Invoice.pdf"));
    const QStringList names = FileIcons::iconNames(pdf);
    EXPECT_EQ(names.first(), QStringLiteral("application-pdf"));
    EXPECT_TRUE(names.contains(QStringLiteral("x-office-document")));
    EXPECT_FALSE(FileIcons::forFile(pdf).isNull());
    // No type for the extension: what any unknown file gets.
    EXPECT_EQ(FileIcons::iconNames(QUrl::fromLocalFile(QStringLiteral("/nonexistent/thing.zzqx"))).first(),
              QStringLiteral("application-octet-stream"));
    EXPECT_TRUE(FileIcons::forFile(QUrl()).isNull());
}

bool loaded(ApplicationIcons &icons)
{
    icons.refresh();
    if (icons.isLoaded())
        return true;
    QEventLoop wait;
    QObject::connect(&icons, &ApplicationIcons::loaded, &wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    return icons.isLoaded();
}

// Reading the applications never holds up the caller: the first lookup finds nothing and
// asks for a reading of the desktop files, and the icons are there once it says so.
TEST(ApplicationIcons, ReadWithoutHoldingUpALookup)
{
    test::TempFolder data;
    data.write(QStringLiteral("applications/org.example.Editor.desktop"),
               "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\nIcon=accessories-text-editor\n");
    data.write(QStringLiteral("applications/org.example.Plain.desktop"),
               "[Desktop Entry]\nType=Application\nName=Plain\nExec=true\n");
    DesktopEntries entries({data.path()});
    ApplicationIcons icons(entries);
    EXPECT_EQ(icons.iconOf(QStringLiteral("org.example.Editor")), std::nullopt);
    ASSERT_TRUE(loaded(icons));
    EXPECT_EQ(icons.iconOf(QStringLiteral("org.example.Editor")), QStringLiteral("accessories-text-editor"));
    EXPECT_EQ(icons.iconOf(QStringLiteral("org.example.Plain")), std::nullopt);
    EXPECT_EQ(icons.iconOf(QStringLiteral("org.example.Missing")), std::nullopt);
}

TEST(FileIcons, ApplicationsByDesktopId)
{
    // The test's own applications folder ($XDG_DATA_HOME/applications).
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(apps);
    QFile entry(apps + QStringLiteral("/org.example.Files.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Files\nExec=true\nIcon=folder\n");
    entry.close();
    // Without the root's icons the kit knows no application.
    EXPECT_TRUE(FileIcons::forApplication(QStringLiteral("org.example.Files")).isNull());
    DesktopEntries entries;
    ApplicationIcons icons(entries);
    UiServices::instance().setApplicationIcons(&icons);
    ASSERT_TRUE(loaded(icons));
    EXPECT_FALSE(FileIcons::forApplication(QStringLiteral("org.example.Files")).isNull());
    EXPECT_TRUE(FileIcons::forApplication(QStringLiteral("org.example.Missing")).isNull());
    EXPECT_TRUE(FileIcons::forApplication(QString()).isNull());
    UiServices::instance().setApplicationIcons(nullptr);
}

} // namespace
} // namespace mivel
