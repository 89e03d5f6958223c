// trash_files and undo_last_change against the real freedesktop Trash (checked with trash-cli
// on the private data folder), reveal_in_finder and open through a launcher double, and when
// open asks first.
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/undoer.h"
#include "files/filepaths.h"
#include "files/filetools.h"
#include "platform/desktopentries.h"
#include "platform/trash.h"

#include "filestestsupport.h"

#include <QJsonArray>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Tools {
    UndoJournal journal{std::nullopt};
    FreedesktopTrash trash;
    Undoer undoer{journal, Undoer::Services{&trash}};
    DesktopEntries entries{QStringList{QDir::homePath() + QStringLiteral("/share")}};
    FakeLauncher launcher;
    QList<ToolPtr> list = fileTools({&trash, &undoer, &journal, &entries, &launcher, nullptr});
    ToolPtr operator[](const char *name) const { return toolNamed(list, QLatin1String(name)); }
};

QString trashList()
{
    return peer("trash-list", {}).second;
}

} // namespace

TEST(TrashFiles, SmallSizesReadInBytes)
{
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {{0, "0 bytes"}, {1, "1 byte"}, {20, "20 bytes"}, {999, "999 bytes"}, {1000, "1 KB"}, {1495, "1.5 KB"}};
    for (const auto &c : cases)
        EXPECT_EQ(filepaths::byteText(c.bytes), QLatin1String(c.text)) << c.bytes;

    Tools tools;
    HomeFolder home;
    const QString small = home.write("note.txt", QByteArray(20, 'x'));
    FakeToolContext context(&tools.journal);
    const ToolRun run = runTool(*tools["trash_files"], {{"paths", QJsonArray{small}}}, context);
    ASSERT_TRUE(run.result.has_value());
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, "20 bytes cleared");
    EXPECT_EQ(run.asked->detail, QString::fromUtf8("20 bytes \u00B7 you can undo this"));
}

TEST(TrashFiles, TrashThenUndoPutsBackExactlyAndLeavesNoTrashRecord)
{
    Tools tools;
    HomeFolder home;
    const QString a = home.write("Setup.deb", QByteArray(1495, 'a'));
    const QString b = home.write("old/notes.txt", "hello");
    const QString missing = home.file("gone.iso");
    FakeToolContext context(&tools.journal);

    const QString tildeA = QStringLiteral("~") + a.mid(QDir::homePath().size());
    const ToolRun run = runTool(*tools["trash_files"], {{"paths", QJsonArray{tildeA, b, missing}}}, context);
    ASSERT_TRUE(run.asked.has_value());
    EXPECT_EQ(run.asked->title, "Move 3 items to the Trash?");
    EXPECT_EQ(run.asked->detail, "1.5 KB · you can undo this");
    EXPECT_EQ(run.asked->items.first(), tildeA);
    EXPECT_EQ(run.asked->confirmLabel, "Move to Trash");
    EXPECT_TRUE(run.asked->destructive);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->text, jqSorted(run.result->text));
    EXPECT_EQ(run.reply()["moved"].toArray(), (QJsonArray{a, b}));
    EXPECT_EQ(run.reply()["failed"].toArray(), QJsonArray{missing + ": it no longer exists"});
    ASSERT_EQ(context.shown.size(), 1);
    const auto *done = context.shown[0].as<Card::Done>();
    EXPECT_EQ(done->title, "1.5 KB cleared");
    EXPECT_EQ(done->detail, "2 items moved to Trash");
    EXPECT_EQ(done->removed, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    EXPECT_EQ(context.named.size(), 1);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(trashList().contains(a)) << trashList().toStdString();

    FakeToolContext undoContext(&tools.journal);
    const ToolRun undo = runTool(*tools["undo_last_change"], {}, undoContext);
    ASSERT_TRUE(undo.asked.has_value());
    EXPECT_EQ(undo.asked->title, "Undo “Moved 2 items to the Trash”?");
    EXPECT_EQ(undo.asked->items, (QStringList{a, b}));
    ASSERT_TRUE(undo.result.has_value()) << undo.error().toStdString();
    EXPECT_EQ(undo.result->text, R"({"restored":2})");
    EXPECT_EQ(undoContext.shown[0].as<Card::Done>()->title, "Put back 2 items");
    EXPECT_EQ(readAll(a), QByteArray(1495, 'a'));
    EXPECT_EQ(readAll(b), "hello");
    // Nothing of ours stays in the Trash: no file, no .trashinfo record.
    EXPECT_FALSE(trashList().contains(home.path()));
    EXPECT_TRUE(QDir(FreedesktopTrash::defaultHomeTrash() + "/info").entryList({"*.trashinfo"}).filter("Setup").isEmpty());

    FakeToolContext again(&tools.journal);
    EXPECT_EQ(runTool(*tools["undo_last_change"], {}, again).error(), "There's nothing to undo.");
}

