// The life page's two sections as the page drives them: a passport photo made with ImageMagick
// in the OCR-B font, read by the real Tesseract through read_file's reader, dropped on the
// documents section and kept with its zone's expiry, then put in the task list, which todoman
// lists; and the car and home section following, marking done and stopping jobs.

#include "paperwork/documentsection.h"
#include "paperwork/upkeepsection.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "apps/readfile.h"
#include "platform/tesseracttextrecognizer.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mivel;

namespace {

const QString kConvert = QStringLiteral("/usr/bin/convert"); // ImageMagick's own, not a stand-in
const QString kFont = QStringLiteral("/usr/share/fonts/opentype/ocr-b/OCRB.otf");

bool makePassportPhoto(const QString &path)
{
    QProcess convert;
    convert.start(kConvert, {"-size", "1500x420", "xc:white", "-font", kFont, "-pointsize", "30", "-fill", "black",
                             "-annotate", "+30+70", "REPUBBLICA ITALIANA  PASSAPORTO", "-pointsize", "28",
                             "-annotate", "+30+250", "P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<",
                             "-annotate", "+30+330", "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0", path});
    return convert.waitForFinished(60000) && convert.exitCode() == 0 && QFile::exists(path);
}

class Sections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("cal/tasks");
        settings = std::make_unique<SettingsStore>(dir.filePath("cfg"), QStringLiteral("test"));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{dir.filePath("cal")});
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    DocumentStore documents{std::nullopt};
};

} // namespace

TEST_F(Sections, DroppedPassportPhotoIsKeptAndRemindedOfInTheTaskList)
{
    if (!QFile::exists(kConvert) || !QFile::exists(kFont) || QStandardPaths::findExecutable("todoman").isEmpty())
        GTEST_FAIL() << "ImageMagick, fonts-ocr-b or todoman is not installed";
    const QString photo = dir.filePath("passaporto_scan.png");
    ASSERT_TRUE(makePassportPhoto(photo));
    auto recognizer = std::shared_ptr<TextRecognizer>(std::make_shared<TesseractTextRecognizer>());
    DocumentsSection section(documents, *settings,
                             [recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); });
    section.addFiles({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(dir.filePath("missing.png"))});
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }, std::chrono::seconds(60)));
    ASSERT_EQ(section.documents().size(), 1) << qPrintable(section.message());
    const QVariantMap row = section.documents().first().toMap();
    EXPECT_TRUE(row["title"].toString().startsWith("Passport")) << qPrintable(row["title"].toString());
    EXPECT_EQ(documents.all().first().expires->date(), QDate(2030, 1, 1)) << "the checked zone's expiry";
    EXPECT_EQ(documents.all().first().country, QStringLiteral("IT"));
    EXPECT_EQ(section.landed(), 1);

    section.remind(row["id"].toString());
    ASSERT_TRUE(test::waitUntil([&] { return !section.busy(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(section.message().endsWith("is in Reminders.")) << qPrintable(section.message());

    QFile config(dir.filePath("todoman.py"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\ndefault_list = \"tasks\"\n")
                     .arg(dir.filePath("cal"))
                     .toUtf8());
    config.close();
    QProcess todoman;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    todoman.setProcessEnvironment(environment);
    todoman.start("todoman", {"--config", config.fileName(), "list"});
    ASSERT_TRUE(todoman.waitForFinished(60000));
    const QString listed = QString::fromUtf8(todoman.readAllStandardOutput());
    EXPECT_TRUE(listed.contains("Passport")) << qPrintable(listed) << todoman.readAllStandardError().constData();
    EXPECT_TRUE(listed.contains("2030-01-01")) << qPrintable(listed);
}

TEST_F(Sections, TextWithoutAZoneIsNotKept)
{
    const QString note = dir.filePath("lease.pdf");
    QFile(note).open(QIODevice::WriteOnly);
    DocumentsSection section(documents, *settings, [](QString) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("Contratto di locazione");
    });
    section.addFiles({QUrl::fromLocalFile(note), QUrl("https://example.org/x.pdf")});
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }));
    EXPECT_TRUE(section.documents().isEmpty());
    EXPECT_TRUE(section.message().contains("lease.pdf")) << qPrintable(section.message());
}

TEST_F(Sections, CarAndHomeFollowDoneStop)
{
    UpkeepStore upkeep(std::nullopt, documents);
    QString region = "DE";
    UpkeepSection section(upkeep, documents, *settings, [&] { return region; });
    section.setClock([] { return QDateTime(QDate(2026, 3, 20), QTime(10, 0)); });
    section.reload();
    EXPECT_TRUE(section.cards().isEmpty());
    EXPECT_EQ(section.offered().size(), 5);
    section.follow("tyres");
    ASSERT_EQ(section.cards().size(), 1);
    QVariantMap card = section.cards().first().toMap();
    EXPECT_EQ(card["symbol"].toString(), QStringLiteral("snowflake"));
    EXPECT_EQ(card["line"].toString(), QStringLiteral("Due in 3 weeks")) << "15 April";
    EXPECT_EQ(section.offered().size(), 4);
    section.markDone(card["id"].toString());
    card = section.cards().first().toMap();
    EXPECT_EQ(card["line"].toString(), QStringLiteral("Due in 6 months")) << "October after a change in March";
    EXPECT_FALSE(card["urgent"].toBool());
    section.follow("smoke");
    EXPECT_EQ(section.cards().last().toMap()["line"].toString(), QStringLiteral("Every 6 months \u2014 mark when it's done"));
    section.stopFollowing(card["id"].toString());
    EXPECT_EQ(section.cards().size(), 1);

    region = "GB";
    UpkeepStore empty(std::nullopt, documents);
    UpkeepSection gb(empty, documents, *settings, [&] { return region; });
    EXPECT_TRUE(gb.emptyText().startsWith("Your car's mot, car tax and insurance")) << qPrintable(gb.emptyText());
}
