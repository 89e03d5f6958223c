#include "support/testenv.h"
#include "ui/fakedesktopopener.h"
#include "ui/linkopener.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using Kind = LinkOpener::Target::Kind;

class LinkOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = folder.path();
        document = folder.write(QStringLiteral("Documents/report.pdf"), "%PDF-1.4\n");
        folder.write(QStringLiteral("notes.txt"), "plain words\n");
        program = folder.write(QStringLiteral("tool"), "#!/bin/sh\necho hi\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        launcher = folder.write(QStringLiteral("evil.desktop"), "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
        script = folder.write(QStringLiteral("setup.sh"), "#!/bin/sh\nrm -rf ~\n"); // not executable, still a script
        QFile::link(program, folder.file(QStringLiteral("innocent.txt")));
    }

    std::expected<LinkOpener::Target, QString> target(const QString &text) const
    {
        return LinkOpener::target(text, home);
    }

    test::TempFolder folder;
    QString home, document, program, launcher, script;
};

TEST_F(LinkOpenerTest, WebPagesMailAndTheAppsOwnLinks)
{
    EXPECT_EQ(target(QStringLiteral("mivan:health"))->kind, Kind::HealthDashboard);
    const auto page = target(QStringLiteral("https://example.com/a?b=1"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind, Kind::Address);
    EXPECT_EQ(page->url, QUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_EQ(target(QStringLiteral("http://example.com"))->kind, Kind::Address);
    EXPECT_EQ(target(QStringLiteral("mailto:someone@example.com"))->kind, Kind::Address);
    EXPECT_EQ(target(QStringLiteral("mivel://plan/4f1c"))->kind, Kind::AppLink);
    EXPECT_EQ(target(QStringLiteral("mivel:week-brief"))->kind, Kind::AppLink);
}

TEST_F(LinkOpenerTest, OtherSchemesAreRefused)
{
    for (const char *link : {"ftp://example.com/file", "smb://server/share", "javascript://%0aalert(1)",
                             "vscode://file/etc/passwd", "http:///no-host", "javascript:alert(1)",
                             "x-scheme-handler:thing", "steam://run/10"}) {
        const auto refused = target(QString::fromLatin1(link));
        EXPECT_FALSE(refused) << link;
    }
    EXPECT_TRUE(target(QStringLiteral("ftp://example.com/file")).error().contains(QStringLiteral("“ftp:”")));
}

TEST_F(LinkOpenerTest, FilesThatAreNotPrograms)
{
    const auto byPath = target(QStringLiteral("~/Documents/report.pdf"));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->kind, Kind::File);
    EXPECT_EQ(byPath->value, document);
    EXPECT_EQ(target(document)->kind, Kind::File);
    EXPECT_EQ(target(QUrl::fromLocalFile(document).toString())->kind, Kind::File);
    // A folder opens in the file manager.
    EXPECT_EQ(target(QStringLiteral("~"))->kind, Kind::File);
    EXPECT_EQ(target(QStringLiteral("~/Documents"))->kind, Kind::File);

    for (const QString &refused : {program, launcher, script, folder.file(QStringLiteral("innocent.txt")),
                                   QUrl::fromLocalFile(program).toString(), QStringLiteral("/usr/bin/env"),
                                   folder.file(QStringLiteral("missing.pdf")), QStringLiteral("~someone/x.pdf")}) {
        EXPECT_FALSE(target(refused)) << qPrintable(refused);
    }
    EXPECT_TRUE(target(program).error().contains(QLatin1String("is a program")));
    EXPECT_TRUE(target(folder.file(QStringLiteral("missing.pdf"))).error().startsWith(QLatin1String("There's no file")));
}

TEST_F(LinkOpenerTest, AnythingElseIsAnApplicationId)
{
    const auto app = target(QStringLiteral("org.gnome.Nautilus"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->kind, Kind::Application);
    EXPECT_EQ(app->value, QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(target(QStringLiteral("notes"))->kind, Kind::Application);
    EXPECT_FALSE(target(QStringLiteral("two words")));
    EXPECT_FALSE(target(QStringLiteral("-rf")));
}

TEST_F(LinkOpenerTest, OpensThroughTheDesktopAndTheAppsOwnHandlers)
{
    FakeDesktopOpener desktop;
    desktop.installed = {QStringLiteral("org.gnome.Calculator")};
    LinkOpener opener(desktop);
    int healthShown = 0;
    QList<QUrl> routed;

    // No in-app handlers yet: the app's own links are refused, nothing reaches the desktop.
    EXPECT_FALSE(opener.open(QStringLiteral("mivan:health"), home));
    EXPECT_FALSE(opener.open(QStringLiteral("mivel://plan/1"), home));

    opener.setHealthDashboard([&] { ++healthShown; });
    opener.setAppLinkHandler([&](const QUrl &url) { routed.append(url); });
    EXPECT_TRUE(opener.open(QStringLiteral("mivan:health"), home));
    EXPECT_TRUE(opener.open(QStringLiteral("mivel://plan/1"), home));
    EXPECT_TRUE(opener.open(QStringLiteral("https://example.com"), home));
    EXPECT_TRUE(opener.open(QStringLiteral("~/notes.txt"), home));
    EXPECT_TRUE(opener.open(QStringLiteral("org.gnome.Calculator"), home));
    // An app that isn't installed: nothing happens, and that is no error.
    EXPECT_TRUE(opener.open(QStringLiteral("org.example.Missing"), home));
    EXPECT_FALSE(opener.open(program, home));
    EXPECT_FALSE(opener.open(QStringLiteral("smb://server/share"), home));

    EXPECT_EQ(healthShown, 1);
    EXPECT_EQ(routed, (QList<QUrl>{QUrl(QStringLiteral("mivel://plan/1"))}));
    EXPECT_EQ(desktop.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com")),
                                           QUrl::fromLocalFile(folder.file(QStringLiteral("notes.txt")))}));
    EXPECT_EQ(desktop.launched, QStringList{QStringLiteral("org.gnome.Calculator")});
}

} // namespace
} // namespace mivel
