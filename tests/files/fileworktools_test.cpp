// The bulk file tools: free names, moves that never replace, organize/rename/move with their
// requests and refusals, duplicates (hard links and links are never "copies"), conversions
// checked with identify and heif-info, archives checked with unzip -t and bsdtar, write_file
// with its Trash round trip; undo of each through the journal.
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/fileactions.h"
#include "app/undoer.h"
#include "files/fileworktools.h"
#include "platform/trash.h"

#include "filestestsupport.h"

#include <QImage>
#include <QJsonArray>

#include <sys/stat.h>
#include <utime.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Tools {
    UndoJournal journal{std::nullopt};
    FreedesktopTrash trash;
    Undoer undoer{journal, Undoer::Services{&trash}};
    QList<ToolPtr> list = fileWorkTools({&trash});
    ToolPtr operator[](const char *name) const { return toolNamed(list, QLatin1String(name)); }

    bool undoLast()
    {
        const auto entry = journal.lastUndoable();
        if (!entry)
            return false;
        const auto report = await(undoer.undo(entry->id));
        problems = report ? report->problems : QStringList{"the undo didn't start"};
        return report && report->restored > 0;
    }
    QStringList problems; // of the last undo
};

void setModified(const QString &path, qint64 secondsAgo)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    struct utimbuf times {when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

QString pngAt(const HomeFolder &home, const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 128));
    const QString path = home.file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
    return path;
}

} // namespace

TEST(FreeDestination, NumbersTheNameAndNeverReplaces)
{
    HomeFolder home;
    home.write("report.pdf", "1");
    home.write("report 2.pdf", "2");
    home.write("notes", "n");
    home.write("archive.tar.gz", "a");
    EXPECT_EQ(freeDestination(home.file("report.pdf")), home.file("report 3.pdf"));
    EXPECT_EQ(freeDestination(home.file("notes")), home.file("notes 2"));
    EXPECT_EQ(freeDestination(home.file("archive.tar.gz")), home.file("archive.tar 2.gz"));
    EXPECT_EQ(freeDestination(home.file("free.txt")), home.file("free.txt"));
    QFile::link(home.file("nowhere"), home.file("dangling.txt"));
    EXPECT_EQ(freeDestination(home.file("dangling.txt")), home.file("dangling 2.txt")); // a dangling link is something

    // applyMoves: a clash gets the numbered name; a protected source or destination is refused.
    UndoJournal journal(std::nullopt);
    const QString a = home.write("in/report.pdf", "new");
    const QString secret = home.write("in/id_rsa", "key");
    const MovesDone done = applyMoves({{a, home.file("report.pdf")},
                                       {QDir::homePath() + "/Documents", home.file("Docs")},
                                       {secret, QDir::homePath() + "/.ssh/id_rsa"}},
                                      "Moved", journal);
    EXPECT_EQ(done.moved, 1);
    EXPECT_EQ(done.failures, (QStringList{"Documents: protected", "id_rsa: protected"}));
    EXPECT_EQ(readAll(home.file("report.pdf")), "1");
    EXPECT_EQ(readAll(home.file("report 3.pdf")), "new");
    ASSERT_TRUE(done.undoID.has_value());
    EXPECT_EQ(journal.entry(*done.undoID)->moves, (QList<UndoJournal::Move>{{a, home.file("report 3.pdf"), std::nullopt}}));
    const MovesDone none = applyMoves({{home.file("missing"), home.file("x")}}, "Moved", journal);
    EXPECT_EQ(none.moved, 0);
    EXPECT_FALSE(none.undoID.has_value());
}

