// The room editor over the real hub and device store: renames and moves kept on Done in one
// write, tidied (ends trimmed, an emptied name keeps the stored one, a room typed like one the
// home has is that room), nothing kept on Cancel, Forget at once, and a failed write told with
// the sheet still open and the edits in it.
#include "home/views/roomeditor.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"

#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

using namespace mivel;

namespace {

HomeDevice device(const char *id, const char *name, const char *room)
{
    return HomeDevice{QString::fromLatin1(id), QString::fromUtf8(name), QString::fromUtf8(room), QStringLiteral("light"),
                      QStringLiteral("local")};
}

struct Home {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    HomeHub hub{store, settings, {}, HomeHub::Shortcuts{folder.file(QStringLiteral("shortcuts"))}};

    Home()
    {
        settings.setValue(QStringLiteral("home.enabled"), true);
        store.merge({device("local:a:1", "Desk lamp", "Study"), device("local:a:2", "Floor lamp", "Study"),
                     device("local:a:3", "Kettle plug", "Kitchen")});
        test::await(hub.refresh());
    }
    QList<HomeDevice> study() const
    {
        QList<HomeDevice> list;
        for (const HomeDevice &d : store.devices())
            if (d.room == QLatin1String("Study"))
                list << d;
        return list;
    }
    // What the file holds, read by a store of its own.
    QList<HomeDevice> onDisk() const { return HomeStore(folder.file(QStringLiteral("home-devices.json"))).devices(); }
    QByteArray fileText() const
    {
        QFile file(folder.file(QStringLiteral("home-devices.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

const HomeDevice *byID(const QList<HomeDevice> &list, const char *id)
{
    for (const HomeDevice &d : list)
        if (d.id == QLatin1String(id))
            return &d;
    return nullptr;
}

} // namespace

TEST(HomeRoomEditor, DoneKeepsRenamesAndMovesTidiedAndIntoTheRoomsTheHomeHas)
{
    struct Case {
        const char *what;
        const char *name; // typed into the first row's Name; null: not touched
        const char *room; // typed into its Room
        const char *storedName;
        const char *storedRoom;
    } cases[] = {
        {"a rename, its ends trimmed", "  Reading lamp ", nullptr, "Reading lamp", "Study"},
        {"an emptied name keeps the stored one, the move still applies", "", "Hall", "Desk lamp", "Hall"},
        {"a name of spaces is an emptied name", "   ", nullptr, "Desk lamp", "Study"},
        {"a room typed like one the home has is that room: no second kitchen", nullptr, " kitchen ", "Desk lamp", "Kitchen"},
        {"an emptied room is no room", nullptr, "", "Desk lamp", ""},
        {"a new room is made as typed, trimmed", nullptr, "Attic  ", "Desk lamp", "Attic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        HomeRoomEditor editor(home.hub, QStringLiteral("Study"), home.study(), {QStringLiteral("Study"), QStringLiteral("Kitchen")});
        QSignalSpy closed(&editor, &HomeRoomEditor::closed);
        if (c.name)
            editor.setName(0, QString::fromUtf8(c.name));
        if (c.room)
            editor.setRoom(0, QString::fromUtf8(c.room));
        ASSERT_TRUE(editor.save());
        EXPECT_EQ(closed.size(), 1);
        for (const QList<HomeDevice> &list : {home.hub.devices(), home.onDisk()}) {
            const HomeDevice *edited = byID(list, "local:a:1");
            ASSERT_NE(edited, nullptr);
            EXPECT_EQ(edited->name, QString::fromUtf8(c.storedName));
            EXPECT_EQ(edited->room, QString::fromUtf8(c.storedRoom));
            // Nothing else changes, and nothing is lost.
            ASSERT_EQ(list.size(), 3);
            EXPECT_EQ(byID(list, "local:a:2")->name, QStringLiteral("Floor lamp"));
            EXPECT_EQ(byID(list, "local:a:3")->room, QStringLiteral("Kitchen"));
        }
    }
}

TEST(HomeRoomEditor, MovingEveryDeviceMergesTheRoomIntoAnotherWithNothingLost)
{
    Home home;
    HomeRoomEditor editor(home.hub, QStringLiteral("Study"), home.study(), {QStringLiteral("Study"), QStringLiteral("Kitchen")});
    editor.setRoom(0, QStringLiteral("KITCHEN"));
    editor.setRoom(1, QStringLiteral("Kitchen"));
    editor.setName(1, QStringLiteral("Desk lamp")); // two devices may share a name
    ASSERT_TRUE(editor.save());
    const QList<HomeDevice> saved = home.onDisk();
    ASSERT_EQ(saved.size(), 3);
    for (const HomeDevice &d : saved)
        EXPECT_EQ(d.room, QStringLiteral("Kitchen")) << d.id.toStdString();
    EXPECT_EQ(byID(saved, "local:a:2")->name, QStringLiteral("Desk lamp"));
    EXPECT_EQ(home.study().size(), 0);
}

TEST(HomeRoomEditor, CancelAndAnUntouchedDoneKeepTheFileAsItWas)
{
    Home home;
    const QByteArray before = home.fileText();
    ASSERT_FALSE(before.isEmpty());
    {
        HomeRoomEditor editor(home.hub, QStringLiteral("Study"), home.study(), {});
        QSignalSpy closed(&editor, &HomeRoomEditor::closed);
        editor.setName(0, QStringLiteral("Changed"));
        editor.setRoom(1, QStringLiteral("Elsewhere"));
        editor.cancel();
        EXPECT_EQ(closed.size(), 1);
    }
    EXPECT_EQ(home.fileText(), before);
    HomeRoomEditor untouched(home.hub, QStringLiteral("Study"), home.study(), {});
    QSignalSpy changed(&home.hub, &HomeHub::devicesChanged);
    EXPECT_TRUE(untouched.save());
    EXPECT_EQ(home.fileText(), before);
    EXPECT_EQ(changed.size(), 0);
}

TEST(HomeRoomEditor, ForgetActsAtOnceAndALaterEditOfThatRowChangesNothing)
{
    Home home;
    HomeRoomEditor editor(home.hub, QStringLiteral("Study"), home.study(), {});
    QSignalSpy forgotten(&editor, &HomeRoomEditor::forgotten);
    editor.forget(0);
    ASSERT_TRUE(test::waitUntil([&] { return forgotten.size() == 1; }));
    EXPECT_EQ(byID(home.onDisk(), "local:a:1"), nullptr);
    EXPECT_EQ(editor.rows().size(), 2) << "the row stays until the sheet closes";
    editor.setName(0, QStringLiteral("Ghost"));
    editor.setName(1, QStringLiteral("Tall lamp"));
    ASSERT_TRUE(editor.save());
    const QList<HomeDevice> saved = home.onDisk();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(byID(saved, "local:a:1"), nullptr);
    EXPECT_EQ(byID(saved, "local:a:2")->name, QStringLiteral("Tall lamp"));
}

// A disk that is full: the sheet stays open and says so, the edits are still in it, and the file
// keeps what it held; once the disk has room, Done keeps them.
TEST(HomeRoomEditor, AFailedWriteIsToldAndTheEditsStayInTheOpenSheet)
{
    Home home;
    const QByteArray before = home.fileText();
    HomeRoomEditor editor(home.hub, QStringLiteral("Study"), home.study(), {});
    QSignalSpy closed(&editor, &HomeRoomEditor::closed);
    editor.setName(0, QStringLiteral("Reading lamp"));
    {
        test::FileSizeLimit full(16);
        EXPECT_FALSE(editor.save());
    }
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(editor.problem().startsWith(QStringLiteral("The changes weren't kept: "))) << editor.problem().toStdString();
    EXPECT_EQ(editor.rows().value(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Reading lamp"));
    EXPECT_EQ(home.fileText(), before);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(byID(home.onDisk(), "local:a:1")->name, QStringLiteral("Reading lamp"));
}
