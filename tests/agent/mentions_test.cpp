// Mentions: the query at the end of the draft, installed applications from desktop files,
// recent documents from the screen memory, the ranking, the catalogue that reads both off the
// main thread, and the picker model that applies a pick to the chat.
#include "agent/chat/chat.h"
#include "agent/chat/mentions.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/chat/mentionsindex.h"
#include "agent/chat/mentionsmodel.h"
#include "app/clocktext.h"
#include "chattestsupport.h"
#include "tooltestsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QByteArray desktopFile(const QString &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\n" + extra;
}

Mention app(const QString &title)
{
    const QString path = QStringLiteral("/usr/share/applications/") + title.toLower().remove(QLatin1Char(' ')) +
                         QStringLiteral(".desktop");
    return Mention{path, title, QStringLiteral("App"), Mention::Kind::App, QUrl::fromLocalFile(path)};
}

Mention document(const QString &name)
{
    const QString path = QStringLiteral("/home/tester/Documents/") + name;
    return Mention{path, name, QStringLiteral("Documents · 09:00"), Mention::Kind::File, QUrl::fromLocalFile(path)};
}

QStringList titles(const QList<Mention> &mentions)
{
    QStringList list;
    for (const Mention &m : mentions)
        list << m.title;
    return list;
}

QCoro::Task<std::optional<QList<MentionSession>>> giveSessions(std::shared_ptr<std::optional<QList<MentionSession>>> sessions,
                                                               std::shared_ptr<QList<std::pair<QDateTime, QDateTime>>> asked,
                                                               QDateTime from, QDateTime to)
{
    asked->append({from, to});
    // A copy: co_return of a shared object would move out of it.
    std::optional<QList<MentionSession>> copy = *sessions;
    co_return copy;
}

// A catalogue over applications in `folders` and sessions the test sets.
struct CatalogueFixture {
    TempFolder folder;
    QDateTime now{QDate(2025, 3, 14), QTime(15, 0)};
    std::shared_ptr<std::optional<QList<MentionSession>>> sessions =
        std::make_shared<std::optional<QList<MentionSession>>>(QList<MentionSession>{});
    std::shared_ptr<QList<std::pair<QDateTime, QDateTime>>> asked = std::make_shared<QList<std::pair<QDateTime, QDateTime>>>();
    MentionCatalogue catalogue{MentionCatalogue::Sources{
        [this] { return QStringList{folder.file(QStringLiteral("apps"))}; },
        [s = sessions, a = asked](QDateTime from, QDateTime to) { return giveSessions(s, a, from, to); },
        [this] { return now; },
        {},
        QStringLiteral("en_US")}};

    QString document(const QString &name) { return folder.write(QStringLiteral("docs/") + name, "x"); }
    void refreshed()
    {
        ASSERT_TRUE(runUntil([this] { return catalogue.hasApplications() && !catalogue.isReadingDocuments(); }));
    }
};

} // namespace