TEST(OrganizeFolder, PlansByKindAsksWithCountsAndUndoes)
{
    Tools tools;
    HomeFolder home;
    for (int i = 0; i < 3; ++i)
        home.write(QStringLiteral("photo%1.JPG").arg(i), "j");
    home.write("a.pdf", "p");
    home.write("data.csv", "c");
    home.write("Makefile", "m");
    home.write("setup.deb", "d");
    home.write(".hidden.txt", "h");
    home.write("Images/photo0.JPG", "already there");
    QDir().mkpath(home.file("sub"));

    FakeToolContext context(&tools.journal);
    const ToolRun run = runTool(*tools["organize_folder"], {{"folder", home.path()}}, context);
    ASSERT_TRUE(run.asked.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.asked->title, "Organize 7 files into 5 folders?");
    EXPECT_EQ(run.asked->items.first(), "Images — 3");
    EXPECT_TRUE(run.asked->items.contains("Spreadsheets — 1"));
    EXPECT_TRUE(run.asked->items.contains("Other — 1"));
    EXPECT_TRUE(run.asked->items.contains("Installers — 1"));
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->text, R"({"failed":[],"moved":7})");
    EXPECT_EQ(readAll(home.file("Images/photo0.JPG")), "already there");
    EXPECT_EQ(readAll(home.file("Images/photo0 2.JPG")), "j");
    EXPECT_TRUE(QFile::exists(home.file("PDFs/a.pdf")));
    EXPECT_TRUE(QFile::exists(home.file("Other/Makefile")));
    EXPECT_TRUE(QFile::exists(home.file(".hidden.txt")));
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, "Organized 7 files");

    ASSERT_TRUE(tools.undoLast());
    EXPECT_EQ(readAll(home.file("photo0.JPG")), "j");
    EXPECT_TRUE(QFile::exists(home.file("Makefile")));
    EXPECT_TRUE(tools.problems.isEmpty()) << tools.problems.join("; ").toStdString();
    // The folders it made are gone again; the one that was there before stays with its file.
    for (const char *made : {"PDFs", "Other", "Installers", "Spreadsheets"})
        EXPECT_FALSE(QFile::exists(home.file(made))) << made;
    EXPECT_EQ(readAll(home.file("Images/photo0.JPG")), "already there");

    QDir().mkpath(QDir::homePath() + "/.config");
    const struct {
        QString folder;
        QString error;
    } refused[] = {
        {"~", "Mivel doesn't reorganize " + QDir::homePath() + "."},
        {"~/.config", "Mivel doesn't reorganize " + QDir::homePath() + "/.config."},
        {"/usr", "Mivel doesn't reorganize /usr."},
        {"~/t-nothing-here", "There's no folder at " + QDir::homePath() + "/t-nothing-here."},
        {"  ", "Which folder?"},
        {home.file("sub"), "There are no loose files to organize there."},
    };
    for (const auto &c : refused) {
        FakeToolContext other(&tools.journal);
        EXPECT_EQ(runTool(*tools["organize_folder"], {{"folder", c.folder}}, other).error(), c.error);
    }
    QDir().mkpath(QDir::homePath() + "/Downloads");
    EXPECT_TRUE(tools["organize_folder"]->confirmation({{"folder", "~/Downloads"}}).error().message.startsWith("There are no loose"));
}

TEST(KindFolder, Table)
{
    const std::pair<const char *, const char *> cases[] = {
        {"photo.JPG", "Images"}, {"clip.mp4", "Videos"},        {"song.mp3", "Audio"},     {"doc.pdf", "PDFs"},
        {"data.csv", "Spreadsheets"}, {"deck.pptx", "Presentations"}, {"x.tar.gz", "Archives"}, {"a.zip", "Archives"},
        {"main.py", "Code"},     {"notes.md", "Documents"},     {"letter.docx", "Documents"}, {"Makefile", "Other"},
        {"x.qqqq", "Other"},     {"setup.deb", "Installers"},   {"app.AppImage", "Installers"}, {"ubuntu.iso", "Installers"},
    };
    for (const auto &[name, folder] : cases)
        EXPECT_EQ(kindFolder(QLatin1String(name)), QLatin1String(folder)) << name;
}

