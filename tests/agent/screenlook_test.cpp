// look_at_screen over the platform's doubles, the folder it keeps its screenshots in (checked
// with pngcheck), and the list of the six screen tools.
#include "agent/tools/screencaptures.h"
#include "agent/tools/screenlooktool.h"
#include "agent/tools/toolcatalogue.h"
#include "screentoolsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>

using namespace mivel;
using namespace mivel::test;

namespace {

FrontApp editorApp()
{
    FrontApp app;
    app.name = QStringLiteral("Text Editor");
    app.desktopId = QStringLiteral("org.example.Editor");
    app.pid = kEditor;
    return app;
}

DesktopWindow window(qint32 pid, QRect frame, QString title = QStringLiteral("Draft.txt"))
{
    return DesktopWindow{quint64(pid), pid, std::move(title), frame, true, true};
}

const Card::ListCard::Row &onlyRow(const FakeToolContext &context)
{
    static const Card::ListCard::Row none;
    if (context.shown.size() != 1 || !context.shown.first().as<Card::ListCard>()
        || context.shown.first().as<Card::ListCard>()->rows.size() != 1)
        return none;
    return context.shown.first().as<Card::ListCard>()->rows.first();
}

bool pngcheck(const QString &path)
{
    QProcess check;
    check.start(QStringLiteral("pngcheck"), {QStringLiteral("-q"), path});
    return check.waitForFinished(10000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    if (!file.exists()) {
        file.open(QIODevice::WriteOnly);
        file.close();
    }
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

TEST(LookAtScreen, ReadsTheFrontWindowAtUpToTwiceItsSize)
{
    struct Case {
        QRect frame;
        QSize read;  // the size the text is recognised in
        QSize saved; // the size of the kept file
    };
    const Case cases[] = {
        {QRect(10, 20, 1000, 700), QSize(2000, 1400), QSize(1600, 1120)},
        {QRect(0, 0, 3000, 1000), QSize(2400, 800), QSize(1600, 533)},
        {QRect(0, 0, 600, 301), QSize(1200, 602), QSize(1200, 602)},
    };
    for (const Case &c : cases) {
        ScreenToolsFixture f(QSize(3200, 2000));
        f.front = editorApp();
        f.windows->windowList = {window(kEditor, c.frame)};
        const ToolReply reply = f.call(QStringLiteral("look_at_screen"));
        ASSERT_FALSE(reply.isError) << reply.text.toStdString();
        EXPECT_EQ(f.capture->areas, QList<QRect>{c.frame});
        EXPECT_EQ(f.recognizer->sizes, QList<QSize>{c.read});
        const QString path = ScreenToolsFixture::json(reply)[QStringLiteral("image_path")].toString();
        EXPECT_EQ(QImage(path).size(), c.saved);
        EXPECT_TRUE(pngcheck(path));
        // The capture itself goes along, for engines that take pictures in tool results.
        ASSERT_TRUE(reply.image);
        EXPECT_EQ(reply.image->path, path);
        EXPECT_EQ(reply.image->mediaType, "image/png");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(reply.image->data, file.readAll());
        EXPECT_EQ(ScreenToolsFixture::json(reply)[QStringLiteral("window")].toString(), QStringLiteral("Text Editor — Draft.txt"));
    }
}

TEST(LookAtScreen, ReadsTheWholeScreenAtTwiceItsSizeWithoutTheAppsOwnWindows)
{
    ScreenToolsFixture f(QSize(1512, 982));
    f.front = editorApp();
    const QRect panel(1100, 30, 400, 500);
    f.windows->windowList = {window(kOwn, panel, QStringLiteral("Mivel")), window(kEditor, QRect(0, 0, 900, 700))};
    const ToolReply reply = f.call(QStringLiteral("look_at_screen"), {{QStringLiteral("whole_screen"), true}});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(f.capture->areas, QList<QRect>{QRect(0, 0, 1512, 982)});
    EXPECT_EQ(f.capture->leftOut, QList<QList<QRect>>{{panel}});
    EXPECT_EQ(f.recognizer->sizes, QList<QSize>{QSize(3024, 1964)});
    EXPECT_EQ(QImage(ScreenToolsFixture::json(reply)[QStringLiteral("image_path")].toString()).size(), QSize(1600, 1039));
    // The row names the whole screen, and still shows the front app's icon.
    EXPECT_EQ(onlyRow(*f.context).title, QStringLiteral("Whole screen"));
    EXPECT_EQ(onlyRow(*f.context).icon.value, (Card::ListCard::Icon{Card::ListCard::Icon::App{QStringLiteral("org.example.Editor")}}.value));
}

TEST(LookAtScreen, FallsBackToTheWholeScreenWithoutAUsableFrontWindow)
{
    struct Case {
        std::optional<FrontApp> front;
        QList<DesktopWindow> windows;
    };
    DesktopWindow panel = window(kEditor, QRect(0, 0, 300, 200));
    panel.normal = false;
    DesktopWindow minimised = window(kEditor, QRect(0, 0, 800, 600));
    minimised.onScreen = false;
    const Case cases[] = {
        {std::nullopt, {window(kEditor, QRect(0, 0, 800, 600))}}, // this app in front
        {editorApp(), {window(kEditor, QRect(0, 0, 120, 600))}},  // too narrow
        {editorApp(), {panel}},
        {editorApp(), {minimised}},
        {editorApp(), {window(kNotes, QRect(0, 0, 800, 600))}},   // another app's window
    };
    for (const Case &c : cases) {
        ScreenToolsFixture f(QSize(800, 600));
        f.front = c.front;
        f.windows->screenRect = QRect(0, 0, 800, 600);
        f.windows->windowList = c.windows;
        const ToolReply reply = f.call(QStringLiteral("look_at_screen"));
        ASSERT_FALSE(reply.isError) << reply.text.toStdString();
        EXPECT_EQ(ScreenToolsFixture::json(reply)[QStringLiteral("window")].toString(), QStringLiteral("Whole screen"));
        EXPECT_EQ(f.capture->areas, QList<QRect>{QRect(0, 0, 800, 600)});
    }
    ScreenToolsFixture f(QSize(800, 600));
    f.windows->screenRect = QRect(0, 0, 800, 600);
    ASSERT_FALSE(f.call(QStringLiteral("look_at_screen")).isError);
    EXPECT_EQ(onlyRow(*f.context).icon.value,
              (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("display"), QStringLiteral("#8B5CF6")}}.value));
}

TEST(LookAtScreen, AnswersTheTextCutAndCountsAllItsLines)
{
    ScreenToolsFixture f;
    f.front = editorApp();
    f.windows->windowList = {window(kEditor, QRect(0, 0, 800, 600), QString())};
    // 1000 lines of 19 characters and a line feed each, 20000 characters, given bottom first.
    for (int i = 999; i >= 0; --i)
        f.recognizer->lines << RecognizedLine{QStringLiteral("k%1 token=abcdefg").arg(i, 4, 10, QLatin1Char('0')),
                                              QRectF(10, 10 + i * 20, 300, 12)};
    f.redact = [](const QString &text) { return QString(text).replace(QStringLiteral("abcdefg"), QStringLiteral("•••")); };
    const ToolReply reply = f.call(QStringLiteral("look_at_screen"));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject answer = ScreenToolsFixture::json(reply);
    EXPECT_EQ(answer[QStringLiteral("window")].toString(), QStringLiteral("Text Editor — "));
    const QString text = answer[QStringLiteral("text")].toString();
    EXPECT_EQ(text.size(), 12000);
    EXPECT_TRUE(text.startsWith(QStringLiteral("k0000 token=•••\nk0001 token=•••\n"))) << text.left(40).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("abcdefg")));
    EXPECT_EQ(answer[QStringLiteral("note")].toString(),
              QStringLiteral("Read image_path to see the screen itself. The card already says you looked."));
    const QStringList keys = answer.keys();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("image_path"), QStringLiteral("note"), QStringLiteral("text"), QStringLiteral("window")}));

    ASSERT_EQ(f.context->shown.size(), 1);
    const Card::ListCard *card = f.context->shown.first().as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Looked at your screen"));
    EXPECT_EQ(card->symbol, QStringLiteral("eye"));
    EXPECT_EQ(onlyRow(*f.context).subtitle, QStringLiteral("1000 lines of text"));
    EXPECT_EQ(onlyRow(*f.context).title, QStringLiteral("Text Editor — "));
}

