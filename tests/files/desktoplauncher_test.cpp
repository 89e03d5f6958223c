// The launcher against its peers: a D-Bus double of the file manager's FileManager1 interface
// (ShowItems with file URIs), and stand-ins for xdg-open and gio that record their arguments.
#include "files/desktoplauncher.h"

#include "filestestsupport.h"
#include "support/fakeprograms.h"

#include <QDBusConnection>

using namespace mivel;
using namespace mivel::test;

namespace {

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        (void)startupId;
        shown << uris;
    }
};

QStringList recorded(const QString &file)
{
    return QString::fromUtf8(readAll(file)).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(DesktopLauncher, ShowsItemsThroughFileManager1AndFallsBackToTheFolder)
{
    HomeFolder home;
    const QString file = home.write("My Report #1.pdf", "x");
    FakePrograms programs;
    const QString log = home.file("xdg-open.log");
    programs.add("xdg-open", QStringLiteral("for a in \"$@\"; do echo \"$a\" >> '%1'; done\n").arg(log).toUtf8());
    FreedesktopLauncher launcher;

    // No file manager on the bus: its folder opens instead.
    ASSERT_TRUE(await(launcher.showItems({file})).has_value());
    EXPECT_EQ(recorded(log), QStringList{QUrl::fromLocalFile(home.path()).toString(QUrl::FullyEncoded)});

    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(await(launcher.showItems({file})).has_value());
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown[0], QStringList{"file://" + home.path() + "/My%20Report%20%231.pdf"});
}

TEST(DesktopLauncher, OpensWithXdgOpenOrGioLaunchAndNeverAnOption)
{
    HomeFolder home;
    const QString file = home.write("-rf.txt", "x");
    FakePrograms programs;
    const QString log = home.file("calls.log");
    for (const char *name : {"xdg-open", "gio"})
        programs.add(name, QStringLiteral("echo \"%1 $*\" >> '%2'\n").arg(QLatin1String(name), log).toUtf8());
    FreedesktopLauncher launcher;
    ASSERT_TRUE(await(launcher.open(file, {})).has_value());
    ASSERT_TRUE(await(launcher.open("https://example.org/a b", {})).has_value());
    ASSERT_TRUE(await(launcher.open(file, "/usr/share/applications/org.example.Viewer.desktop")).has_value());
    ASSERT_TRUE(await(launcher.open("/usr/share/applications/org.example.Viewer.desktop", {})).has_value());
    EXPECT_EQ(recorded(log), (QStringList{
                                 "xdg-open file://" + home.path() + "/-rf.txt",
                                 "xdg-open https://example.org/a%20b",
                                 "gio launch -- /usr/share/applications/org.example.Viewer.desktop file://" + home.path() + "/-rf.txt",
                                 "gio launch -- /usr/share/applications/org.example.Viewer.desktop",
                             }));
    programs.add("xdg-open", "echo 'no method available for opening' ; exit 3\n");
    const auto failed = await(launcher.open(file, {}));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "no method available for opening");
}

#include "desktoplauncher_test.moc"