TEST(Mentions, QueryIsTheLastSpaceSeparatedWordAfterAnAtSign)
{
    struct Case {
        const char16_t *draft;
        std::optional<QString> query;
    };
    const Case cases[] = {
        {u"@", QString()},
        {u"open @Vis", QStringLiteral("Vis")},
        {u"open @Vis ", std::nullopt},
        {u"open @", QString()},
        {u"mail a@b", std::nullopt},
        {u"line\n@doc", std::nullopt},
        {u"tab\t@doc", std::nullopt},
        {u"two  @", QString()},
        {u"@a@b", QStringLiteral("a@b")},
        {u"", std::nullopt},
        {u"plain words", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mention::query(QString::fromUtf16(c.draft)), c.query) << QString::fromUtf16(c.draft).toStdString();
}

TEST(Mentions, ApplicationsComeFromDesktopFilesInOrderOfPrecedence)
{
    TempFolder folder;
    const QString user = folder.file(QStringLiteral("user"));
    const QString system = folder.file(QStringLiteral("system"));
    folder.write(QStringLiteral("user/org.example.Editor.desktop"), desktopFile(QStringLiteral("zed editor")));
    folder.write(QStringLiteral("user/hidden.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    folder.write(QStringLiteral("user/org.example.Twin.desktop"), desktopFile(QStringLiteral("Twin")));
    folder.write(QStringLiteral("user/sub/nested.desktop"), desktopFile(QStringLiteral("Nested")));
    folder.write(QStringLiteral("system/hidden.desktop"), desktopFile(QStringLiteral("Overridden")));
    folder.write(QStringLiteral("system/org.other.Twin.desktop"), desktopFile(QStringLiteral("Twin")));
    folder.write(QStringLiteral("system/handler.desktop"), desktopFile(QStringLiteral("Handler"), "NoDisplay=true\n"));
    folder.write(QStringLiteral("system/link.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x\n");
    folder.write(QStringLiteral("system/files.desktop"),
                 desktopFile(QStringLiteral("Files"), "Name[de]=Dateien\n[Desktop Action new]\nNoDisplay=true\n"));
    folder.write(QStringLiteral("system/Anchor.desktop"), desktopFile(QStringLiteral("anchor")));
    folder.write(QStringLiteral("system/notes.txt"), desktopFile(QStringLiteral("Notes")));

    const QList<Mention> apps =
        Mention::applications({user, folder.file(QStringLiteral("missing")), system}, QStringLiteral("de_DE"));
    // Subfolders count, as the desktop entry standard says ("sub-nested").
    EXPECT_EQ(titles(apps), (QStringList{"anchor", "Dateien", "Nested", "Twin", "zed editor"}));
    const Mention &twin = apps.at(3);
    EXPECT_EQ(twin.id, user + QStringLiteral("/org.example.Twin.desktop"));
    EXPECT_EQ(twin.url, QUrl::fromLocalFile(twin.id));
    EXPECT_EQ(twin.subtitle, QStringLiteral("App"));
    EXPECT_EQ(twin.kind, Mention::Kind::App);
    EXPECT_EQ(twin.desktopId(), QStringLiteral("org.example.Twin"));
    EXPECT_EQ(document(QStringLiteral("a.pdf")).desktopId(), QString());
}

TEST(Mentions, RecentFilesAreTheLatestExistingDocuments)
{
    TempFolder folder;
    const QDateTime now(QDate(2025, 3, 14), QTime(15, 0));
    const QString report = folder.write(QStringLiteral("Work/Reports/report.pdf"), "x");
    const QString notes = folder.write(QStringLiteral("notes.md"), "x");
    const QString gone = folder.file(QStringLiteral("gone.txt"));
    const auto at = [&now](int hoursAgo, int minutes) { return now.addSecs(-hoursAgo * 3600 + minutes * 60); };
    const QList<MentionSession> sessions{
        {report, at(30, 0), at(30, 20)}, // yesterday; an older session of the same file
        {std::nullopt, at(5, 0), at(5, 1)},
        {report, at(4, 0), at(4, 30)},
        {gone, at(3, 0), at(3, 5)},
        {QString(), at(2, 0), at(2, 5)},
        {notes, at(1, 0), at(1, 10)},
    };
    const QList<Mention> files = Mention::recentFiles(sessions, now, {}, QLocale(QLocale::English));
    ASSERT_EQ(titles(files), (QStringList{"notes.md", "report.pdf"}));
    EXPECT_EQ(files.at(1).id, report);
    EXPECT_EQ(files.at(1).kind, Mention::Kind::File);
    EXPECT_EQ(files.at(1).url, QUrl::fromLocalFile(report));
    // The end of the latest-starting session of the file: today, so the time alone, as the
    // desktop's clock shows it.
    EXPECT_EQ(files.at(1).subtitle,
              QStringLiteral("Work › Reports · ") + clockText(at(4, 30).time(), QLocale(QLocale::English)));

    QList<MentionSession> many;
    for (int i = 0; i < 40; ++i)
        many << MentionSession{QStringLiteral("/f%1").arg(i), at(40 - i, 0), at(40 - i, 1)};
    const QList<Mention> thirty = Mention::recentFiles(many, now, [](const QString &) { return true; });
    ASSERT_EQ(thirty.size(), 30);
    EXPECT_EQ(thirty.first().id, QStringLiteral("/f39"));
    EXPECT_EQ(thirty.last().id, QStringLiteral("/f10"));
}

TEST(Mentions, SearchRanksThreeAppsThenDocuments)
{
    const MentionIndex index({app("Calculator"), app("Visual Studio Code"), app("VirtualBox"), app("Vim"),
                              app("Vivaldi"), app("Devhelp")},
                             {document("review.odt"), document("Invoice March.pdf"), document("vivid.png")});
    struct Case {
        const char *query;
        qsizetype limit;
        QStringList found;
    };
    const Case cases[] = {
        {"", 6, {"review.odt", "Invoice March.pdf", "vivid.png"}},
        {"", 2, {"review.odt", "Invoice March.pdf"}},
        {"vi", 6, {"Visual Studio Code", "VirtualBox", "Vim", "review.odt", "vivid.png"}},
        {"VI", 4, {"Visual Studio Code", "VirtualBox", "Vim", "review.odt"}},
        {"stu", 6, {"Visual Studio Code"}},      // a later word's start
        {"ual", 6, {}},                          // the middle of a word: no app
        {"voice", 6, {"Invoice March.pdf"}},     // documents match anywhere
        {"code", 6, {"Visual Studio Code"}},
        {"calc", 0, {}},
        {"zzz", 6, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(index.search(QString::fromUtf8(c.query), c.limit)), c.found) << c.query;
}

TEST(Mentions, CatalogueReadsApplicationsOnceAndDocumentsEachTime)
{
    CatalogueFixture fx;
    fx.folder.write(QStringLiteral("apps/org.example.Viewer.desktop"), desktopFile(QStringLiteral("Viewer")));
    const QString plan = fx.document(QStringLiteral("plan.txt"));
    *fx.sessions = QList<MentionSession>{{plan, fx.now.addSecs(-600), fx.now.addSecs(-60)}};
    QSignalSpy changed(&fx.catalogue, &MentionCatalogue::changed);

    fx.catalogue.refresh();
    fx.refreshed();
    EXPECT_EQ(titles(fx.catalogue.search(QString(), 6)), QStringList{"plan.txt"});
    EXPECT_EQ(titles(fx.catalogue.search(QStringLiteral("v"), 6)), QStringList{"Viewer"});
    ASSERT_EQ(fx.asked->size(), 1);
    EXPECT_EQ(fx.asked->first(), std::make_pair(fx.now.addSecs(-604800), fx.now));
    EXPECT_GE(changed.size(), 1);

    // An application installed now waits for the next start; documents are read again.
    fx.folder.write(QStringLiteral("apps/org.example.Vault.desktop"), desktopFile(QStringLiteral("Vault")));
    const QString todo = fx.document(QStringLiteral("todo.txt"));
    fx.sessions->value().append(MentionSession{todo, fx.now.addSecs(-30), fx.now});
    fx.catalogue.refresh();
    fx.refreshed();
    EXPECT_EQ(titles(fx.catalogue.search(QString(), 6)), (QStringList{"todo.txt", "plan.txt"}));
    EXPECT_EQ(titles(fx.catalogue.search(QStringLiteral("v"), 6)), QStringList{"Viewer"});

    // Without a memory store only applications are offered.
    *fx.sessions = std::nullopt;
    fx.catalogue.refresh();
    fx.refreshed();
    EXPECT_EQ(titles(fx.catalogue.search(QStringLiteral("v"), 6)), QStringList{"Viewer"});
    EXPECT_TRUE(fx.catalogue.search(QString(), 6).isEmpty());
}

TEST(Mentions, PickerFollowsTheDraftAndPicksIntoIt)
{
    CatalogueFixture fx;
    fx.folder.write(QStringLiteral("apps/code.desktop"), desktopFile(QStringLiteral("Visual Studio Code")));
    fx.folder.write(QStringLiteral("apps/vim.desktop"), desktopFile(QStringLiteral("Vim")));
    const QString review = fx.document(QStringLiteral("vim-review.txt"));
    *fx.sessions = QList<MentionSession>{{review, fx.now.addSecs(-600), fx.now.addSecs(-60)}};

    ChatFixture chatFx;
    auto chat = chatFx.chat(nullptr);
    MentionPickerModel picker(chat.get(), &fx.catalogue);
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(picker.count(), 0);
    EXPECT_FALSE(picker.pickFirst()); // Tab keeps its meaning

    chat->setDraft(QStringLiteral("compare @"));
    fx.refreshed();
    ASSERT_TRUE(runUntil([&] { return picker.count() == 1; }));
    EXPECT_EQ(titles(picker.items()), QStringList{"vim-review.txt"});
    EXPECT_TRUE(picker.data(picker.index(0), MentionPickerModel::IsFirstRole).toBool());

    chat->setDraft(QStringLiteral("compare @vi"));
    EXPECT_EQ(titles(picker.items()), (QStringList{"Vim", "Visual Studio Code", "vim-review.txt"}));
    EXPECT_EQ(picker.query(), std::optional<QString>(QStringLiteral("vi")));
    EXPECT_EQ(picker.data(picker.index(0), MentionPickerModel::DesktopIdRole).toString(), QStringLiteral("vim"));
    EXPECT_FALSE(picker.data(picker.index(1), MentionPickerModel::IsFirstRole).toBool());

    // An application: the letters become its title; nothing is attached.
    picker.pick(1);
    EXPECT_EQ(chat->draft(), QStringLiteral("compare @Visual Studio Code "));
    EXPECT_TRUE(chat->attachments().isEmpty());
    EXPECT_EQ(picker.count(), 0);

    // A document is attached once, however often it is picked.
    chat->setDraft(chat->draft() + QStringLiteral("with @review"));
    ASSERT_EQ(picker.count(), 1);
    EXPECT_TRUE(picker.pickFirst());
    EXPECT_EQ(chat->draft(), QStringLiteral("compare @Visual Studio Code with @vim-review.txt "));
    EXPECT_EQ(chat->attachments(), QStringList{review});
    chat->setDraft(chat->draft() + QStringLiteral("@VIM-"));
    EXPECT_TRUE(picker.pickFirst());
    EXPECT_EQ(chat->draft(), QStringLiteral("compare @Visual Studio Code with @vim-review.txt @vim-review.txt "));
    EXPECT_EQ(chat->attachments(), QStringList{review});

    // A pick when the draft no longer ends with a query changes nothing.
    MentionPickerModel::applyPick(*chat, app("Calculator"));
    EXPECT_EQ(chat->draft(), QStringLiteral("compare @Visual Studio Code with @vim-review.txt @vim-review.txt "));
}

// A build without mentions gives the picker no catalogue: it offers nothing and Tab keeps its
// meaning.
TEST(Mentions, APickerWithoutACatalogueOffersNothing)
{
    ChatFixture chatFx;
    auto chat = chatFx.chat(nullptr);
    MentionPickerModel picker(chat.get(), nullptr);
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    chat->setDraft(QStringLiteral("compare @vi"));
    EXPECT_EQ(picker.count(), 0);
    EXPECT_FALSE(picker.pickFirst());
    EXPECT_EQ(chat->draft(), QStringLiteral("compare @vi"));
}
