// The card views' models: rows keyed by path that leave and come back one at a time, and the
// looks and texts of the confirmation, done and storage cards following their states.
#include "agent/chat/turn.h"
#include "agent/qml/cardactions.h"
#include "agent/qml/confirmcardmodel.h"
#include "agent/qml/donecardmodel.h"
#include "agent/qml/filecardmodel.h"
#include "agent/qml/storagecardmodel.h"
#include "cardopenerdouble.h"
#include "ui/fakedesktopopener.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QList<FileItem> files(int count)
{
    QList<FileItem> list;
    for (int i = 0; i < count; ++i)
        list << FileItem::fromPath(QStringLiteral("/data/file%1.bin").arg(i), 1'000'000);
    return list;
}

QStringList rowPaths(const FileCardModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.data(model.index(row), FileCardModel::PathRole).toString();
    return paths;
}

} // namespace

TEST(FileCardModel, CollapsesExpandsAndKeepsRowsKeyedByPath)
{
    FileCardState state(Card::FileList{QStringLiteral("Big files"), QStringLiteral("In Downloads"), files(7), 7, 7'000'000});
    FileCardModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setState(&state);

    EXPECT_EQ(model.look(), QStringLiteral("list"));
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.expandLabel(), QStringLiteral("Show 1 more"));
    EXPECT_TRUE(model.showRemoveAll());
    EXPECT_EQ(model.allPaths().size(), 7); // Remove All takes the hidden row too
    EXPECT_EQ(model.data(model.index(0), FileCardModel::NameRole), QStringLiteral("file0.bin"));
    EXPECT_EQ(model.data(model.index(0), FileCardModel::SizeRole), QStringLiteral("1 MB"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.toggleShowAll();
    EXPECT_TRUE(state.showAll());
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.expandLabel(), QStringLiteral("Show fewer"));
    EXPECT_EQ(inserted.count(), 1);

    // Two files go to the Trash: exactly their rows leave.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    state.moveToTrashed({QStringLiteral("/data/file1.bin"), QStringLiteral("/data/file4.bin")});
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(rowPaths(model), (QStringList{QStringLiteral("/data/file0.bin"), QStringLiteral("/data/file2.bin"),
                                            QStringLiteral("/data/file3.bin"), QStringLiteral("/data/file5.bin"),
                                            QStringLiteral("/data/file6.bin")}));
    EXPECT_EQ(model.detailLine(), QStringLiteral("5 MB left · 5 of 7"));

    // Put back in their old places: inserted again, never a reset.
    inserted.clear();
    state.setItems(files(7));
    state.setTrashed({});
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(rowPaths(model).size(), 7);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.detailLine(), QStringLiteral("In Downloads"));
}

TEST(FileCardModel, NothingFoundAndEverythingTrashed)
{
    FileCardState empty(Card::FileList{QStringLiteral("Old downloads"), QString(), {}, 0, 0});
    FileCardModel model;
    model.setState(&empty);
    EXPECT_EQ(model.look(), QStringLiteral("nothing"));
    EXPECT_EQ(model.rowCount(), 0);

    FileCardState one(Card::FileList{QStringLiteral("Large"), QStringLiteral("s"), files(1), 1, 0});
    model.setState(&one);
    EXPECT_FALSE(model.showRemoveAll());
    one.moveToTrashed({QStringLiteral("/data/file0.bin")});
    EXPECT_EQ(model.look(), QStringLiteral("hidden"));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ConfirmCardModel, FollowsTheAnswerWhoeverGivesIt)
{
    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("/tmp/f%1").arg(i);
    ConfirmState state(ConfirmRequest{QStringLiteral("Move 12 files to the Trash?"), QString(), items,
                                      QStringLiteral("Move to Trash"), true, false, std::nullopt});
    ConfirmCardModel model;
    model.setState(&state);
    EXPECT_EQ(model.look(), QStringLiteral("open"));
    EXPECT_EQ(model.tileSymbol(), QStringLiteral("trash.fill"));
    EXPECT_EQ(model.shownItems().size(), 5);
    EXPECT_EQ(model.moreLine(), QStringLiteral("and 7 more"));

    QSignalSpy changed(&model, &ConfirmCardModel::changed);
    state.settle(false, false); // e.g. the turn was stopped
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.look(), QStringLiteral("declined"));
    EXPECT_EQ(model.answeredSymbol(), QStringLiteral("xmark"));
    EXPECT_EQ(model.answeredText(), QStringLiteral("Cancelled: Move 12 files to the Trash"));
    model.approve(); // answers are final
    EXPECT_EQ(model.look(), QStringLiteral("declined"));

    ConfirmState autopilot(ConfirmRequest{QStringLiteral("Set volume?"), {}, {}, QStringLiteral("Set"), false, false, std::nullopt});
    model.setState(&autopilot);
    EXPECT_EQ(model.tileSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
    autopilot.settle(true, true);
    EXPECT_EQ(model.look(), QStringLiteral("autopilot"));
    EXPECT_EQ(model.answeredSymbol(), QStringLiteral("bolt.fill"));
    EXPECT_EQ(model.answeredText(), QStringLiteral("Set volume"));
}

