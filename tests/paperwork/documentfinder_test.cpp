// The document finder over a made-up home: the walk's depth, types, hidden names, symbolic
// links and per-folder cap; the 40 newest read; the AI's verdicts chosen as the rules say; and a
// checked zone's expiry standing over the AI's date.

#include "paperwork/documentfinder.h"

#include "paperwork/documentreading.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

using namespace mivel;
using mivel::test::await;

namespace {

class Home : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The XDG user folders of the test's own home, not the machine user's.
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(".config").toUtf8());
    }

    QString file(const QString &relative, const QByteArray &bytes = "x", int ageSeconds = 0)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1'800'000'000 - ageSeconds);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        return path;
    }

    QStringList found() const
    {
        QStringList names;
        for (const DocumentCandidate &c : documentFiles(documentFolders(m_dir.path()), documentExtensions()))
            names << QDir(m_dir.path()).relativeFilePath(c.path);
        return names;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Home, WalkKeepsToThreeLevelsAndDocumentTypes)
{
    file("Documents/a/b/deep3.pdf", "x", 1);
    file("Documents/a/b/c/deep4.pdf", "x", 2);
    file("Downloads/SCAN.PDF", "x", 3);
    file("Downloads/notes.txt", "x", 4);
    file("Desktop/photo.heic", "x", 5);
    file("Documents/.hidden.pdf", "x", 6);
    file("Documents/.cache/inside.pdf", "x", 7);
    file("elsewhere.pdf", "x", 8);
    EXPECT_EQ(found(), (QStringList{"Documents/a/b/deep3.pdf", "Downloads/SCAN.PDF", "Desktop/photo.heic"}));
}

TEST_F(Home, WalkNeverFollowsSymbolicLinks)
{
    file("outside/secret/passport.pdf");
    file("outside/one.pdf");
    QDir().mkpath(m_dir.filePath("Documents"));
    ASSERT_TRUE(QFile::link(m_dir.filePath("outside/secret"), m_dir.filePath("Documents/linked-folder")));
    ASSERT_TRUE(QFile::link(m_dir.filePath("outside/one.pdf"), m_dir.filePath("Documents/linked.pdf")));
    // a loop back to the home
    ASSERT_TRUE(QFile::link(m_dir.path(), m_dir.filePath("Documents/loop")));
    EXPECT_EQ(found(), QStringList());
}

TEST_F(Home, AtMostThreeThousandAFolderInWalkOrder)
{
    QDir().mkpath(m_dir.filePath("Downloads"));
    for (int i = 0; i < 3005; ++i)
        QFile(m_dir.filePath(QStringLiteral("Downloads/f%1.png").arg(i))).open(QIODevice::WriteOnly);
    file("Desktop/kept.pdf");
    const QStringList names = found();
    EXPECT_EQ(names.count(QStringLiteral("Desktop/kept.pdf")), 1);
    EXPECT_EQ(names.size(), 3001);
}