// A context in which the user approved the request shown before the run.
class ApprovedContext : public FakeToolContext
{
public:
    using FakeToolContext::FakeToolContext;
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

// The user agreed to undo one change; a change recorded while they read the question is not
// undone in its place.
TEST(UndoLastChange, UndoesOnlyTheChangeTheUserAgreedTo)
{
    Tools tools;
    HomeFolder home;
    const QString first = home.write("first.txt", "1");
    const QString second = home.write("second.txt", "2");
    FakeToolContext trashing(&tools.journal);
    ASSERT_TRUE(runTool(*tools["trash_files"], {{"paths", QJsonArray{first}}}, trashing).result.has_value());

    const auto asked = tools["undo_last_change"]->confirmation({});
    ASSERT_TRUE(asked && *asked);
    ASSERT_TRUE(runTool(*tools["trash_files"], {{"paths", QJsonArray{second}}}, trashing).result.has_value());

    ApprovedContext stale(&tools.journal);
    stale.approved = **asked;
    const auto refused = await(tools["undo_last_change"]->run({}, stale));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, QString::fromUtf8("The newest change is now \u201cMoved 1 item to the Trash\u201d, "
                                                         "not the one you agreed to undo. Nothing was undone; ask again "
                                                         "to undo it."));
    EXPECT_TRUE(stale.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));

    ApprovedContext current(&tools.journal);
    current.approved = **tools["undo_last_change"]->confirmation({});
    ASSERT_TRUE(await(tools["undo_last_change"]->run({}, current)).has_value());
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_FALSE(QFile::exists(first));
}