TEST(RenameAndMove, PlansRequestsAndRefusals)
{
    Tools tools;
    HomeFolder home;
    const QString invoice = home.write("invoice.pdf", "i");
    const QString notes = home.write("notes.md", "n");
    FakeToolContext context(&tools.journal);
    ToolRun run = runTool(*tools["rename_files"],
                          {{"renames", QJsonArray{QJsonObject{{"path", invoice}, {"new_name", "2024/05: taxes"}},
                                                  QJsonObject{{"path", notes}, {"new_name", "notes.txt"}},
                                                  QJsonObject{{"path", notes}}}}},
                          context);
    ASSERT_TRUE(run.asked.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.asked->title, "Rename 2 files?");
    EXPECT_EQ(run.asked->items, (QStringList{"invoice.pdf → 2024-05- taxes.pdf", "notes.md → notes.txt"}));
    EXPECT_EQ(run.result->text, R"({"failed":[],"renamed":2})");
    EXPECT_TRUE(QFile::exists(home.file("2024-05- taxes.pdf")));

    const struct {
        QJsonObject arguments;
        QString error;
    } renames[] = {
        {{{"renames", QJsonArray{QJsonObject{{"path", notes}}}}}, "No renames given."},
        {{{"renames", QJsonArray{QJsonObject{{"path", notes}, {"new_name", ".."}}}}}, "No renames given."},
        {{{"renames", QJsonArray{QJsonObject{{"path", home.file("none.txt")}, {"new_name", "b"}}}}},
         home.file("none.txt") + " doesn't exist."},
    };
    for (const auto &c : renames) {
        FakeToolContext other(&tools.journal);
        EXPECT_EQ(runTool(*tools["rename_files"], c.arguments, other).error(), c.error);
    }
    // Renaming onto a start-up file of the shell is refused at the move: a script in the home
    // folder itself, renamed ".bashrc", would otherwise become it. A name with a slash stays in
    // its folder.
    const QString script = QDir::homePath() + "/hello-" + QUuid::createUuid().toString(QUuid::Id128).left(8) + ".sh";
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("echo hi");
    }
    const QString bashrc = QDir::homePath() + "/.bashrc";
    QFile::remove(bashrc);
    FakeToolContext sneaky(&tools.journal);
    run = runTool(*tools["rename_files"], {{"renames", QJsonArray{QJsonObject{{"path", script}, {"new_name", ".bashrc"}}}}},
                  sneaky);
    ASSERT_TRUE(run.asked.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.asked->items, QStringList{QFileInfo(script).fileName() + " → .bashrc"});
    EXPECT_EQ(run.reply()["renamed"].toInt(), 0);
    EXPECT_EQ(run.reply()["failed"].toArray(), QJsonArray{QFileInfo(script).fileName() + ": protected"});
    EXPECT_FALSE(QFile::exists(bashrc));
    EXPECT_TRUE(QFile::exists(script));
    QFile::remove(script);
    const QString nested = home.write("nested.sh", "echo hi");
    FakeToolContext slashed(&tools.journal);
    run = runTool(*tools["rename_files"], {{"renames", QJsonArray{QJsonObject{{"path", nested}, {"new_name", "../.bashrc"}}}}},
                  slashed);
    EXPECT_EQ(run.reply()["renamed"].toInt(), 1);
    EXPECT_TRUE(QFile::exists(home.file("..-.bashrc")));
    EXPECT_FALSE(QFile::exists(bashrc));

    const QString bill = home.write("bill.pdf", "b");
    FakeToolContext moving(&tools.journal);
    run = runTool(*tools["move_files"], {{"paths", bill}, {"folder", home.path() + "/Invoices/2024"}}, moving);
    ASSERT_TRUE(run.asked.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.asked->title, "Move 1 file to ~" + home.path().mid(QDir::homePath().size()) + "/Invoices/2024?");
    EXPECT_EQ(run.reply()["moved"].toInt(), 1);
    EXPECT_EQ(moving.shown[0].as<Card::Done>()->title, "Moved 1 file to 2024");
    EXPECT_EQ(tools.journal.lastUndoable()->title, "Moved bill.pdf to 2024");
    home.write("Invoices/keep.txt", "the user's own, put there after the move");
    ASSERT_TRUE(tools.undoLast());
    EXPECT_TRUE(QFile::exists(bill));
    EXPECT_FALSE(QFile::exists(home.file("Invoices/2024"))); // made by the move, emptied by the undo
    EXPECT_EQ(tools.problems, QStringList{"Invoices has other things in it now, so it stays"});
    EXPECT_EQ(readAll(home.file("Invoices/keep.txt")), "the user's own, put there after the move");

    home.write("Invoices/2024/bill.pdf", "other");
    QFile::link("/tmp", home.file("escape"));
    const QString outside = "Mivel only moves files into folders in your home folder.";
    const struct {
        QJsonObject arguments;
        QString error;
    } moves[] = {
        {{{"paths", bill}, {"folder", "/tmp/x"}}, outside},
        {{{"paths", bill}, {"folder", "~"}}, outside},
        {{{"paths", bill}, {"folder", "~/.config/autostart"}}, outside},
        {{{"paths", bill}, {"folder", "~/.ssh"}}, outside},
        {{{"paths", bill}, {"folder", home.file("escape/in")}}, outside},
        {{{"paths", bill}, {"folder", "~/bin"}}, outside},
        {{{"paths", QJsonArray{}}, {"folder", home.path()}}, "Which files?"},
        {{{"paths", bill}}, "Which folder?"},
        {{{"paths", "~/Desktop"}, {"folder", home.path()}}, "Mivel doesn't move Desktop."},
        {{{"paths", bill}, {"folder", home.file("Invoices/2024")}}, "There's already a bill.pdf in 2024."},
    };
    QDir().mkpath(QDir::homePath() + "/Desktop");
    for (const auto &c : moves) {
        FakeToolContext other(&tools.journal);
        EXPECT_EQ(runTool(*tools["move_files"], c.arguments, other).error(), c.error)
            << QJsonDocument(c.arguments).toJson().toStdString();
    }
}

