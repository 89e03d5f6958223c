// Project keys of documents, pages and editor windows, and their summaries.
#include "memory/insights/projectkey.h"

#include "insighttesting.h"

#include <QDir>
#include <QFile>

namespace mivel::test {
namespace {

class ProjectKeyTest : public ::testing::Test
{
protected:
    ProjectKeyTest()
        : home(root.path() + QStringLiteral("/ana"))
        , keys(home)
    {
        QDir().mkpath(home);
    }

    QString path(const QString &relative) const { return home + QLatin1Char('/') + relative; }
    void makeFolder(const QString &relative) const { QDir().mkpath(path(relative)); }
    void makeRepository(const QString &relative) const { makeFolder(relative + QStringLiteral("/.git")); }

    MemorySession session(std::optional<QString> document, std::optional<QString> url = std::nullopt,
                          std::optional<QString> title = std::nullopt, const QString &bundle = QStringLiteral("firefox"),
                          double seconds = 60, qint64 id = 1, const QString &app = QStringLiteral("Firefox"))
    {
        const QDateTime start = at("2025-06-18T09:00:00");
        return MemorySession{id, app, bundle, title, document, url, start, start.addMSecs(qint64(seconds * 1000))};
    }

    TempFolder root;
    QString home;
    ProjectKey keys;
};

TEST_F(ProjectKeyTest, DocumentsAreKeyedByRepositoryOrContainerFolder)
{
    makeRepository(QStringLiteral("Developer/atlas"));
    makeFolder(QStringLiteral("Developer/atlas/docs"));
    makeRepository(QStringLiteral("Code/outer"));
    makeRepository(QStringLiteral("Code/outer/vendor/inner"));
    makeFolder(QStringLiteral("Code/outer/vendor/inner/lib"));
    // A repository in the home folder itself is never considered.
    makeRepository(QString());
    makeFolder(QStringLiteral("notes"));
    // A repository under the home folder whose project is a plain folder.
    makeRepository(QStringLiteral("work/site"));

    const struct {
        const char *document;
        std::optional<QString> key;
    } cases[] = {
        {"Developer/atlas/docs/plan.md", QStringLiteral("atlas")},
        {"Developer/mivel/README.md", QStringLiteral("mivel")}, // no .git: "Developer" is a container
        {"Code/outer/vendor/inner/lib/x.c", QStringLiteral("inner")},
        {"Code/outer/src/main.c", QStringLiteral("outer")},
        {"work/site/index.html", QStringLiteral("site")},
        {"Documents/notes.txt", std::nullopt},
        {"Desktop/list.txt", std::nullopt},
        {"Downloads/invoices/a.pdf", std::nullopt},
        {"Documents/Taxes/2024/a.pdf", QStringLiteral("Taxes")},
        {"notes/todo.txt", std::nullopt},
        {"todo.txt", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keys.forDocument(path(QString::fromLatin1(c.document))), c.key) << c.document;
}

TEST_F(ProjectKeyTest, RepositoriesOutsideTheHomeFolderGiveNoKey)
{
    // A neighbouring folder whose name merely starts with the home folder's is outside it.
    const QString outside = root.path() + QStringLiteral("/ana2/Developer/tool");
    QDir().mkpath(outside + QStringLiteral("/.git"));
    EXPECT_EQ(keys.forDocument(outside + QStringLiteral("/main.c")), std::nullopt);
    const QString elsewhere = root.path() + QStringLiteral("/opt/repo");
    QDir().mkpath(elsewhere + QStringLiteral("/.git"));
    EXPECT_EQ(keys.forDocument(elsewhere + QStringLiteral("/main.c")), std::nullopt);
}

TEST_F(ProjectKeyTest, AFolderIsAskedOnceAndRemembered)
{
    makeFolder(QStringLiteral("scratch/deep"));
    const QString document = path(QStringLiteral("scratch/deep/a.txt"));
    EXPECT_EQ(keys.forDocument(document), std::nullopt);
    // A repository made later is seen only by a new process; the remembered "none" stays.
    makeRepository(QStringLiteral("scratch"));
    EXPECT_EQ(keys.forDocument(document), std::nullopt);
    EXPECT_EQ(ProjectKey(home).forDocument(document), QStringLiteral("scratch"));
    EXPECT_EQ(keys.cachedFolders(), 1);
}

TEST_F(ProjectKeyTest, SessionsWithoutDocumentsAreKeyedBySiteOrEditorTitle)
{
    const QString longPiece(60, QLatin1Char('x'));
    const QString fitting(59, QLatin1Char('y'));
    const struct {
        MemorySession session;
        std::optional<QString> key;
    } cases[] = {
        {session(std::nullopt, QStringLiteral("https://www.github.com/ana/atlas")), QStringLiteral("🌐 github.com")},
        {session(std::nullopt, QStringLiteral("https://docs.www.example.org/x")), QStringLiteral("🌐 docs.example.org")},
        {session(std::nullopt, QStringLiteral("not a url at all")), std::nullopt},
        {session(std::nullopt, QStringLiteral("about:blank")), std::nullopt},
        {session(std::nullopt, std::nullopt, QStringLiteral("notes.md - atlas - Visual Studio Code"),
                 QStringLiteral("code")),
         QStringLiteral("atlas")},
        {session(std::nullopt, std::nullopt, QStringLiteral("notes.md — atlas"), QStringLiteral("dev.zed.Zed")),
         QStringLiteral("atlas")},
        {session(std::nullopt, std::nullopt, QStringLiteral("  scratch\t"), QStringLiteral("codium")),
         QStringLiteral("scratch")},
        {session(std::nullopt, std::nullopt, QStringLiteral("a - ") + longPiece, QStringLiteral("code")), std::nullopt},
        {session(std::nullopt, std::nullopt, QStringLiteral("a - ") + fitting, QStringLiteral("code")), fitting},
        // Not an editor: the title says nothing.
        {session(std::nullopt, std::nullopt, QStringLiteral("notes.md - atlas"), QStringLiteral("org.gnome.gedit")),
         std::nullopt},
        // An editor session with a document is keyed by the document alone.
        {session(path(QStringLiteral("Downloads/x.md")), std::nullopt, QStringLiteral("x.md - atlas"),
                 QStringLiteral("code")),
         std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keys.forSession(c.session), c.key) << c.session.title.value_or(c.session.url.value_or(QString())).toStdString();
}

TEST_F(ProjectKeyTest, SummariesSumWholeSessionsAndDropShortOnes)
{
    makeRepository(QStringLiteral("Developer/atlas"));
    const QString plan = path(QStringLiteral("Developer/atlas/plan.md"));
    const QString main = path(QStringLiteral("Developer/atlas/main.c"));
    const QList<MemorySession> sessions{
        session(plan, std::nullopt, std::nullopt, QStringLiteral("code"), 30, 1, QStringLiteral("Code")),
        session(main, std::nullopt, std::nullopt, QStringLiteral("code"), 25, 2, QStringLiteral("Code")),
        session(plan, std::nullopt, std::nullopt, QStringLiteral("vim"), 5, 3, QStringLiteral("Vim")),
        session(plan, std::nullopt, std::nullopt, QStringLiteral("vim"), 4.9, 4, QStringLiteral("Vim")),
        // 59 seconds in all: dropped.
        session(std::nullopt, QStringLiteral("https://news.example.com/"), std::nullopt, QStringLiteral("firefox"), 59, 5),
        // 60 seconds: kept.
        session(std::nullopt, QStringLiteral("https://www.wiki.example.com/a"), std::nullopt, QStringLiteral("firefox"), 40, 6),
        session(std::nullopt, QStringLiteral("https://wiki.example.com/b"), std::nullopt, QStringLiteral("firefox"), 20, 7),
    };
    const QList<ProjectKey::Summary> summaries = keys.summaries(sessions);
    // Equal times: by name.
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[1].name, QStringLiteral("🌐 wiki.example.com"));
    EXPECT_DOUBLE_EQ(summaries[1].active, 60);
    EXPECT_EQ(summaries[1].sites, (QSet<QString>{QStringLiteral("https://www.wiki.example.com/a"),
                                                 QStringLiteral("https://wiki.example.com/b")}));
    const ProjectKey::Summary &atlas = summaries[0];
    EXPECT_EQ(atlas.name, QStringLiteral("atlas"));
    EXPECT_DOUBLE_EQ(atlas.active, 60);
    EXPECT_DOUBLE_EQ(atlas.documents.value(plan), 35);
    EXPECT_DOUBLE_EQ(atlas.apps.value(QStringLiteral("Code")), 55);
    EXPECT_DOUBLE_EQ(atlas.apps.value(QStringLiteral("Vim")), 5);
    EXPECT_EQ(atlas.sessionIDs, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(atlas.lastSeen, sessions[0].start.addSecs(30));
}

} // namespace
} // namespace mivel::test