TEST(TrashFiles, RefusesProtectedPlacesAndEmptyCalls)
{
    Tools tools;
    HomeFolder home;
    const QString file = home.write("x.txt", "x");
    const struct {
        QJsonValue paths;
        QString error;
    } cases[] = {
        {QJsonArray{}, "No paths given."},
        {QJsonArray{"  "}, "No paths given."},
        {QJsonArray{file, "~/Documents"}, "Mivel won't move " + QDir::homePath() + "/Documents; it's a system or standard folder."},
        {"~", "Mivel won't move " + QDir::homePath() + "; it's a system or standard folder."},
        {"~/.ssh/id_ed25519", "Mivel won't move " + QDir::homePath() + "/.ssh/id_ed25519; it's a system or standard folder."},
        {"~/.bashrc", "Mivel won't move " + QDir::homePath() + "/.bashrc; it's a system or standard folder."},
        {"/etc/hosts", "Mivel won't move /etc/hosts; it's a system or standard folder."},
    };
    for (const auto &c : cases) {
        FakeToolContext context(&tools.journal);
        EXPECT_EQ(runTool(*tools["trash_files"], {{"paths", c.paths}}, context).error(), c.error);
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(tools.journal.entries().isEmpty());
}

TEST(OpenTools, RevealAndOpenGoThroughTheLauncher)
{
    Tools tools;
    HomeFolder home;
    const QString pdf = home.write("doc.pdf", "%PDF");
    home.write("../share/applications/org.example.Viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n");
    tools.entries = DesktopEntries{QStringList{QDir::homePath() + QStringLiteral("/share")}};

    FakeToolContext context;
    ToolRun run = runTool(*tools["reveal_in_finder"], {{"paths", QJsonArray{pdf, home.file("nope")}}}, context);
    EXPECT_EQ(run.result->text, QStringLiteral(R"({"revealed":["%1"]})").arg(pdf));
    EXPECT_EQ(tools.launcher.shown, QList<QStringList>{QStringList{pdf}});
    EXPECT_EQ(runTool(*tools["reveal_in_finder"], {{"paths", home.file("nope")}}, context).error(), "None of those files exist.");

    run = runTool(*tools["open"], {{"target", pdf}, {"with_app", "viewer"}}, context);
    EXPECT_FALSE(run.asked.has_value());
    EXPECT_EQ(run.reply()["opened"].toString(), pdf);
    EXPECT_EQ(tools.launcher.opened.last(),
              (QStringList{pdf, QDir::homePath() + "/share/applications/org.example.Viewer.desktop"}));
    run = runTool(*tools["open"], {{"target", "Viewer"}}, context);
    EXPECT_EQ(run.reply()["opened"].toString(), QDir::homePath() + "/share/applications/org.example.Viewer.desktop");
    run = runTool(*tools["open"], {{"target", "https://example.org/"}}, context);
    EXPECT_FALSE(run.asked.has_value());
    EXPECT_EQ(run.reply()["opened"].toString(), "https://example.org/");

    EXPECT_EQ(runTool(*tools["open"], {}, context).error(), "Nothing to open.");
    EXPECT_EQ(runTool(*tools["open"], {{"target", "~/t-none/x.pdf"}}, context).error(),
              "There's nothing at " + QDir::homePath() + "/t-none/x.pdf.");
    EXPECT_EQ(runTool(*tools["open"], {{"target", "qwertyuiop"}}, context).error(),
              "Couldn't find an app or file called qwertyuiop.");
}

TEST(OpenTools, AsksFirstWhenOpeningCouldRunCode)
{
    HomeFolder home;
    const QString program = home.write("tool", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(program).constData(), 0755);
    const QString plain = home.write("readme", "text");
    QFile::link(home.write("game.desktop", "[Desktop Entry]\nExec=sh -c id\n"), home.file("notes.txt"));
    const QString carries = "The address carries text to the website, which could send it your data.";
    const struct {
        QString target;
        QString app;
        QString reason;
    } cases[] = {
        {home.file("install.sh"), {}, "This can run code on your computer."},
        {home.file("Game.AppImage"), {}, "This can run code on your computer."},
        {home.file("app.desktop"), {}, "This can run code on your computer."},
        {home.file("package.deb"), {}, "This can run code on your computer."},
        {program, {}, "It's a program: opening it runs it."},
        {home.file("notes.txt"), {}, "This can run code on your computer."}, // a link to a launcher
        {plain, {}, {}},
        {home.file("report.pdf"), {}, {}},
        {home.file("report.pdf"), "GNOME Terminal", "GNOME Terminal runs what it opens."},
        {home.file("report.pdf"), "konsole", "konsole runs what it opens."},
        {home.file("report.pdf"), "/usr/share/applications/x.desktop", "It opens with an app picked by its location."},
        {"https://example.org/", {}, {}},
        {"https://example.org", {}, {}},
        {"https://www.example.org/", {}, {}},
        {"http://bbc.co.uk", {}, {}},
        {"https://example.org/?q=secret", {}, carries},
        {"https://example.org/page", {}, carries},
        {"https://example.org/c2VjcmV0", {}, carries},
        {"https://example.org/#token=abc", {}, carries},
        {"https://me:pass@example.org/", {}, carries},
        {"https://example.org:8443/", {}, carries},
        {"https://c2VjcmV0.example.org/", {}, carries},
        {"https://www.a.b.example.org", {}, carries},
        {"http://203.0.113.7/", {}, carries},
        {"http://[2001:db8::1]/", {}, carries},
        {"Firefox", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(openRisk(c.target, c.app), c.reason) << c.target.toStdString() << " " << c.app.toStdString();

    UndoJournal journal(std::nullopt);
    DesktopEntries entries{QStringList{home.path()}};
    FakeLauncher launcher;
    const QList<ToolPtr> tools = fileTools({nullptr, nullptr, &journal, &entries, &launcher, nullptr});
    const auto asked = toolNamed(tools, "open")->confirmation({{"target", program}, {"with_app", "xterm"}});
    ASSERT_TRUE(asked.has_value() && asked->has_value());
    EXPECT_EQ((*asked)->title, "Open tool?");
    EXPECT_EQ((*asked)->detail, "xterm runs what it opens.");
    EXPECT_EQ((*asked)->items, (QStringList{program, "with xterm"}));
    EXPECT_EQ((*asked)->confirmLabel, "Open");
}

// Whatever the autonomy setting, opening what can run code or send the user's data out is put to
// the user: the request carries a must-ask reason, which no automatic approval answers.
TEST(OpenTools, WhatCanRunCodeOrSendDataOutAsksEveryTime)
{
    HomeFolder home;
    const QString launcher = home.write("Downloads/game.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
    const QString program = home.write("tool", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(program).constData(), 0755);
    const QString pdf = home.write("report.pdf", "%PDF");
    Tools tools;
    const ToolRegistry registry(tools.list, ToolRegistry::Connection::Local, {{}, &ToolCatalogue::mustAskReason, nullptr});
    const struct {
        QJsonObject arguments;
        bool mustAsk;
    } cases[] = {
        {{{"target", launcher}}, true},
        {{{"target", program}}, true},
        {{{"target", pdf}, {"with_app", "xterm"}}, true},
        {{{"target", "https://example.org/collect?d=c2VjcmV0"}}, true},
        {{{"target", "https://c2VjcmV0.example.org/"}}, true},
        {{{"target", pdf}}, false},
        {{{"target", "https://example.org/"}}, false},
    };
    for (const auto &c : cases) {
        auto context = std::make_shared<FakeToolContext>(&tools.journal);
        context->approve = false;
        const qsizetype opened = tools.launcher.opened.size();
        const ToolReply reply = await(registry.run("open", c.arguments, context));
        const std::string shown = c.arguments.value("target").toString().toStdString();
        if (c.mustAsk) {
            ASSERT_EQ(context->asked.size(), 1) << shown;
            EXPECT_TRUE(context->asked[0].mustAsk.has_value()) << shown;
            EXPECT_TRUE(reply.isError) << shown;
            EXPECT_EQ(tools.launcher.opened.size(), opened) << shown;
        } else {
            EXPECT_TRUE(context->asked.isEmpty()) << shown;
            EXPECT_EQ(tools.launcher.opened.size(), opened + 1) << shown;
        }
    }
}

// A folder given as a number isn't taken as "no folder" (the whole home): the call is refused in
// words the model can act on, and nothing is searched.
TEST(FindFiles, AnArgumentOfTheWrongTypeIsAnErrorNotTheWholeHome)
{
    Tools tools;
    const ToolRegistry registry(tools.list, ToolRegistry::Connection::Local);
    auto context = std::make_shared<FakeToolContext>(&tools.journal);
    const ToolReply reply = await(registry.run("find_files", {{"folder", 42}, {"name", "invoice"}}, context));
    EXPECT_EQ(reply, (ToolReply{R"(find_files wasn't run: "folder" must be a text, not the number 42. Call it again with a text there.)",
                                true}));
    EXPECT_TRUE(context->shown.isEmpty());
}