TEST(DoneCardModel, UndoableThenPutBackOrFailed)
{
    DoneState state(Card::Done{QStringLiteral("Desktop cleared"), QStringLiteral("3 files moved to the Trash"),
                               QUuid::createUuid(), {}},
                    nullptr);
    DoneCardModel model;
    model.setState(&state);
    EXPECT_EQ(model.look(), QStringLiteral("undoable"));
    EXPECT_TRUE(model.showUndo());
    EXPECT_EQ(model.symbol(), QStringLiteral("checkmark.circle.fill"));

    state.setUndoMessage(QStringLiteral("Couldn't put back: the Trash was emptied"));
    EXPECT_TRUE(model.showUndo());
    EXPECT_EQ(model.failureLine(), QStringLiteral("Couldn't put back: the Trash was emptied"));

    state.setUndoMessage(QStringLiteral("Put back how it was"));
    state.setUndone(true);
    EXPECT_EQ(model.look(), QStringLiteral("putBack"));
    EXPECT_FALSE(model.showUndo());
    EXPECT_EQ(model.symbol(), QStringLiteral("arrow.uturn.backward.circle.fill"));
    EXPECT_EQ(model.firstLine(), QStringLiteral("Put back how it was"));
    EXPECT_EQ(model.secondLine(), QStringLiteral("Desktop cleared — undone"));
    EXPECT_EQ(model.failureLine(), QString());

    DoneState plain(Card::Done{QStringLiteral("Volume set"), QStringLiteral("40 %"), std::nullopt, {}}, nullptr);
    model.setState(&plain);
    EXPECT_EQ(model.look(), QStringLiteral("notUndoable"));
    EXPECT_FALSE(model.showUndo());
}

TEST(StorageCardModel, BarFractionAndColours)
{
    const qint64 GB = 1'000'000'000;
    StorageCardModel model;
    model.setStorage({{QStringLiteral("volume"), QStringLiteral("Data")}, {QStringLiteral("total"), 500 * GB},
                      {QStringLiteral("available"), 40 * GB}});
    EXPECT_DOUBLE_EQ(model.fraction(), 0.92);
    EXPECT_TRUE(model.nearlyFull());
    model.setStorage({{QStringLiteral("total"), 0}, {QStringLiteral("available"), 0}});
    EXPECT_EQ(model.fraction(), 0);
    EXPECT_FALSE(model.nearlyFull());
}

TEST(CardActions, LinksFromViewsGoThroughTheOpenerTheRootSet)
{
    test::RecordingOpener opener;
    opener.installed = {QStringLiteral("org.mozilla.firefox")};
    CardActions::setOpener(&opener);
    // List rows go through the kit's link opener, on its own desktop double.
    FakeDesktopOpener desktop;
    desktop.installed = {QStringLiteral("org.gnome.Notes")};
    LinkOpener links(desktop);
    QStringList dashboards;
    links.setHealthDashboard([&] { dashboards << QStringLiteral("health"); });
    UiServices::instance().setLinks(&links);

    CardActions actions;
    EXPECT_EQ(actions.openRow(QStringLiteral("https://example.com")), QString());
    EXPECT_EQ(actions.openRow(QStringLiteral("mivan:health")), QString());
    EXPECT_EQ(actions.openRow(QStringLiteral("org.gnome.Notes")), QString());
    EXPECT_EQ(actions.openRow(QStringLiteral("com.example.NotInstalled")), QString());
    EXPECT_TRUE(actions.openRow(QStringLiteral("ftp://example.com")).contains(QStringLiteral("ftp:")));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});
    EXPECT_EQ(desktop.launched, QStringList{QStringLiteral("org.gnome.Notes")});
    EXPECT_EQ(dashboards, QStringList{QStringLiteral("health")});
    UiServices::instance().setLinks(nullptr);

    // Recorded hits and blocks go through the card opener set.
    actions.openHit({{QStringLiteral("bundleID"), QStringLiteral("org.mozilla.firefox")},
                     {QStringLiteral("sessionID"), 12},
                     {QStringLiteral("url"), QStringLiteral("javascript:alert(1)")}});
    EXPECT_EQ(actions.openBlock({{QStringLiteral("bundleID"), QStringLiteral("com.example.Gone")}}), QString());
    EXPECT_EQ(opener.all(), QStringList{QStringLiteral("app:org.mozilla.firefox")});

    // A file card's rows open and show their files through it too.
    FileCardModel files;
    files.open(QStringLiteral("/tmp/report.pdf"));
    files.reveal(QStringLiteral("/tmp/report.pdf"));
    EXPECT_EQ(opener.opened.last(), QStringLiteral("file:///tmp/report.pdf"));
    EXPECT_EQ(opener.revealed, QStringList{QStringLiteral("/tmp/report.pdf")});

    // Without an opener nothing reaches the desktop, and a block says why.
    CardActions::setOpener(nullptr);
    actions.openHit({{QStringLiteral("bundleID"), QStringLiteral("org.mozilla.firefox")}});
    EXPECT_FALSE(actions.openBlock({{QStringLiteral("bundleID"), QStringLiteral("org.mozilla.firefox")}}).isEmpty());
    files.open(QStringLiteral("/tmp/other.pdf"));
    EXPECT_EQ(opener.opened.size(), 1);
}