TEST_F(Home, ScanReadsTheFortyNewestAndKeepsTheUsersDocuments)
{
    for (int i = 0; i < 41; ++i)
        file(QStringLiteral("Documents/old%1.pdf").arg(i), "x", 100 + i);
    file("Downloads/passport_scan.png", "passport", 1);
    file("Downloads/polizza.pdf", "insurance", 2);
    file("Downloads/friend-passport.png", "friend", 3);

    QStringList read;
    QHash<QString, QString> texts{{"passport_scan", QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\n"
                                                                   "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0")},
                                  {"polizza", QStringLiteral("Polizza RC auto, scadenza 12/03/2027")},
                                  {"friend-passport", QStringLiteral("a passport of someone else")}};
    DocumentFinderParts parts;
    parts.text = [&](QString path) -> QCoro::Task<std::optional<QString>> {
        read << QFileInfo(path).completeBaseName();
        co_return texts.value(QFileInfo(path).completeBaseName(), QStringLiteral("nothing much"));
    };
    parts.read = [](QString, QString name, QString, QDateTime) -> QCoro::Task<QList<DocumentVerdict>> {
        QList<DocumentVerdict> verdicts;
        if (name == QLatin1String("passport_scan")) {
            verdicts << DocumentVerdict{"document", QStringLiteral("no"), {}, QStringLiteral("insurance"), {}};
            verdicts << DocumentVerdict{"document", QStringLiteral("likely"), QStringLiteral("user"), QStringLiteral("passport"),
                                        QDate(2031, 5, 5).startOfDay()};
        } else if (name == QLatin1String("polizza")) {
            verdicts << DocumentVerdict{"document", {}, {}, QStringLiteral("insurance"), QDate(2027, 3, 12).startOfDay()};
        } else if (name == QLatin1String("friend-passport")) {
            verdicts << DocumentVerdict{"document", {}, QStringLiteral("other"), QStringLiteral("passport"), {}};
        } else {
            verdicts << DocumentVerdict{"bill", {}, {}, {}, {}};
        }
        co_return verdicts;
    };
    setDocumentDigestKey(QByteArray(32, 'k'));
    const QList<LifeDocument> docs = await(scanForDocuments(m_dir.path(), QDateTime::currentDateTimeUtc(), parts));
    setDocumentDigestKey({});
    EXPECT_EQ(read.size(), 40);
    EXPECT_FALSE(read.contains("old37")) << "only the 40 newest are read";
    ASSERT_EQ(docs.size(), 2);
    const LifeDocument &passport = docs[0].kind == LifeDocument::Kind::Passport ? docs[0] : docs[1];
    const LifeDocument &insurance = docs[0].kind == LifeDocument::Kind::Passport ? docs[1] : docs[0];
    EXPECT_EQ(passport.title, QStringLiteral("Passport · Anna Maria Rossi"));
    EXPECT_TRUE(passport.fingerprint);
    EXPECT_EQ(passport.expires->date(), QDate(2030, 1, 1)) << "the checked zone's date stands over the AI's";
    EXPECT_EQ(insurance.title, QStringLiteral("Insurance"));
    EXPECT_EQ(insurance.expires->date(), QDate(2027, 3, 12));
    EXPECT_FALSE(insurance.fingerprint);
}

TEST_F(Home, NothingToReadAsksNothing)
{
    int asked = 0;
    DocumentFinderParts parts;
    parts.text = [&](QString) -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return std::nullopt;
    };
    EXPECT_TRUE(await(scanForDocuments(m_dir.path(), QDateTime::currentDateTimeUtc(), parts)).isEmpty());
    EXPECT_EQ(asked, 0);
}

TEST_F(Home, ACheckedZoneIsNeverPutToTheAIAndKeepsItsKindAndTitle)
{
    file("Downloads/scan.png", "passport", 1);
    file("Downloads/letter.pdf", "letter", 2);
    const QHash<QString, QString> texts{{"scan", QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\n"
                                                               "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0")},
                                        {"letter", QStringLiteral("Dear customer")}};
    QStringList asked;
    DocumentFinderParts parts;
    parts.text = [&](QString path) -> QCoro::Task<std::optional<QString>> {
        co_return texts.value(QFileInfo(path).completeBaseName());
    };
    // An AI that takes everything for a contract running out next year.
    parts.read = [&](QString, QString name, QString text, QDateTime) -> QCoro::Task<QList<DocumentVerdict>> {
        asked << name;
        EXPECT_FALSE(text.contains("ROSSI")) << "the zone's names never reach the AI";
        co_return QList<DocumentVerdict>{
            DocumentVerdict{"document", QStringLiteral("likely"), QStringLiteral("user"), QStringLiteral("contract"),
                            QDate(2028, 2, 2).startOfDay()}};
    };
    const QList<LifeDocument> docs = await(scanForDocuments(m_dir.path(), QDateTime::currentDateTimeUtc(), parts));
    EXPECT_EQ(asked, QStringList{"letter"});
    ASSERT_EQ(docs.size(), 2);
    const LifeDocument &passport = docs[0].kind == LifeDocument::Kind::Passport ? docs[0] : docs[1];
    EXPECT_EQ(passport.kind, LifeDocument::Kind::Passport);
    EXPECT_EQ(passport.title, QStringLiteral("Passport · Anna Maria Rossi"));
    EXPECT_EQ(passport.expires->date(), QDate(2030, 1, 1));
}