TEST(FindDuplicates, HardLinksAndLinksAreNotCopiesAndTheOriginalIsKept)
{
    Tools tools;
    HomeFolder home;
    const QByteArray content(300000, 'd');
    const QString monday = home.write("a/monday.bin", content);
    const QString tuesday = home.write("b/tuesday.bin", content);
    const QString wednesday = home.write("c/wednesday.bin", content);
    setModified(monday, 3 * 86400);
    setModified(tuesday, 2 * 86400);
    setModified(wednesday, 86400);
    home.write("same-size.bin", QByteArray(300000, 'e'));
    const QString only = home.write("only.bin", QByteArray(1234, 'o'));
    ::link(QFile::encodeName(only).constData(), QFile::encodeName(home.file("only-hardlink.bin")).constData());
    QFile::link(only, home.file("only-symlink.bin"));
    QFile::link(home.file("a"), home.file("a-link"));
    home.write(".hidden/copy.bin", content);
    home.write("empty1", "");
    home.write("empty2", "");

    FakeToolContext context(&tools.journal);
    ToolRun run = runTool(*tools["find_duplicates"], {{"folder", home.path()}}, context);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->text, jqSorted(run.result->text));
    const QJsonObject reply = run.reply();
    ASSERT_EQ(reply["groups"].toArray().size(), 1) << run.result->text.toStdString();
    // None carries a copy mark: the oldest is kept.
    EXPECT_EQ(reply["groups"].toArray()[0].toObject()["kept"].toString(), monday);
    EXPECT_EQ(reply["groups"].toArray()[0].toObject()["copies"].toArray().size(), 2);
    EXPECT_EQ(reply["extra_copies"].toInt(), 2);
    EXPECT_EQ(reply["reclaimable"].toString(), "600 KB");
    const auto *card = context.shown[0].as<Card::FileList>();
    EXPECT_EQ(card->title, "2 duplicates");
    QStringList extras;
    for (const FileItem &item : card->items)
        extras << item.path();
    extras.sort();
    EXPECT_EQ(extras, (QStringList{tuesday, wednesday}));

    FakeToolContext bigger(&tools.journal);
    run = runTool(*tools["find_duplicates"], {{"folder", home.path()}, {"min_size_mb", 0.5}}, bigger);
    EXPECT_EQ(run.reply()["extra_copies"].toInt(), 0);
    EXPECT_EQ(bigger.shown[0].as<Card::FileList>()->title, "0 duplicates");
    FakeToolContext system(&tools.journal);
    EXPECT_EQ(runTool(*tools["find_duplicates"], {{"folder", "/proc"}}, system).error(),
              "Mivel doesn't look for duplicates in /proc.");
    EXPECT_EQ(runTool(*tools["find_duplicates"], {}, system).error(), "Which folder?");
}

