#include "app/updatefeed.h"
#include "app/updates.h"
#include "app/updateinstaller.h"
#include "app/updatesignature.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(CompareVersions, OrdersVersionsAsUpdateFeedsDo)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"1.0", "1.0", 0},       {"1.10", "1.9", 1},     {"1.0.1", "1.0", 1},   {"1.0", "1.0.1", -1},
        {"1.0", "1.0b1", 1},     {"1.0b2", "1.0b1", 1},  {"1.0b1", "1.0", -1},  {"2", "10", -1},
        {"57", "56", 1},         {"0001", "1", 0},       {"1.0.0", "1.0", 1},   {"1.0a", "1.0.1", -1},
        {"99999999999999999999", "99999999999999999998", 1}, // no overflow
        {"", "1", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Every screen and notice shows the version through one function: only the parts this copy was
// made with, never a placeholder for a part it wasn't.
TEST(VersionText, ShowsOnlyThePartsTheBuildSays)
{
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        const char *shown;
        const char *newest;
    } cases[] = {
        {QStringLiteral("0.1.0"), std::nullopt, "0.1.0", "Mivel 0.1.0 is the newest version."},
        {QStringLiteral("0.1.0"), QStringLiteral(" "), "0.1.0", "Mivel 0.1.0 is the newest version."},
        {QStringLiteral("1.4"), QStringLiteral("57"), "1.4 (build 57)", "Mivel 1.4 (build 57) is the newest version."},
        {std::nullopt, QStringLiteral("57"), "Build 57", "Mivel Build 57 is the newest version."},
        {std::nullopt, std::nullopt, "Not known for this copy", "This copy of Mivel is the newest version."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shownVersion({c.version, c.build}), QLatin1String(c.shown));
        EXPECT_EQ(Updates::newestVersionText({c.version, c.build}), QLatin1String(c.newest));
    }
    // This copy's own text, as the "updated" notice and Settings show it.
    EXPECT_EQ(Updates::versionText(), shownVersion(UpdatesConfig::forThisBuild().version));
    EXPECT_FALSE(Updates::versionText().contains(QLatin1Char('?'))) << qPrintable(Updates::versionText());
}

const QByteArray kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Mivel</title>
    <item>
      <title>Mivel 1.3</title>
      <enclosure url="https://updates.example/Mivel-1.3.AppImage" length="1000" type="application/octet-stream"
                 sparkle:version="50" sparkle:shortVersionString="1.3" sparkle:edSignature="AAAA"/>
    </item>
    <item>
      <title>Mivel 1.4</title>
      <link>https://example.invalid/mivel</link>
      <sparkle:version>57</sparkle:version>
      <sparkle:shortVersionString>1.4</sparkle:shortVersionString>
      <sparkle:releaseNotesLink>https://example.invalid/mivel/1.4</sparkle:releaseNotesLink>
      <enclosure url="https://updates.example/Mivel-1.4.AppImage" length="2048" type="application/octet-stream"
                 sparkle:version="0" sparkle:edSignature="AQID"/>
    </item>
    <item>
      <title>Mivel 1.5 for the Mac</title>
      <enclosure url="https://updates.example/Mivel-1.5.zip" sparkle:os="macos" sparkle:version="60" sparkle:shortVersionString="1.5"/>
    </item>
    <item>
      <title>Mivel 1.6 beta</title>
      <sparkle:channel>beta</sparkle:channel>
      <enclosure url="https://updates.example/Mivel-1.6b1.AppImage" sparkle:version="61" sparkle:shortVersionString="1.6b1"/>
    </item>
  </channel>
</rss>
)";

TEST(UpdateFeed, ReadsItemsWithElementsOverEnclosureAttributes)
{
    const auto items = parseUpdateFeed(kFeed);
    ASSERT_TRUE(items) << items.error().toStdString();
    ASSERT_EQ(items->size(), 4u);
    const UpdateItem &item = (*items)[1];
    EXPECT_EQ(item.title, "Mivel 1.4");
    EXPECT_EQ(item.version, "57");
    EXPECT_EQ(item.shortVersion, "1.4");
    EXPECT_EQ(item.download, QUrl("https://updates.example/Mivel-1.4.AppImage"));
    EXPECT_EQ(item.length, 2048);
    EXPECT_EQ(item.signature, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(item.link, QUrl("https://example.invalid/mivel/1.4"));
    EXPECT_EQ((*items)[2].os, "macos");
    EXPECT_EQ((*items)[3].channel, "beta");
}

TEST(UpdateFeed, PicksTheNewestForThisSystemAndChannel)
{
    const auto items = parseUpdateFeed(kFeed);
    ASSERT_TRUE(items);
    const auto newest = newestUpdate(*items, {QStringLiteral("1.2"), QStringLiteral("45")});
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->displayVersion(), "1.4"); // not the Mac-only 1.5, not the beta 1.6
    EXPECT_FALSE(newestUpdate(*items, {QStringLiteral("1.4"), QStringLiteral("57")}));
    // Without a build number, shown versions compare.
    EXPECT_EQ(newestUpdate(*items, {QStringLiteral("1.3"), std::nullopt})->displayVersion(), "1.4");
    EXPECT_FALSE(newestUpdate(*items, {QStringLiteral("1.4"), std::nullopt}));
    // A copy that doesn't know its own version finds nothing to update to.
    EXPECT_FALSE(newestUpdate(*items, {}));
}