TEST(LookAtScreen, OneLineAndNoTextAreNoFailure)
{
    ScreenToolsFixture f;
    f.recognizer->lines = {RecognizedLine{QStringLiteral("Only line"), QRectF(0, 0, 50, 10)}};
    ASSERT_FALSE(f.call(QStringLiteral("look_at_screen")).isError);
    EXPECT_EQ(onlyRow(*f.context).subtitle, QStringLiteral("1 lines of text"));

    ScreenToolsFixture g;
    g.recognizer->failure = QStringLiteral("no model");
    const ToolReply reply = g.call(QStringLiteral("look_at_screen"));
    ASSERT_FALSE(reply.isError);
    EXPECT_EQ(ScreenToolsFixture::json(reply)[QStringLiteral("text")].toString(), QString());
    EXPECT_EQ(onlyRow(*g.context).subtitle, QStringLiteral("0 lines of text"));
}

TEST(LookAtScreen, AFailedCaptureOrFileIsReportedNeverHandedOnAsAPath)
{
    ScreenToolsFixture denied;
    denied.capture->isAllowed = false;
    EXPECT_EQ(denied.call(QStringLiteral("look_at_screen")),
              (ToolReply{QStringLiteral("Mivel can't see the screen: it reads the screen only in an X11 session, "
                                        "and no X display could be opened."),
                         true}));

    ScreenToolsFixture failing;
    failing.capture->failure = QStringLiteral("the X server refused to read the screen (error 8)");
    EXPECT_EQ(failing.call(QStringLiteral("look_at_screen")),
              (ToolReply{QStringLiteral("Couldn't capture the screen: the X server refused to read the screen (error 8)."), true}));
    EXPECT_TRUE(failing.context->shown.isEmpty());
    EXPECT_TRUE(QDir(failing.screens.path()).isEmpty());

    ScreenToolsFixture noDisplay;
    noDisplay.windows->screenRect = QRect();
    EXPECT_EQ(noDisplay.call(QStringLiteral("look_at_screen")), (ToolReply{QStringLiteral("No display to capture."), true}));

    // The folder's place is taken by a file: nothing can be written.
    ScreenToolsFixture unwritable;
    unwritable.capturesFolder = unwritable.screens.write(QStringLiteral("taken"), "not a folder") + QStringLiteral("/screens");
    const ToolReply reply = unwritable.call(QStringLiteral("look_at_screen"));
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.startsWith(QStringLiteral("Couldn't save the screenshot: "))) << reply.text.toStdString();
    EXPECT_FALSE(reply.text.contains(QStringLiteral("image_path")));
    EXPECT_TRUE(unwritable.context->shown.isEmpty());
}