TEST(ConvertImages, WritesBesideTheOriginalNeverOverItAndUndoes)
{
    Tools tools;
    HomeFolder home;
    const QString png = pngAt(home, "photo.png", 1600, 900);
    home.write("photo.jpg", "taken");
    FakeToolContext context(&tools.journal);
    ToolRun run = runTool(*tools["convert_images"],
                          {{"paths", QJsonArray{png, home.file("missing.png")}}, {"format", "jpeg"}, {"max_pixels", 800.9}},
                          context);
    ASSERT_TRUE(run.result.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.reply()["created"].toArray(), QJsonArray{home.file("photo 2.jpg")});
    EXPECT_EQ(run.reply()["failed"].toArray(), QJsonArray{"missing.png"});
    EXPECT_EQ(readAll(home.file("photo.jpg")), "taken");
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, "Converted 1 image");
    EXPECT_EQ(context.shown[0].as<Card::Done>()->detail, "to JPEG");
    const auto [code, said] = peer("identify", {"-format", "%m %w %h", home.file("photo 2.jpg")});
    EXPECT_EQ(said.trimmed(), "JPEG 800 450") << code;

    if (!QStandardPaths::findExecutable("heif-info").isEmpty()) {
        FakeToolContext heic(&tools.journal);
        run = runTool(*tools["convert_images"], {{"paths", png}, {"format", "heic"}, {"max_pixels", 320}}, heic);
        ASSERT_TRUE(run.result.has_value());
        if (run.reply()["created"].toArray().size() == 1) {
            const auto info = peer("heif-info", {home.file("photo.heic")});
            EXPECT_TRUE(info.second.contains("320x180")) << info.second.toStdString();
            // and back again from HEIC
            FakeToolContext back(&tools.journal);
            run = runTool(*tools["convert_images"], {{"paths", home.file("photo.heic")}, {"format", "png"}}, back);
            EXPECT_EQ(run.reply()["created"].toArray(), QJsonArray{home.file("photo 2.png")});
            EXPECT_EQ(peer("identify", {"-format", "%m %w %h", home.file("photo 2.png")}).second.trimmed(), "PNG 320 180");
            ASSERT_TRUE(tools.undoLast());
            EXPECT_FALSE(QFile::exists(home.file("photo 2.png")));
        }
    }

    FakeToolContext bad(&tools.journal);
    EXPECT_EQ(runTool(*tools["convert_images"], {{"paths", png}, {"format", "../../x"}}, bad).error(),
              "The format must be jpeg, png or heic.");
    EXPECT_EQ(runTool(*tools["convert_images"], {{"paths", png}, {"format", "png"}, {"max_pixels", -3}}, bad).error(),
              "max_pixels must be a whole number of at least 1.");
    FakeToolContext device(&tools.journal);
    run = runTool(*tools["convert_images"], {{"paths", "/dev/zero"}, {"format", "png"}}, device);
    EXPECT_EQ(run.reply()["failed"].toArray(), QJsonArray{"zero"});

    // Undo removes the new image and keeps the original.
    while (tools.journal.lastUndoable() && tools.journal.lastUndoable()->title.startsWith("Converted"))
        ASSERT_TRUE(tools.undoLast());
    EXPECT_FALSE(QFile::exists(home.file("photo 2.jpg")));
    EXPECT_TRUE(QFile::exists(png));
}