TEST(UpdateFeed, RefusesWhatIsNotAFeed)
{
    for (const QByteArray &bad : {QByteArray("<html><body>hi</body></html>"), QByteArray("<rss><channel><item>"),
                                  QByteArray(""), QByteArray("{\"items\":[]}")}) {
        const auto items = parseUpdateFeed(bad);
        EXPECT_FALSE(items) << bad.constData();
    }
    EXPECT_TRUE(parseUpdateFeed("<rss version=\"2.0\"><channel/></rss>").value_or(std::vector<UpdateItem>{1}).empty());
}

// Ed25519 keys and signatures made by the openssl command, an implementation independent of ours.
class OpenSslSigned : public ::testing::Test
{
protected:
    void SetUp() override
    {
        key = folder.file(QStringLiteral("key.pem"));
        ASSERT_EQ(openssl({"genpkey", "-algorithm", "ed25519", "-out", key}), 0);
        const QString der = folder.file(QStringLiteral("public.der"));
        ASSERT_EQ(openssl({"pkey", "-in", key, "-pubout", "-outform", "DER", "-out", der}), 0);
        QFile derFile(der);
        ASSERT_TRUE(derFile.open(QIODevice::ReadOnly));
        publicKey = derFile.readAll().right(32); // the DER form ends with the raw key
        payload = folder.write(QStringLiteral("Mivel-1.4.AppImage"), QByteArray(200000, 'm') + "end");
    }

    int openssl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        process.waitForFinished(20000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QByteArray signatureOf(const QString &file)
    {
        const QString out = folder.file(QStringLiteral("sig"));
        EXPECT_EQ(openssl({"pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", file, "-out", out}), 0);
        QFile sig(out);
        return sig.open(QIODevice::ReadOnly) ? sig.readAll() : QByteArray();
    }

    TempFolder folder;
    QString key;
    QByteArray publicKey;
    QString payload;
};

TEST_F(OpenSslSigned, AcceptsExactlyWhatTheKeySigned)
{
    const QByteArray signature = signatureOf(payload);
    ASSERT_EQ(signature.size(), 64);
    EXPECT_TRUE(verifyUpdateSignature(payload, publicKey, signature));

    const QString changed = folder.write(QStringLiteral("changed"), QByteArray(200000, 'm') + "enD");
    EXPECT_EQ(verifyUpdateSignature(changed, publicKey, signature).error(), "The update's signature doesn't match it.");

    QByteArray otherKey = publicKey;
    otherKey[0] = char(otherKey[0] ^ 1);
    EXPECT_FALSE(verifyUpdateSignature(payload, otherKey, signature));
}

TEST_F(OpenSslSigned, SaysWhyWhenNothingCanBeChecked)
{
    const QByteArray signature = signatureOf(payload);
    EXPECT_EQ(verifyUpdateSignature(payload, QByteArray(), signature).error(),
              "This copy of Mivel has no key to check updates with.");
    EXPECT_EQ(verifyUpdateSignature(payload, publicKey, signature.left(63)).error(),
              "The update carries no valid signature.");
    EXPECT_EQ(verifyUpdateSignature(folder.file(QStringLiteral("missing")), publicKey, signature).error(),
              "The downloaded update couldn't be read.");
}

TEST(AppImageInstaller, ReplacesTheFileItRunsFromInOneStep)
{
    TempFolder folder;
    const QString appImage = folder.write(QStringLiteral("Mivel.AppImage"), "old version");
    QFile::setPermissions(appImage, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString update = folder.write(QStringLiteral("download/Mivel-1.4.update"), "new version");

    AppImageInstaller installer(appImage);
    ASSERT_TRUE(installer.canInstall());
    ASSERT_TRUE(installer.install(update));
    QFile installed(appImage);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "new version");
    EXPECT_TRUE(QFileInfo(appImage).isExecutable());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file left beside it";
}

TEST(AppImageInstaller, AnUpdateTheDiskCantTakeWholeLeavesTheOldCopy)
{
    TempFolder folder;
    const QString appImage = folder.write(QStringLiteral("Mivel.AppImage"), "old version");
    QFile::setPermissions(appImage, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString update = folder.write(QStringLiteral("download/Mivel-1.4.update"), QByteArray(3 << 20, 'u'));
    AppImageInstaller installer(appImage);
    {
        mivel::test::FileSizeLimit limit(1 << 20);
        const auto installed = installer.install(update);
        ASSERT_FALSE(installed) << "an update cut short was installed";
        EXPECT_TRUE(installed.error().startsWith(QStringLiteral("Couldn't write the update to "))) << installed.error().toStdString();
    }
    QFile kept(appImage);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old version");
    EXPECT_TRUE(QFileInfo(appImage).isExecutable());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left beside it";
}

TEST(AppImageInstaller, ACopyNotRunFromAnAppImageCantInstall)
{
    TempFolder folder;
    for (const QString &where : {QString(), QStringLiteral("relative/Mivel.AppImage"), folder.file(QStringLiteral("gone"))}) {
        AppImageInstaller installer(where);
        EXPECT_FALSE(installer.canInstall()) << where.toStdString();
        EXPECT_FALSE(installer.install(folder.write(QStringLiteral("u"), "x")));
    }
}

} // namespace
