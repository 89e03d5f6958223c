// The modules the app loads on first use: the app itself doesn't link the large libraries they
// hold (checked with readelf on the built executable), a module is found and used through the
// real loader, a missing module or function is an error that names it, and each feature whose
// module is missing says so in its own words.
#include "mail/mailindex.h"
#include "money/lockedfiles.h"
#include "phone/pairingwindowmodel.h"
#include "platform/heifpictures.h"
#include "platform/modules.h"
#include "platform/pdftext.h"
#include "platform/tesseracttextrecognizer.h"
#include "voice/speakabletext.h"
#include "voice/transcriber.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

TEST(Modules, TheAppDoesNotLinkTheLibrariesOfItsModules)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    ASSERT_FALSE(readelf.isEmpty()) << "readelf (binutils) is needed";
    QProcess process;
    process.start(readelf, {QStringLiteral("-d"), QStringLiteral(MIVEL_BINARY)});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(process.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("libQt6Core"))) << dynamic.toStdString();
    for (const char *library : {"libpoppler", "libtesseract", "libheif", "libqpdf", "libnotmuch", "libroutino",
                                "libpocketsphinx", "libsphinxbase", "libfst", "libZXing"})
        EXPECT_FALSE(dynamic.contains(QLatin1String(library))) << library << " is linked:\n" << dynamic.toStdString();
}

TEST(Modules, APdfIsReadThroughThePdfModule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.pdf"));
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        painter.drawText(QPointF(500, 1000), QStringLiteral("First page"));
        writer.newPage();
        painter.drawText(QPointF(500, 1000), QStringLiteral("Second page"));
    }
    const auto read = readPdfPages(path, PdfLayout::Physical);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    ASSERT_EQ(read->status, PdfPages::Status::Read);
    ASSERT_EQ(read->pages.size(), 2);
    EXPECT_TRUE(read->pages[0].contains(QStringLiteral("First page"))) << read->pages[0].toStdString();
    EXPECT_TRUE(read->pages[1].contains(QStringLiteral("Second page"))) << read->pages[1].toStdString();

    const QString notPdf = dir.filePath(QStringLiteral("not.pdf"));
    QFile file(notPdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain words");
    file.close();
    const auto unreadable = readPdfPages(notPdf, PdfLayout::Reading);
    ASSERT_TRUE(unreadable.has_value()) << unreadable.error().toStdString();
    EXPECT_EQ(unreadable->status, PdfPages::Status::Unreadable);
}

TEST(Modules, EveryModuleIsBuiltWithItsFunctions)
{
    const struct {
        const char *module;
        const char *function;
    } cases[] = {
        {"pdf", "mivel_pdf_pages"},     {"ocr", "mivel_ocr_open"},       {"heif", "mivel_heif_read"},
        {"heif", "mivel_heif_encode"}, {"qpdf", "mivel_qpdf_decrypt"}, {"qpdf", "mivel_qpdf_locked"},
        {"notmuch", "mivel_notmuch_index"}, {"speech", "mivel_speech_transcriber"},
        {"textnorm", "mivel_textnorm_spoken"}, {"textnorm", "mivel_textnorm_free"},
        {"qrcode", "mivel_qrcode_modules"},
    };
    for (const auto &c : cases) {
        const auto found = modules::function(QString::fromLatin1(c.module), c.function);
        EXPECT_TRUE(found.has_value()) << c.module << ": " << found.error().toStdString();
    }
}

TEST(Modules, TheTextnormModuleGivesEveryEntryOfTheLibrary)
{
    using Text = char *(const char *);
    using Options = char *(const char *, int32_t, uint32_t, int32_t);
    using Free = void(char *);
    const auto release = modules::function<Free>(QStringLiteral("textnorm"), "mivel_textnorm_free");
    ASSERT_TRUE(release.has_value()) << release.error().toStdString();
    const auto read = [&](char *text) {
        const std::string out = text ? text : "(null)";
        (*release)(text);
        return out;
    };
    const struct {
        const char *function, *in, *out;
    } texts[] = {
        {"mivel_textnorm_itn", "five dollars", "$5"},
        {"mivel_textnorm_itn_sentence", "it cost five dollars", "it cost $5"},
        {"mivel_textnorm_tn", "$5", "five dollars"},
        {"mivel_textnorm_tn_sentence", "It costs $5 today", "It costs five dollars today"},
    };
    for (const auto &t : texts) {
        const auto entry = modules::function<Text>(QStringLiteral("textnorm"), t.function);
        ASSERT_TRUE(entry.has_value()) << entry.error().toStdString();
        EXPECT_EQ(read((*entry)(t.in)), t.out) << t.function;
    }
    const auto options = modules::function<Options>(QStringLiteral("textnorm"), "mivel_textnorm_itn_sentence_with_options");
    ASSERT_TRUE(options.has_value()) << options.error().toStdString();
    EXPECT_EQ(read((*options)("it cost five dollars", 0, 0, 0)), "it cost $5");

    const auto add = modules::function<void(const char *, const char *)>(QStringLiteral("textnorm"), "mivel_textnorm_add_rule");
    const auto remove = modules::function<bool(const char *)>(QStringLiteral("textnorm"), "mivel_textnorm_remove_rule");
    const auto clear = modules::function<void()>(QStringLiteral("textnorm"), "mivel_textnorm_clear_rules");
    const auto count = modules::function<size_t()>(QStringLiteral("textnorm"), "mivel_textnorm_rule_count");
    const auto version = modules::function<const char *()>(QStringLiteral("textnorm"), "mivel_textnorm_version");
    ASSERT_TRUE(add && remove && clear && count && version);
    const auto itn = modules::function<Text>(QStringLiteral("textnorm"), "mivel_textnorm_itn");
    (*clear)();
    (*add)("zebra crossing", "crossing");
    EXPECT_EQ((*count)(), 1u);
    EXPECT_EQ(read((*itn)("zebra crossing")), "crossing");
    EXPECT_TRUE((*remove)("zebra crossing"));
    EXPECT_FALSE((*remove)("zebra crossing"));
    (*add)("a", "b");
    (*clear)();
    EXPECT_EQ((*count)(), 0u);
    EXPECT_STREQ((*version)(), "0.3.0");
}