TEST(CompressFiles, ArchivesReadByUnzipAndBsdtarAndStayInPlace)
{
    Tools tools;
    HomeFolder home;
    home.write("Photos/a.txt", "alpha");
    home.write("Photos/deep/b.txt", "beta");
    QFile::link("/etc/passwd", home.file("Photos/link"));
    const QString report = home.write("report.pdf", "pdf");
    FakeToolContext context(&tools.journal);
    ToolRun run = runTool(*tools["compress_files"], {{"paths", home.file("Photos")}}, context);
    ASSERT_TRUE(run.result.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.reply()["zip"].toString(), home.file("Photos.zip"));
    EXPECT_EQ(peer("unzip", {"-t", home.file("Photos.zip")}).first, 0);
    const QString listed = peer("bsdtar", {"-tf", home.file("Photos.zip")}).second;
    EXPECT_TRUE(listed.contains("Photos/deep/b.txt")) << listed.toStdString();
    EXPECT_FALSE(listed.contains("link"));
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, "Made Photos.zip");

    FakeToolContext two(&tools.journal);
    home.write("Archive.zip", "mine");
    run = runTool(*tools["compress_files"], {{"paths", QJsonArray{report, home.file("Photos/a.txt")}}}, two);
    EXPECT_EQ(run.reply()["zip"].toString(), home.file("Archive 2.zip"));
    EXPECT_EQ(readAll(home.file("Archive.zip")), "mine");
    EXPECT_EQ(peer("bsdtar", {"-tf", home.file("Archive 2.zip")}).second.split('\n', Qt::SkipEmptyParts),
              (QStringList{"report.pdf", "a.txt"}));
    ASSERT_TRUE(tools.undoLast());
    EXPECT_FALSE(QFile::exists(home.file("Archive 2.zip")));

    FakeToolContext single(&tools.journal);
    run = runTool(*tools["compress_files"], {{"paths", report}}, single);
    EXPECT_EQ(run.reply()["zip"].toString(), home.file("report.zip"));

    QFile::link("/tmp", home.file("out"));
    const struct {
        QJsonObject arguments;
        QString error;
    } refused[] = {
        {{{"paths", home.file("none")}}, "Nothing to zip."},
        {{{"paths", report}, {"zip_path", "/tmp/x.zip"}}, "Mivel won't write an archive there."},
        {{{"paths", report}, {"zip_path", home.file("out/x.zip")}}, "Mivel won't write an archive there."},
        {{{"paths", report}, {"zip_path", "~/.config/autostart/x.desktop"}}, "Mivel won't write an archive there."},
        {{{"paths", report}, {"zip_path", "~/.bashrc"}}, "Mivel won't write an archive there."},
        {{{"paths", QJsonArray{report, home.write("other/report.pdf", "2")}}, {"zip_path", home.file("r.zip")}},
         "Zipping failed: Two of the items are called report.pdf; zip them separately."},
    };
    for (const auto &c : refused) {
        FakeToolContext other(&tools.journal);
        EXPECT_EQ(runTool(*tools["compress_files"], c.arguments, other).error(), c.error);
    }
    EXPECT_FALSE(QFile::exists("/tmp/x.zip"));
    EXPECT_FALSE(QFile::exists(home.file("r.zip")));
    EXPECT_TRUE(QDir(home.path()).entryList({".*.part"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST(WriteFile, CreatesRefusesReplacesThroughTheTrashAndUndoes)
{
    Tools tools;
    HomeFolder home;
    const QString path = home.file("notes/2025/table.csv");
    const QString content = "a,b\n\n1,2\r\n3,4\n5,6\n7,8\n";
    FakeToolContext context(&tools.journal);
    ToolRun run = runTool(*tools["write_file"], {{"path", path}, {"content", content}}, context);
    ASSERT_TRUE(run.asked.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.asked->title, "Create table.csv?");
    EXPECT_EQ(run.asked->items, (QStringList{"a,b", "1,2", "3,4", "5,6"}));
    EXPECT_FALSE(run.asked->destructive);
    EXPECT_EQ(run.result->text, QStringLiteral(R"({"replaced":false,"undo":true,"written":"%1"})").arg(path));
    EXPECT_EQ(readAll(path), content.toUtf8());

    FakeToolContext again(&tools.journal);
    EXPECT_EQ(runTool(*tools["write_file"], {{"path", path}, {"content", "x"}}, again).error(),
              path + " already exists. Pick another name, or set overwrite.");
    // The run checks again: without overwrite it never replaces, whatever was approved.
    EXPECT_EQ(await(tools["write_file"]->run({{"path", path}, {"content", "x"}}, again)).error().message,
              path + " already exists. Pick another name, or set overwrite.");

    FakeToolContext replace(&tools.journal);
    run = runTool(*tools["write_file"], {{"path", path}, {"content", "é"}, {"overwrite", true}}, replace);
    EXPECT_EQ(run.asked->title, "Replace table.csv?");
    EXPECT_TRUE(run.asked->destructive);
    EXPECT_TRUE(run.asked->detail.endsWith(" · 1 characters"));
    EXPECT_EQ(run.reply()["replaced"].toBool(), true);
    EXPECT_EQ(replace.shown[0].as<Card::FileList>()->totalBytes, 2);
    EXPECT_TRUE(peer("trash-list", {}).second.contains(path));

    ASSERT_TRUE(tools.undoLast());
    EXPECT_EQ(readAll(path), content.toUtf8());

    const struct {
        QJsonObject arguments;
        QString error;
    } refused[] = {
        {{{"path", path}}, "Give a path and the content."},
        {{{"path", path}, {"content", ""}}, "Give a path and the content."},
        {{{"path", home.path()}, {"content", "x"}}, home.path() + " is a folder; give a file name inside it."},
        {{{"path", "~/.config/autostart/evil.desktop"}, {"content", "x"}}, "Mivel won't write there."},
        {{{"path", "~/.bashrc"}, {"content", "x"}}, "Mivel won't write there."},
        {{{"path", "~/.profile"}, {"content", "x"}}, "Mivel won't write there."},
        {{{"path", "~/.ssh/authorized_keys"}, {"content", "x"}}, "Mivel won't write there."},
        {{{"path", "/etc/x.conf"}, {"content", "x"}}, "Mivel won't write there."},
    };
    for (const auto &c : refused) {
        FakeToolContext other(&tools.journal);
        EXPECT_EQ(runTool(*tools["write_file"], c.arguments, other).error(), c.error);
    }
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/.bashrc"));
}

// Of identical files the one without a copy mark is kept, whatever the dates, and named in the
// reply; among several without one, or when all carry one, the oldest.
TEST(FindDuplicates, TheCopyWithoutACopyMarkIsKept)
{
    const struct {
        QList<std::pair<const char *, qint64>> files; // name, days old
        const char *kept;
    } cases[] = {
        {{{"invoice-1.pdf", 1}, {"invoice-1 (1).pdf", 5}}, "invoice-1.pdf"},
        {{{"report copy.docx", 9}, {"report.docx", 1}, {"report (2).docx", 3}}, "report.docx"},
        {{{"Copy of plan.txt", 9}, {"plan.txt", 2}}, "plan.txt"},
        {{{"photo - Copy.jpg", 9}, {"photo (copy).jpg", 8}, {"photo.jpg", 1}}, "photo.jpg"},
        {{{"notes (another copy).md", 9}, {"notes (3rd copy).md", 8}, {"notes.md", 1}}, "notes.md"},
        {{{"a.bin", 2}, {"b.bin", 4}, {"c (1).bin", 9}}, "b.bin"},    // unmarked ones: the oldest
        {{{"x (1).bin", 2}, {"x (2).bin", 6}, {"x copy.bin", 3}}, "x (2).bin"}, // all marked: the oldest
    };
    for (const auto &c : cases) {
        Tools tools;
        HomeFolder home;
        QString kept;
        for (const auto &[name, days] : c.files) {
            const QString path = home.write(QString::fromUtf8(name), QByteArray(4096, 'i'));
            setModified(path, days * 86400);
            if (QLatin1String(name) == QLatin1String(c.kept))
                kept = path;
        }
        FakeToolContext context(&tools.journal);
        const ToolRun run = runTool(*tools["find_duplicates"], {{"folder", home.path()}}, context);
        ASSERT_TRUE(run.result.has_value()) << run.error().toStdString();
        const QJsonArray groups = run.reply()["groups"].toArray();
        ASSERT_EQ(groups.size(), 1) << c.kept;
        EXPECT_EQ(groups[0].toObject()["kept"].toString(), kept) << c.kept;
        EXPECT_EQ(groups[0].toObject()["copies"].toArray().size(), c.files.size() - 1) << c.kept;
        for (const FileItem &item : context.shown[0].as<Card::FileList>()->items)
            EXPECT_NE(item.path(), kept) << c.kept;
    }
    for (const char *marked : {"a (1).pdf", "a(12).pdf", "a copy.pdf", "a - Copy.pdf", "a_copy.pdf", "a copy 2.pdf",
                               "a (copy).pdf", "a (copy 2).pdf", "a (another copy).pdf", "a (2nd copy).pdf", "Copy of a.pdf",
                               "copy 2 of a.pdf", "a (1)"})
        EXPECT_TRUE(hasCopyMark(QString::fromUtf8(marked))) << marked;
    for (const char *plain : {"invoice-1.pdf", "photocopy.pdf", "a.pdf", "2024 (draft).pdf", "copyright.txt", "a-2.pdf", ".bashrc"})
        EXPECT_FALSE(hasCopyMark(QString::fromUtf8(plain))) << plain;
}

// Every tool that reads, moves, copies or archives files asks each time it would reach a secret
// place, with a reason naming the place, whatever the autonomy setting; a no changes nothing.
// A link to a secret place counts as the place.
TEST(SecretPlaces, FileToolsAskEveryTimeTheyWouldReachOne)
{
    Tools tools;
    HomeFolder home;
    const QString ssh = QDir::homePath() + "/.ssh";
    QDir().mkpath(ssh);
    {
        QFile key(ssh + "/id_test");
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    }
    const QString npmrc = QDir::homePath() + "/.npmrc";
    {
        QFile token(npmrc);
        ASSERT_TRUE(token.open(QIODevice::WriteOnly));
        token.write("//registry.npmjs.org/:_authToken=npm_secret\n");
    }
    QDir().mkpath(QDir::homePath() + "/Public");
    QFile::link(ssh, home.file("keys"));
    // A browser profile outside hidden folders, and a link to it from Documents.
    const QString firefox = QDir::homePath() + "/snap/firefox";
    QDir().mkpath(firefox + "/common");
    {
        QFile prefs(firefox + "/prefs.js");
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write("user_pref(1);\n");
    }
    QDir().mkpath(QDir::homePath() + "/Documents");
    const QString linkedProfile = QDir::homePath() + "/Documents/ff-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QFile::link(firefox, linkedProfile);
    const QString photo = pngAt(home, "photo.png", 20, 20);
    const QString notes = home.write("notes.txt", "n");
    const ToolRegistry registry(tools.list, ToolRegistry::Connection::Local, {{}, &ToolCatalogue::mustAskReason, nullptr});
    const QString sshReason = "~/.ssh (your SSH keys)";
    const struct {
        const char *tool;
        QJsonObject arguments;
        QString reason; // empty: no must-ask reason
    } cases[] = {
        {"compress_files", {{"paths", "~/.ssh"}, {"zip_path", "~/Public/keys.zip"}}, "it archives " + sshReason},
        {"compress_files", {{"paths", home.file("keys")}, {"zip_path", "~/Public/keys.zip"}}, "it archives " + sshReason},
        {"compress_files", {{"paths", "~"}, {"zip_path", "~/Public/home.zip"}}, "it archives " + sshReason},
        {"compress_files", {{"paths", notes}, {"zip_path", "~/.ssh/notes.zip"}}, "it writes an archive into " + sshReason},
        {"compress_files", {{"paths", notes}}, ""},
        {"move_files", {{"paths", "~/.npmrc"}, {"folder", "~/Public"}}, "it moves ~/.npmrc (your npm sign-in token)"},
        {"move_files", {{"paths", notes}, {"folder", linkedProfile}}, "it moves files into ~/snap/firefox (your browser profile)"},
        {"move_files", {{"paths", notes}, {"folder", home.path() + "/Sorted"}}, ""},
        {"rename_files", {{"renames", QJsonArray{QJsonObject{{"path", "~/.npmrc"}, {"new_name", "npmrc.txt"}}}}},
         "it renames ~/.npmrc (your npm sign-in token)"},
        {"convert_images", {{"paths", home.file("keys/id_test")}, {"format", "png"}}, "it reads " + sshReason},
        {"convert_images", {{"paths", photo}, {"format", "jpeg"}}, ""},
        {"find_duplicates", {{"folder", "~/.ssh"}}, "it reads " + sshReason},
        {"find_duplicates", {{"folder", home.path()}}, ""},
        {"organize_folder", {{"folder", "~/snap/firefox"}}, "it moves the files of ~/snap/firefox (your browser profile)"},
        {"write_file", {{"path", linkedProfile + "/user.js"}, {"content", "user_pref(2);"}},
         "it writes into ~/snap/firefox (your browser profile)"},
    };
    for (const auto &c : cases) {
        auto context = std::make_shared<FakeToolContext>(&tools.journal);
        context->approve = false;
        const std::string shown = std::string(c.tool) + " " + QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        (void)await(registry.run(QLatin1String(c.tool), c.arguments, context));
        if (c.reason.isEmpty()) {
            for (const ConfirmRequest &asked : context->asked)
                EXPECT_EQ(asked.mustAsk, std::nullopt) << shown;
            continue;
        }
        ASSERT_EQ(context->asked.size(), 1) << shown;
        EXPECT_EQ(context->asked[0].mustAsk, c.reason) << shown;
    }
    // Declined, nothing was made or moved.
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/Public/keys.zip"));
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/Public/home.zip"));
    EXPECT_TRUE(QFile::exists(npmrc));
    EXPECT_FALSE(QFile::exists(firefox + "/user.js"));
    EXPECT_TRUE(QFile::exists(firefox + "/prefs.js"));

    // The duplicate walk leaves secret places out even when the folder holds one.
    home.write("profile-copy.db", QByteArray(5000, 'p'));
    {
        QFile profile(QDir::homePath() + "/snap/firefox/common/logins.db");
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(QByteArray(5000, 'p'));
    }
    const DuplicateScan scan = scanDuplicates(QDir::homePath(), 1);
    for (const QList<FileItem> &group : scan.groups)
        for (const FileItem &item : group)
            EXPECT_FALSE(item.path().contains("/snap/firefox/")) << item.path().toStdString();
    QDir(QDir::homePath() + "/snap").removeRecursively();
    QFile::remove(linkedProfile);
    QFile::remove(npmrc);
}
