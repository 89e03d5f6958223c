// The life page's records: a passport photo made with ImageMagick in the OCR-B font, read by the
// real Tesseract through read_file's reader and kept with its zone's expiry by the document
// route; and the car and home section following, marking done and stopping jobs.

#include "paperwork/documentroute.h"
#include "paperwork/upkeepsection.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "apps/readfile.h"
#include "platform/tesseracttextrecognizer.h"
#include "support/coro.h"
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

// A photo of a passport added on the life page is read as a dropped document: its text through
// read_file's reader and the real Tesseract, then the document route, where the checked zone's
// expiry wins over the date the AI read.
TEST_F(Sections, APassportPhotoIsKeptWithItsZonesExpiry)
{
    if (!QFile::exists(kConvert) || !QFile::exists(kFont))
        GTEST_FAIL() << "ImageMagick or fonts-ocr-b is not installed";
    const QString photo = dir.filePath("passaporto_scan.png");
    ASSERT_TRUE(makePassportPhoto(photo));
    auto recognizer = std::shared_ptr<TextRecognizer>(std::make_shared<TesseractTextRecognizer>());
    const std::optional<QString> text = test::await(ReadFile::documentText(photo, recognizer));
    ASSERT_TRUE(text.has_value());
    FileReading reading;
    reading.file = photo;
    reading.text = *text;
    reading.readAt = QDateTime(QDate(2026, 3, 20), QTime(10, 0));
    reading.reading.documentKind = QStringLiteral("passport");
    reading.reading.due = QStringLiteral("2031-06-30");
    const std::optional<LifeDocument> document = documentFromFileReading(reading, reading.readAt);
    ASSERT_TRUE(document.has_value()) << qPrintable(*text);
    EXPECT_EQ(document->expires->date(), QDate(2030, 1, 1)) << "the checked zone's expiry";
    EXPECT_EQ(document->country, QStringLiteral("IT"));
    EXPECT_EQ(document->kind, LifeDocument::Kind::Passport);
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