// --- the screenshots folder ---

TEST(ScreenCaptures, ModifiedLaterCountsUnreadableDatesAsTheOldest)
{
    TempFolder folder;
    const QString older = folder.write(QStringLiteral("older"), "a");
    const QString newer = folder.write(QStringLiteral("newer"), "b");
    const QString twin = folder.write(QStringLiteral("twin"), "c");
    const QString missing = folder.file(QStringLiteral("missing"));
    const QString gone = folder.file(QStringLiteral("gone"));
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    setModified(older, base);
    setModified(newer, base.addSecs(60));
    setModified(twin, base.addSecs(60));
    struct Case {
        QString a, b;
        bool later;
    };
    const Case cases[] = {
        {newer, older, true},  {older, newer, false}, {older, older, false}, {newer, twin, false},
        {twin, newer, false},  {older, missing, true}, {missing, older, false}, {missing, gone, false},
        {gone, missing, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modifiedLater(c.a, c.b), c.later) << QFileInfo(c.a).fileName().toStdString() << " "
                                                    << QFileInfo(c.b).fileName().toStdString();
}

TEST(ScreenCaptures, PruningKeepsTheNewestFourAndDropsUndatedEntriesFirst)
{
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-2);
    for (int count : {4, 5, 7}) {
        TempFolder folder;
        for (int i = 0; i < count; ++i)
            setModified(folder.write(QStringLiteral(".capture-%1").arg(i), "x"), base.addSecs(i * 10));
        pruneCaptures(folder.path());
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected;
        for (int i = std::max(0, count - 4); i < count; ++i)
            expected << QStringLiteral(".capture-%1").arg(i);
        EXPECT_EQ(left, expected) << count;
    }

    // A dangling link has no date: it goes before the oldest dated file.
    TempFolder folder;
    for (int i = 0; i < 4; ++i)
        setModified(folder.write(QStringLiteral("screen-%1.png").arg(i), "x"), base.addSecs(i));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("nowhere")), folder.file(QStringLiteral("link"))));
    pruneCaptures(folder.path());
    EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("link"))).isSymLink());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);

    // A missing folder is made, owner-only.
    const QString fresh = folder.file(QStringLiteral("new/screens"));
    pruneCaptures(fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(QFileInfo(fresh).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(ScreenCaptures, SavesPrivatePngsAndLeavesTheNewestFive)
{
    TempFolder folder;
    QImage image(3024, 1964, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    QString path;
    for (int i = 0; i < 6; ++i) {
        auto saved = saveCapture(folder.path(), image, start.addSecs(i));
        ASSERT_TRUE(saved) << saved.error().toStdString();
        path = *saved;
        setModified(path, start.addSecs(i)); // the files' dates follow the captures', a second apart
    }
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("screen-1767225605.png"));
    QStringList left = QDir(folder.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left.size(), 5);
    EXPECT_EQ(left.first(), QStringLiteral("screen-1767225601.png"));
    EXPECT_EQ(QImage(path).size(), QSize(1600, 1039));
    EXPECT_TRUE(pngcheck(path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A second capture within the same second replaces the first (after the pruning to four).
    ASSERT_TRUE(saveCapture(folder.path(), image, start.addSecs(5)));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(savedSize(QSize(1000, 333)), QSize(1000, 333));
    EXPECT_EQ(savedSize(QSize(3000, 1999)), QSize(1600, 1066));
}

// --- the tool list ---

TEST(ScreenToolList, SixToolsInTheirOrderAsTheCatalogueListsThem)
{
    ScreenToolsFixture f;
    QStringList names;
    for (const ToolPtr &tool : f.set->tools()) {
        names << tool->name();
        EXPECT_TRUE(ToolCatalogue::check(*tool)) << tool->name().toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("look_at_screen"), QStringLiteral("ui_elements"), QStringLiteral("ui_click"),
                                  QStringLiteral("ui_type"), QStringLiteral("ui_key"), QStringLiteral("ui_menu")}));
    // Through the catalogue they land in their block, in that order.
    ToolCatalogue catalogue;
    catalogue.addTools(f.set->provider());
    QStringList built;
    for (const ToolPtr &tool : catalogue.build().base())
        built << tool->name();
    EXPECT_EQ(built, names);
}

TEST(ScreenToolList, BuiltOnceWhenTwoThreadsReadItFirst)
{
    ScreenToolsFixture f;
    auto set = std::make_shared<ScreenToolSet>(ScreenToolServices(*f.set->services()));
    const QList<ToolPtr> *first = nullptr;
    const QList<ToolPtr> *second = nullptr;
    std::thread a([&] { first = &set->tools(); });
    std::thread b([&] { second = &set->tools(); });
    a.join();
    b.join();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first, &set->tools());
    ASSERT_EQ(first->size(), 6);
    EXPECT_EQ(first->first().get(), set->tools().first().get());
}
