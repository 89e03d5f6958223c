// Showing and revealing a folder: python3-dbusmock serves org.freedesktop.FileManager1 on a
// private bus and records the call (ShowFolders, or ShowItems, with the folder's file URL, a
// space and a "#" escaped); without a file manager on the bus, or with one that fails, the folder
// (to show) or its parent (to reveal) is opened instead; a path that isn't there is refused
// before anything is asked.
#include "platform/foldershower.h"

#include "support/coro.h"
#include "support/privatebus.h"
#include "support/wait.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// A bare dbusmock object with ShowFolders and ShowItems added (failing with `error` when given).
class FileManagerMock
{
public:
    FileManagerMock(const test::PrivateBus &bus, QDBusConnection &connection, const QString &error = {})
        : m_connection(connection)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), kService, kPath, kService});
        m_up = test::waitUntil([&] { return connection.interface()->isServiceRegistered(kService).value(); },
                               std::chrono::seconds(10));
        if (!m_up)
            return;
        const QString code = error.isEmpty() ? QString()
                                             : QStringLiteral("raise dbus.exceptions.DBusException('%1', name='org.freedesktop.DBus.Error.Failed')").arg(error);
        for (const QString &method : {QStringLiteral("ShowFolders"), QStringLiteral("ShowItems")}) {
            QDBusMessage adding = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                                 QStringLiteral("AddMethod"));
            adding << kService << method << QStringLiteral("ass") << QString() << code;
            m_up = m_up && connection.call(adding, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
        }
    }
    ~FileManagerMock()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    [[nodiscard]] bool up() const { return m_up; }
    // The URIs of each call of `method` so far.
    QList<QStringList> calls(const QString &method)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                          QStringLiteral("GetMethodCalls"));
        get << method;
        const QDBusMessage reply = m_connection.call(get, QDBus::Block, 10000);
        QList<QStringList> found;
        if (reply.arguments().isEmpty())
            return found;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong when = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> when >> arguments;
            list.endStructure();
            QStringList uris;
            if (!arguments.isEmpty()) {
                const QVariant first = arguments.first();
                uris = first.canConvert<QDBusArgument>() ? qdbus_cast<QStringList>(first.value<QDBusArgument>()) : first.toStringList();
            }
            found << uris;
        }
        list.endArray();
        return found;
    }

private:
    QDBusConnection &m_connection;
    QProcess m_process;
    bool m_up = false;
};

} // namespace

TEST(FolderShower, AskedOfTheFileManagerElseOpened)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock/__init__.py")))
        GTEST_FAIL() << "needs python3-dbusmock";
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QDBusConnection connection = bus.connect(QStringLiteral("folders-test"));
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/my project #2");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = home.path() + QStringLiteral("/notes.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QList<QUrl> opened;
    bool opens = true;
    FileManagerFolders shower(connection, [&](const QUrl &url) {
        opened << url;
        return opens;
    }, std::chrono::seconds(5));
    using Way = QCoro::Task<std::expected<void, QString>> (FileManagerFolders::*)(QString);
    const struct {
        const char *name;
        Way way;
        const char *method;
        QUrl fallback;        // opened when no file manager does it
        QStringList refused;  // paths turned down before anything is asked
    } cases[] = {
        {"shown", &FileManagerFolders::showFolder, "ShowFolders", QUrl::fromLocalFile(folder),
         {home.path() + QStringLiteral("/missing"), QStringLiteral("relative/folder"), QString(), file}},
        {"revealed in its parent", &FileManagerFolders::revealItem, "ShowItems", QUrl::fromLocalFile(home.path()),
         {home.path() + QStringLiteral("/missing"), QStringLiteral("relative/folder"), QString()}},
    };
    const QStringList uri{QString::fromUtf8(QUrl::fromLocalFile(folder).toEncoded())};
    ASSERT_TRUE(uri.value(0).endsWith(QStringLiteral("/my%20project%20%232"))) << uri.value(0).toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString method = QString::fromUtf8(c.method);
        opened.clear();
        opens = true;
        {
            FileManagerMock manager(bus, connection);
            ASSERT_TRUE(manager.up());
            const auto shown = test::await((shower.*c.way)(folder));
            ASSERT_TRUE(shown) << shown.error().toStdString();
            EXPECT_EQ(manager.calls(method), QList<QStringList>{uri});
            const QString other = method == QLatin1String("ShowItems") ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems");
            EXPECT_TRUE(manager.calls(other).isEmpty());
            EXPECT_TRUE(opened.isEmpty()); // the file manager did it
        }
        {
            FileManagerMock failing(bus, connection, QStringLiteral("no window"));
            ASSERT_TRUE(failing.up());
            ASSERT_TRUE(test::await((shower.*c.way)(folder)));
            EXPECT_EQ(opened, QList<QUrl>{c.fallback});
        }
        // Nobody serves the interface now: opened, and a fallback that fails says so.
        ASSERT_TRUE(test::waitUntil([&] { return !connection.interface()->isServiceRegistered(kService).value(); }));
        opened.clear();
        ASSERT_TRUE(test::await((shower.*c.way)(folder)));
        EXPECT_EQ(opened, QList<QUrl>{c.fallback});
        opens = false;
        EXPECT_FALSE(test::await((shower.*c.way)(folder)));

        opened.clear();
        opens = true;
        for (const QString &path : c.refused)
            EXPECT_FALSE(test::await((shower.*c.way)(path))) << path.toStdString();
        EXPECT_TRUE(opened.isEmpty());
    }
    // A file is revealed too, in its folder.
    ASSERT_TRUE(test::await(shower.revealItem(file)));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(home.path())});
}