TEST(Modules, AMissingModuleOrFunctionIsAnErrorNamingIt)
{
    QTemporaryDir empty;
    const auto missing = modules::function(QStringLiteral("pdf"), "mivel_pdf_pages", {empty.path()});
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("libmivel_pdf.so"))) << missing.error().toStdString();

    QFile broken(empty.filePath(QStringLiteral("libmivel_broken.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared object");
    broken.close();
    const auto unloadable = modules::function(QStringLiteral("broken"), "anything", {empty.path()});
    ASSERT_FALSE(unloadable.has_value());
    EXPECT_TRUE(unloadable.error().contains(QStringLiteral("couldn't be loaded"))) << unloadable.error().toStdString();

    const auto noFunction = modules::function(QStringLiteral("pdf"), "mivel_no_such_function");
    ASSERT_FALSE(noFunction.has_value());
    EXPECT_TRUE(noFunction.error().contains(QStringLiteral("pdf"))) << noFunction.error().toStdString();
}

TEST(Modules, HeifErrorsComeBackThroughTheModule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake.heic"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const auto read = readHeifPicture(path);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), QStringLiteral("not a HEIC picture it can read"));
}

// Every feature over a module, with no module to load: an error in the feature's words, never a
// crash or a result.
TEST(Modules, EachFeatureSaysWhenItsModuleIsMissing)
{
    QTemporaryDir empty;
    qputenv("MIVEL_MODULE_PATH", empty.path().toLocal8Bit());
    const struct Restore {
        ~Restore() { qunsetenv("MIVEL_MODULE_PATH"); }
    } restore;
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString file = empty.filePath(QStringLiteral("statement.pdf"));

    const auto pdf = readPdfPages(file, PdfLayout::Reading);
    ASSERT_FALSE(pdf.has_value());
    EXPECT_TRUE(pdf.error().startsWith(QStringLiteral("PDFs can't be read: "))) << pdf.error().toStdString();
    EXPECT_TRUE(pdf.error().contains(QStringLiteral("libmivel_pdf.so"))) << pdf.error().toStdString();

    TesseractTextRecognizer recognizer;
    const auto lines = recognizer.recognizeLines(picture);
    ASSERT_FALSE(lines.has_value());
    EXPECT_TRUE(lines.error().startsWith(QStringLiteral("text recognition isn't available: "))) << lines.error().toStdString();

    const auto heif = readHeifPicture(empty.filePath(QStringLiteral("photo.heic")));
    ASSERT_FALSE(heif.has_value());
    EXPECT_TRUE(heif.error().startsWith(QStringLiteral("HEIC pictures can't be read: "))) << heif.error().toStdString();
    const auto heic = encodeHeifPicture(picture);
    ASSERT_FALSE(heic.has_value());
    EXPECT_TRUE(heic.error().startsWith(QStringLiteral("HEIC pictures can't be written: "))) << heic.error().toStdString();

    const auto index = makeNotmuchIndex(empty.path());
    const auto listed = index->list(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    ASSERT_FALSE(listed.has_value());
    EXPECT_TRUE(listed.error().startsWith(QStringLiteral("The mail index can't be read: "))) << listed.error().toStdString();

    EXPECT_EQ(writeUnlockedPdf(file, "secret", empty.filePath(QStringLiteral("out.pdf"))), PdfOpen::Unreadable);
    EXPECT_FALSE(QFileInfo::exists(empty.filePath(QStringLiteral("out.pdf"))));
    EXPECT_FALSE(isPasswordLockedPdf(file));

    PocketsphinxTranscriber transcriber;
    const auto model = transcriber.load();
    ASSERT_FALSE(model.has_value());
    EXPECT_TRUE(model.error().contains(QStringLiteral("libmivel_speech.so"))) << model.error().toStdString();
    EXPECT_TRUE(transcriber.feed({}).isEmpty());

    // A reply read aloud without the module is read as written; a pairing code isn't drawn.
    EXPECT_EQ(spokenForm(QStringLiteral("I have 3 cats."), QStringLiteral("en")), QStringLiteral("I have 3 cats."));
    EXPECT_TRUE(phone::pairingQr(QStringLiteral("mivel://pair?code=123456")).isNull());
}

// Through the modules: dictation's model loads and turns silence into no words, and a reply's
// numbers are said as words.
TEST(Modules, SpeechAndTheSpokenFormComeThroughTheirModules)
{
    PocketsphinxTranscriber transcriber;
    const auto model = transcriber.load();
    ASSERT_TRUE(model.has_value()) << model.error().toStdString();
    transcriber.begin();
    const std::vector<qint16> silence(16000, 0);
    (void)transcriber.feed(silence);
    EXPECT_TRUE(transcriber.end().isEmpty());
    EXPECT_EQ(spokenForm(QStringLiteral("I have 3 cats."), QStringLiteral("en")), QStringLiteral("I have three cats."));
    // A QR code of version 1 (21 modules) inside its quiet zone of 4 on each side.
    const QImage code = phone::pairingQr(QStringLiteral("mivel"));
    ASSERT_EQ(code.size(), QSize(29, 29));
    EXPECT_EQ(code.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(code.pixelColor(4, 4), QColor(Qt::black)); // the finder pattern's corner
}
