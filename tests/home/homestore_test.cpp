// The device store: merging what backends report, keeping the user's name and room, and a
// damaged record that never costs the others.
#include "home/homestore.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;

namespace {

HomeDevice device(const QString &id, const QString &name, std::optional<bool> on = std::nullopt)
{
    HomeDevice d{id, name, QStringLiteral("Office"), QStringLiteral("light"), QStringLiteral("local")};
    if (on) {
        d.state = HomeState{};
        d.state->on = on;
    }
    return d;
}

QJsonArray fileDevices(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("devices")).toArray();
}

} // namespace

TEST(HomeStore, MergeKeepsNameRoomKindAndBackendAndTakesStateAndReachability)
{
    test::TempFolder folder;
    HomeStore store(folder.file(QStringLiteral("home-devices.json")));
    HomeDevice lamp = device(QStringLiteral("local:a:1"), QStringLiteral("Desk lamp"), true);
    lamp.unreachable = true;
    lamp.lastSeen = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
    store.merge({lamp, device(QStringLiteral("local:a:2"), QStringLiteral("Shelf"), false)});

    HomeDevice reported = device(QStringLiteral("local:a:1"), QStringLiteral("Hue light"));
    reported.room.clear();
    reported.kind = QStringLiteral("plug");
    store.merge({reported}); // no state, no lastSeen, no unreachable

    const QList<HomeDevice> saved = store.devices();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].name, QStringLiteral("Desk lamp"));
    EXPECT_EQ(saved[0].room, QStringLiteral("Office"));
    EXPECT_EQ(saved[0].kind, QStringLiteral("light"));
    EXPECT_EQ(saved[0].state, lamp.state) << "a report without state keeps the stored one";
    EXPECT_EQ(saved[0].lastSeen, lamp.lastSeen);
    EXPECT_FALSE(saved[0].unreachable) << "a report without unreachable clears a stored true";
    EXPECT_EQ(saved[1].state->on, false) << "a device nobody reported stays as it was";

    // Two reports of one id in one merge: the first is appended, the second updates it.
    store.merge({device(QStringLiteral("tv:1"), QStringLiteral("TV"), false), device(QStringLiteral("tv:1"), QStringLiteral("Other"), true)});
    ASSERT_EQ(store.devices().size(), 3);
    EXPECT_EQ(store.devices()[2].name, QStringLiteral("TV"));
    EXPECT_EQ(store.devices()[2].state->on, true);

    // The file holds the same, owner-only.
    HomeStore again(folder.file(QStringLiteral("home-devices.json")));
    EXPECT_EQ(again.devices(), store.devices());
    EXPECT_EQ(QFile(folder.file(QStringLiteral("home-devices.json"))).permissions() & 0x0077, 0);
}

TEST(HomeStore, KeepRenamesOnlyWithANameAndAlwaysSetsTheRoom)
{
    HomeStore store(std::nullopt);
    store.merge({device(QStringLiteral("d"), QStringLiteral("Lamp"), true)});
    HomeDevice edit = device(QStringLiteral("d"), QString());
    edit.room.clear();
    store.keep(edit);
    EXPECT_EQ(store.devices()[0].name, QStringLiteral("Lamp"));
    EXPECT_TRUE(store.devices()[0].room.isEmpty());
    store.keep(device(QStringLiteral("new"), QStringLiteral("Fan")));
    EXPECT_EQ(store.devices().size(), 2);
    store.remove(QStringLiteral("d"));
    ASSERT_EQ(store.devices().size(), 1);
    EXPECT_EQ(store.devices()[0].id, QStringLiteral("new"));
}

TEST(HomeStore, ABadRecordKeepsTheOthersAndIsWrittenBackAsRead)
{
    test::TempFolder folder;
    const QString path = folder.write(
        QStringLiteral("home-devices.json"),
        R"({"devices":[{"id":"a","name":"Lamp","room":"","kind":"light","backend":"local"},
                       {"id":"b","name":"No room","kind":"plug","backend":"local"},
                       {"id":"c","name":"Fan","room":"Bed","kind":"fan","backend":"local","state":{"on":true}}]})");
    {
        HomeStore store(path);
        ASSERT_EQ(store.devices().size(), 2) << "one bad record doesn't empty the list";
        EXPECT_EQ(store.unreadableRecords(), 1);
        store.merge({device(QStringLiteral("d"), QStringLiteral("New"))});
    }
    const QJsonArray written = fileDevices(path);
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[2].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("New"));
    EXPECT_EQ(written[3].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("b"))
        << "the record that didn't decode is still in the file, after the readable ones";
    // The file as found was copied aside, and stays.
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("home-devices.unreadable-*.json")});
    ASSERT_EQ(aside.size(), 1);
    // Opened again a second later, the same records still don't read: the copy isn't made twice.
    QThread::msleep(1100);
    HomeStore again(path);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("home-devices.unreadable-*.json")}).size(), 1);
}

TEST(HomeStore, AFileThatIsNotJsonIsSetAsideAndTheStoreStartsEmpty)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("home-devices.json"), "{\"devices\": [");
    HomeStore store(path);
    EXPECT_TRUE(store.devices().isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("home-devices.unreadable-*.json")}).size(), 1);
}
