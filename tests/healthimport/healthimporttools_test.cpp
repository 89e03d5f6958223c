// The health import tools over a real store and real files: text PDFs made by enscript and
// ghostscript, photos and scans drawn by ImageMagick and read by the real Tesseract (English and
// Italian), the files import_lab_report refuses, the model's own results, one marker's history,
// the phone's export through the tool, lab reports reaching the file route before the AI, and
// health_dashboard's summary (checked with jq and python3-jsonschema) and marker words.
#include "healthimport/healthimporttools.h"
#include "healthimport/labreport.h"
#include "healthimport/labrows.h"
#include "healthstore/healthstore.h"

#include "app/settingsstore.h"
#include "apps/readfile.h"
#include "mail/filereading.h"
#include "platform/tesseracttextrecognizer.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Rome");

const char *const kItalianReport = R"(LABORATORIO ANALISI CLINICHE SAN MARCO
Paziente: ROSSI MARIO        Data di nascita: 03/04/1975
Data prelievo: 11/03/2026    Data stampa: 20/03/2026
Esame                      Risultato   Unita     Riferimento
EMOGLOBINA                 14,2        g/dL      13,5 - 17,5
GLOBULI BIANCHI            6.800       /mm3      4.000 - 10.000
GLICEMIA                   5,5         mmol/L    3,9 - 5,6
COLESTEROLO TOTALE         215         mg/dL     < 200
FERRITINA                  45          ng/mL     30 - 400
)";

bool run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A text PDF: enscript sets the text (Latin-1), ghostscript's ps2pdf makes the PDF.
bool textPdf(const QString &text, const QString &pdf)
{
    const QString ps = pdf + ".ps";
    return run("enscript", {"-B", "-q", "-X", "latin1", "-f", "Courier9", "-p", ps}, text.toLatin1())
           && run("ps2pdf", {ps, pdf});
}

// A picture of the text: ImageMagick with DejaVu Sans Mono on white.
bool picture(const QString &text, const QString &path)
{
    return run("convert", {"-size", "1900x700", "xc:white", "-fill", "black", "-font", "DejaVu-Sans-Mono", "-pointsize", "26",
                           "-annotate", "+30+50", text, path});
}

class HealthImportTools : public testing::Test
{
protected:
    void SetUp() override
    {
        home = folder.file("home");
        QDir().mkpath(home + "/Downloads");
        store = std::make_unique<HealthStore>(folder.file("data/health.json"), nullptr, kZone);
        env.store = [this]() -> HealthStore & { return *store; };
        env.home = home;
        env.dataFolder = folder.file("data");
        env.recognizer = std::make_shared<TesseractTextRecognizer>();
        env.now = [] { return QDateTime(QDate(2026, 3, 25), QTime(10, 0), kZone); };
        env.changed = [this] { ++changed; };
        env.openHealthPage = [this](std::optional<QString> focus) { opened << focus.value_or(QStringLiteral("(none)")); };
        for (const ToolPtr &t : healthImportTools(env))
            tools.insert(t->name(), t);
    }

    struct Reply {
        std::expected<ToolReply, ToolError> raw;
        [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(raw->text.toUtf8()).object(); }
    };

    Reply call(const QString &name, const QJsonObject &arguments)
    {
        return Reply{test::await(tools.value(name)->run(arguments, context))};
    }

    static bool haveTools()
    {
        for (const char *p : {"enscript", "ps2pdf", "convert"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
                return false;
        return true;
    }

    test::TempFolder folder;
    QString home;
    std::unique_ptr<HealthStore> store;
    HealthImportEnv env;
    QHash<QString, ToolPtr> tools;
    test::FakeToolContext context;
    int changed = 0;
    QStringList opened; // the focus of each health page opened
};

TEST_F(HealthImportTools, AnItalianTextPdfTwiceGivesOneSetOfConvertedMarkers)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript, ghostscript or ImageMagick is missing";
    const QString pdf = home + "/Downloads/Referto analisi.PDF";
    ASSERT_TRUE(textPdf(QString::fromUtf8(kItalianReport), pdf));
    const Reply first = call("import_lab_report", {{"path", "~/Downloads/Referto analisi.PDF"}});
    ASSERT_TRUE(first.raw) << first.raw.error().message.toStdString();
    EXPECT_EQ(first.json()["saved"].toInt(), 5) << first.raw->text.toStdString();
    const QList<LabMarker> glucose = store->markers(QStringLiteral("glucose"));
    ASSERT_EQ(glucose.size(), 1);
    EXPECT_NEAR(glucose.first().value, 99.088, 1e-9); // 5.5 mmol/L
    EXPECT_EQ(glucose.first().unit, QStringLiteral("mg/dL"));
    EXPECT_EQ(glucose.first().date.toTimeZone(kZone).date(), QDate(2026, 3, 11)); // the sample's day
    EXPECT_EQ(glucose.first().lab, QStringLiteral("LABORATORIO ANALISI CLINICHE SAN MARCO"));
    EXPECT_EQ(store->markers(QStringLiteral("wbc")).first().value, 6.8); // 6.800 /mm³ is 6,800
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_EQ(context.shown.first().as<Card::ListCard>()->subtitle, QStringLiteral("1 outside the range"));

    const Reply second = call("import_lab_report", {{"path", pdf}});
    ASSERT_TRUE(second.raw);
    EXPECT_EQ(store->data().markers.size(), 5);
    EXPECT_TRUE(second.json()["changes"].toArray().isEmpty()); // nothing before that day
    EXPECT_EQ(changed, 2);
}

TEST_F(HealthImportTools, APhotoAndAScanAreReadByTesseract)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript, ghostscript or ImageMagick is missing";
    const QString photo = home + "/Downloads/referto.JPG";
    ASSERT_TRUE(picture(QString::fromUtf8(kItalianReport), photo));
    const Reply fromPhoto = call("import_lab_report", {{"path", photo}});
    ASSERT_TRUE(fromPhoto.raw) << fromPhoto.raw.error().message.toStdString();
    EXPECT_GE(fromPhoto.json()["saved"].toInt(), 4) << fromPhoto.raw->text.toStdString();

    // a scanned PDF: its text layer is empty, so its page is drawn and recognised
    QImage page;
    ASSERT_TRUE(page.load(photo));
    const QString scan = home + "/Downloads/scan.pdf";
    {
        QPdfWriter writer(scan);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        QPainter painter(&writer);
        painter.drawImage(QRectF(0, 0, writer.width(), writer.width() * page.height() / page.width()), page);
    }
    const auto started = std::chrono::steady_clock::now();
    const std::optional<QString> text = test::await(ReadFile::documentText(scan, env.recognizer));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(text);
    EXPECT_GE(LabReport::parse(*text).size(), 4) << text->toStdString();
    std::printf("scan page recognised in %.2f s\n", seconds);
}

// A phone photo of a report taken at an angle, a little soft: every result stored with its own
// value, never a printed bound.
TEST_F(HealthImportTools, APhotoTakenAtAnAngleStoresTheResultsNotTheBounds)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript, ghostscript or ImageMagick is missing";
    const QString flat = folder.file("flat.png");
    ASSERT_TRUE(picture(QString::fromUtf8(kItalianReport), flat));
    const QString photo = home + "/Downloads/foto-referto.jpg";
    ASSERT_TRUE(run("convert", {flat, "-background", "white", "-rotate", "3", "-blur", "0x0.6", "-quality", "80", photo}));
    const Reply read = call("import_lab_report", {{"path", photo}});
    ASSERT_TRUE(read.raw) << read.raw.error().message.toStdString();
    EXPECT_GE(read.json()["saved"].toInt(), 4) << read.raw->text.toStdString();
    const std::map<QString, double> printed{{"hemoglobin", 14.2}, {"wbc", 6.8}, {"glucose", 99.088}, {"total_cholesterol", 215},
                                            {"ferritin", 45}};
    for (const LabMarker &m : store->data().markers) {
        const auto want = printed.find(m.key);
        ASSERT_NE(want, printed.end()) << m.key.toStdString();
        EXPECT_NEAR(m.value, want->second, 0.01) << m.key.toStdString();
        EXPECT_EQ(m.date.date(), QDate(2026, 3, 11)) << m.key.toStdString();
    }
}

// A report page as a phone photographs it: 2300 × 3000 pixels, letters `letters` pixels high,
// the page turned by `degrees`, speckled with noise, saved as a JPEG stating 72 dpi as phones do (or no resolution at all).
namespace {

struct PrintedMarker {
    const char *key;
    const char *name;
    const char *value;
    const char *unit;
    const char *range;
    double number;
    std::optional<double> low;
    std::optional<double> high;
};

const PrintedMarker kPhotographed[] = {
    {"hemoglobin", "Hemoglobin", "12.1", "g/dL", "13.0 - 17.0", 12.1, 13.0, 17.0},
    {"wbc", "White blood cells", "6.8", "10^3/uL", "4.0 - 10.0", 6.8, 4.0, 10.0},
    {"platelets", "Platelets", "245", "10^3/uL", "150 - 400", 245, 150, 400},
    {"glucose", "Glucose", "92", "mg/dL", "70 - 99", 92, 70, 99},
    {"creatinine", "Creatinine", "0.95", "mg/dL", "0.70 - 1.30", 0.95, 0.70, 1.30},
    {"ldl", "LDL cholesterol", "162", "mg/dL", "< 130", 162, std::nullopt, 130},
    {"hdl", "HDL cholesterol", "48", "mg/dL", "> 40", 48, 40, std::nullopt},
    {"tsh", "TSH", "3.2", "mIU/L", "0.40 - 4.00", 3.2, 0.40, 4.00},
    {"ferritin", "Ferritin", "85", "ng/mL", "30 - 400", 85, 30, 400},
    {"vitamin_d", "Vitamin D, 25-OH", "24.5", "ng/mL", "30 - 100", 24.5, 30, 100},
};

QImage photographedReport(double degrees, int letters, quint32 seed)
{
    QImage page(2300, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QColor(30, 30, 30));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(letters);
        painter.setFont(font);
        int y = 260;
        const auto line = [&](int x, const QString &text) { painter.drawText(x, y, text); };
        line(180, QStringLiteral("NORTHFIELD CLINICAL LABORATORY"));
        y += 80;
        line(180, QStringLiteral("Patient: J. Doe            Collected: 03/11/2026 08:10"));
        y += 170;
        font.setBold(true);
        painter.setFont(font);
        line(180, QStringLiteral("Test"));
        line(1000, QStringLiteral("Result"));
        line(1330, QStringLiteral("Units"));
        line(1680, QStringLiteral("Reference range"));
        font.setBold(false);
        painter.setFont(font);
        y += 40;
        painter.drawLine(180, y, 2120, y);
        y += 90;
        for (const PrintedMarker &m : kPhotographed) {
            line(180, QString::fromUtf8(m.name));
            line(1000, QString::fromUtf8(m.value));
            line(1330, QString::fromUtf8(m.unit));
            line(1680, QString::fromUtf8(m.range));
            y += 95;
        }
    }
    QImage turned = page.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage photo(2300, 3000, QImage::Format_RGB32);
    photo.fill(QColor(235, 235, 230));
    {
        QPainter painter(&photo);
        painter.drawImage((photo.width() - turned.width()) / 2, (photo.height() - turned.height()) / 2, turned);
    }
    // Sensor noise: every pixel a little lighter or darker.
    quint32 state = seed;
    for (int y = 0; y < photo.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int d = int((state >> 24) % 41) - 20;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255), std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return photo;
}

} // namespace

// Photos of a report at an angle, read by Tesseract and stored as a file the AI hasn't read yet:
// every stored marker is the one printed, its value and its range, and each photo stores them all
// (a row the first reading misreads is read again from the picture turned level).
TEST_F(HealthImportTools, APhonePhotoOfAReportStoresOnlyWhatItPrints)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript, ghostscript or ImageMagick is missing";
    struct Shot {
        double degrees;
        int letters;
        int dotsPerInch; // 0: none stated
        const char *file;
    };
    const Shot shots[] = {{2.0, 30, 72, "IMG_2001.jpg"},
                          {-2.5, 26, 0, "IMG_2002.png"},
                          {3.0, 26, 72, "IMG_2003.jpg"},
                          {2.5, 44, 0, "IMG_2004.png"},
                          {-3.0, 34, 0, "IMG_2005.png"},
                          {1.0, 34, 0, "IMG_2006.png"}};
    int right = 0;
    int printed = 0;
    for (const Shot &shot : shots) {
        store = std::make_unique<HealthStore>(folder.file(QStringLiteral("data/%1.json").arg(shot.file)), nullptr, kZone);
        const QString path = home + "/Downloads/" + QString::fromLatin1(shot.file);
        QImage photo = photographedReport(shot.degrees, shot.letters, quint32(shot.degrees * 1000 + 7));
        if (shot.dotsPerInch > 0) {
            photo.setDotsPerMeterX(int(shot.dotsPerInch / 0.0254));
            photo.setDotsPerMeterY(int(shot.dotsPerInch / 0.0254));
        }
        ASSERT_TRUE(photo.save(path, nullptr, 85));
        if (shot.dotsPerInch == 0) { // a picture stating no resolution at all
            ASSERT_TRUE(run("mogrify", {"-strip", "-units", "Undefined", "-density", "0", path}));
        }
        const std::optional<QString> text = test::await(ReadFile::documentText(path, env.recognizer));
        ASSERT_TRUE(text) << shot.file;
        FileReading reading;
        reading.file = path;
        reading.text = *text;
        LabFileRoute route(env);
        (void)test::await(route.routeUnread(reading));
        const QList<LabMarker> markers = store->data().markers;
        int here = 0;
        for (const LabMarker &m : markers) {
            const auto want = std::find_if(std::begin(kPhotographed), std::end(kPhotographed),
                                           [&](const PrintedMarker &p) { return m.key == QLatin1String(p.key); });
            ASSERT_NE(want, std::end(kPhotographed)) << m.key.toStdString() << " in " << shot.file;
            EXPECT_NEAR(m.value, want->number, 1e-6) << m.key.toStdString() << " in " << shot.file << "\n" << text->toStdString();
            EXPECT_EQ(m.low.has_value(), want->low.has_value()) << m.key.toStdString() << " in " << shot.file;
            EXPECT_EQ(m.high.has_value(), want->high.has_value()) << m.key.toStdString() << " in " << shot.file;
            if (m.low && want->low) {
                EXPECT_NEAR(*m.low, *want->low, 1e-6) << m.key.toStdString() << " in " << shot.file;
            }
            if (m.high && want->high) {
                EXPECT_NEAR(*m.high, *want->high, 1e-6) << m.key.toStdString() << " in " << shot.file;
            }
            here += m.value == want->number ? 1 : 0;
        }
        std::printf("%s turned %.1f°: %d of %d markers stored as printed\n", shot.file, shot.degrees, here,
                    int(std::size(kPhotographed)));
        right += here;
        printed += int(std::size(kPhotographed));
        EXPECT_EQ(here, int(std::size(kPhotographed))) << shot.file << "\n" << text->toStdString();
    }
    std::printf("photographed reports: %d of %d markers stored as printed\n", right, printed);
}

TEST_F(HealthImportTools, OnlyPdfsAndPicturesOutsideHiddenAndSecretPlaces)
{
    folder.write("home/.cache/report.pdf", "%PDF-1.4");
    folder.write("home/Downloads/notes.txt", "Glucose 90 mg/dL");
    folder.write("home/.ssh/id_rsa.png", "x");
    const QString hidden = folder.file("home/.cache/report.pdf");
    QFile::link(hidden, home + "/Downloads/innocent.pdf");
    struct Case {
        QString path;
        QString says;
    };
    const Case cases[] = {
        {"~/.cache/report.pdf", "hidden folders"},
        {"~/Downloads/innocent.pdf", "hidden folders"}, // a link is judged by where it leads
        {"~/Downloads/notes.txt", "PDFs and pictures"},
        {"~/.ssh/id_rsa.png", "hidden folders"},
        {"~/Downloads/none.pdf", "There's no file at"},
        {"", "Which report?"},
    };
    for (const Case &c : cases) {
        const Reply r = call("import_lab_report", {{"path", c.path}});
        ASSERT_FALSE(r.raw) << c.path.toStdString();
        EXPECT_TRUE(r.raw.error().message.contains(c.says)) << c.path.toStdString() << ": " << r.raw.error().message.toStdString();
    }
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_TRUE(store->data().markers.isEmpty());
}

TEST_F(HealthImportTools, AReportWithTooFewResultsGoesToTheModelUnsaved)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript or ghostscript is missing";
    const QString pdf = home + "/Downloads/short.pdf";
    ASSERT_TRUE(textPdf(QStringLiteral("Data prelievo: 11/03/2026\nGLICEMIA 90 mg/dL 70 - 100\nFERRITINA 45 ng/mL\n"
                                       "Something else entirely that the parser does not know\n"),
                        pdf));
    const Reply r = call("import_lab_report", {{"path", pdf}});
    ASSERT_TRUE(r.raw);
    const QJsonObject json = r.json();
    EXPECT_FALSE(json["read_automatically"].toBool());
    EXPECT_EQ(json["date_guess"].toString(), QStringLiteral("2026-03-10T23:00:00Z"));
    EXPECT_TRUE(json["text"].toString().contains(QStringLiteral("GLICEMIA")));
    EXPECT_TRUE(store->data().markers.isEmpty());
    EXPECT_TRUE(context.shown.isEmpty());
}

// Reports that print no collection date are dated by what they do print (the report's date, a
// table heading's column), never by the day their file was saved.
TEST_F(HealthImportTools, AReportWithoutACollectionDateTakesItsOwnDateNotTheFiles)
{
    if (!haveTools())
        GTEST_FAIL() << "enscript or ghostscript is missing";
    const struct {
        const char *name;
        const char *text;
        QDate day;
    } reports[] = {
        {"referto.pdf",
         "LABORATORIO ANALISI ROSSI\nPaziente: Mario Rossi   Data di nascita: 01/02/1980\nReferto del 06/03/2026\n"
         "GLICEMIA 92 mg/dL 70 - 100\nCOLESTEROLO TOTALE 180 mg/dL < 200\nFERRITINA 45 ng/mL 30 - 400\n",
         QDate(2026, 3, 6)},
        {"results.pdf",
         "Northside Medical Laboratory, Leeds\nReported             Collected\n09/03/2026           05/03/2026\n"
         "GLUCOSE 105 mg/dL 65-99\nLDL CHOLESTEROL 110 mg/dL <100\nFERRITIN 45 ng/mL 30-400\n",
         QDate(2026, 3, 5)},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.name);
        const QString pdf = home + "/Downloads/" + QString::fromLatin1(r.name);
        ASSERT_TRUE(textPdf(QString::fromUtf8(r.text), pdf));
        const Reply reply = call("import_lab_report", {{"path", pdf}});
        ASSERT_TRUE(reply.raw) << reply.raw.error().message.toStdString();
        EXPECT_EQ(reply.json()["saved"].toInt(), 3) << reply.raw->text.toStdString();
        QList<QDate> days;
        for (const LabMarker &m : store->markers(QStringLiteral("ferritin")))
            if (m.report == QFileInfo(pdf).canonicalFilePath())
                days << m.date.toTimeZone(kZone).date();
        EXPECT_EQ(days, QList<QDate>{r.day});
    }
    // The model's date that doesn't read is refused, not taken as today's.
    const Reply unread = call("save_lab_results",
                              {{"date", "the sixth of March"}, {"results", QJsonArray{QJsonObject{{"name", "LDL"}, {"value", 120}}}}});
    ASSERT_FALSE(unread.raw);
    EXPECT_TRUE(unread.raw.error().message.contains(QStringLiteral("doesn't read"))) << unread.raw.error().message.toStdString();
    EXPECT_EQ(store->markers(QStringLiteral("ldl")).size(), 1);
}

TEST_F(HealthImportTools, TheModelsOwnResultsAndOneMarkersHistory)
{
    const Reply none = call("save_lab_results",
                            {{"results", QJsonArray{QJsonObject{{"name", "   "}, {"value", 4}},
                                                    QJsonObject{{"name", "LDL"}, {"value", "not a number"}}}}});
    ASSERT_FALSE(none.raw);
    EXPECT_EQ(none.raw.error().message, QStringLiteral("No results given."));
    const Reply saved = call("save_lab_results",
                             {{"date", "2026-01-15"},
                              {"lab", "Lab Rossi"},
                              {"results", QJsonArray{QJsonObject{{"name", "LDL"}, {"value", "5.4"}, {"unit", " mmol/L "}},
                                                     QJsonObject{{"name", "Ferritin"}, {"value", "5,4"}},
                                                     QJsonObject{{"name", "Omega 3 Index"}, {"value", 6.1}, {"low", 8}}}}});
    ASSERT_TRUE(saved.raw) << saved.raw.error().message.toStdString();
    EXPECT_EQ(saved.json()["saved"].toInt(), 2);
    ASSERT_EQ(store->markers("ldl").size(), 1);
    EXPECT_NEAR(store->markers("ldl").first().value, 5.4 * 38.67, 1e-9);
    EXPECT_EQ(store->markers("ldl").first().date.toTimeZone(kZone).date(), QDate(2026, 1, 15));

    // The lab's own flag, as the model copied it, decides over the range; anything but H or L is none.
    const Reply flagged = call("save_lab_results",
                               {{"date", "2026-02-01"},
                                {"results", QJsonArray{QJsonObject{{"name", "HDL"}, {"value", 50}, {"unit", "mg/dL"}, {"low", 40}, {"high", 90}, {"flag", "H"}},
                                                       QJsonObject{{"name", "Glucose"}, {"value", 90}, {"unit", "mg/dL"}, {"low", 70}, {"high", 100}, {"flag", " l "}},
                                                       QJsonObject{{"name", "Triglycerides"}, {"value", 100}, {"unit", "mg/dL"}, {"low", 0}, {"high", 150}, {"flag", "*"}}}}});
    ASSERT_TRUE(flagged.raw) << flagged.raw.error().message.toStdString();
    const struct {
        const char *key;
        std::optional<QString> flag;
        MarkerStatus status;
    } flags[] = {
        {"hdl", QStringLiteral("H"), MarkerStatus::Above},
        {"glucose", QStringLiteral("L"), MarkerStatus::Below},
        {"triglycerides", std::nullopt, MarkerStatus::InRange},
    };
    for (const auto &f : flags) {
        const QList<LabMarker> stored = store->markers(QString::fromLatin1(f.key));
        ASSERT_EQ(stored.size(), 1) << f.key;
        EXPECT_EQ(stored.first().flag, f.flag) << f.key;
        EXPECT_EQ(markerStatus(stored.first()), f.status) << f.key;
    }

    const Reply history = call("lab_history", {{"marker", "Omega 3 Index"}});
    ASSERT_TRUE(history.raw) << history.raw.error().message.toStdString();
    EXPECT_EQ(context.shown.last().as<Card::ListCard>()->subtitle, QStringLiteral("1 result"));
    EXPECT_EQ(history.json()["results"].toArray().at(0).toObject()["status"].toString(), QStringLiteral("low"));
    const Reply missing = call("lab_history", {{"marker", "vitamin D"}});
    ASSERT_FALSE(missing.raw);
    EXPECT_EQ(missing.raw.error().message,
              QStringLiteral("There are no vitamin D results yet. Import a blood test report first."));
}

namespace {

LabMarker marker(const char *key, const char *name, double value, const char *unit, std::optional<double> low,
                 std::optional<double> high, QDate day, std::optional<QString> report)
{
    LabMarker m;
    m.key = QString::fromLatin1(key);
    m.name = QString::fromUtf8(name);
    m.value = value;
    m.unit = QString::fromUtf8(unit);
    m.low = low;
    m.high = high;
    m.date = QDateTime(day, QTime(8, 30), kZone);
    m.report = std::move(report);
    return m;
}

// Runs a python3 program with arguments; its output, trimmed.
QString python(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// Whole words, in an order of their own: never a name inside another word, never the store's
// order, the longest name standing in the text.
TEST(FindMarkerKey, NamesMatchAsWholeWordsWhateverTheStoresOrder)
{
    const QDate d(2026, 3, 1);
    QList<LabMarker> latest{marker("ldl", "LDL cholesterol", 162, "mg/dL", {}, 115, d, {}),
                            marker("hdl", "HDL cholesterol", 55, "mg/dL", 40, {}, d, {}),
                            marker("alt", "ALT", 20, "U/L", {}, 40, d, {}),
                            marker("hemoglobin", "Emoglobina", 14.2, "g/dL", 13.5, 17.5, d, {}),
                            marker("hba1c", "Hemoglobin, glycated", 5.4, "%", {}, 5.7, d, {}),
                            marker("vitamin_d", "Vitamina D", 21, "ng/mL", 30, 100, d, {}),
                            marker("ferritin", "Ferritina", 45, "ng/mL", 30, 400, d, {})};
    const struct {
        const char *text;
        const char *key; // "" for none
    } cases[] = {
        {"LDL", "ldl"},
        {"show my LDL trend", "ldl"},
        {"HDL cholesterol", "hdl"},
        {"how is my health", ""}, // "alt" stands in "health" only as letters
        {"alt", "alt"},
        {"Hemoglobin, glycated", "hba1c"},
        {"my hemoglobin a1c please", "hba1c"}, // the longer name wins over "hemoglobin"
        {"hemoglobin", "hemoglobin"},          // the catalogue's name of "Emoglobina"
        {"vitamin D", "vitamin_d"},
        {"ferritin", "ferritin"},
        {"colesterolo LDL", "ldl"},
        {"vitamina", "vitamin_d"}, // a word of a name
        {"iron", ""},
        {"   ", ""},
    };
    for (int turn = 0; turn < 2; ++turn) {
        for (const auto &c : cases) {
            const std::optional<QString> found = findMarkerKey(QString::fromUtf8(c.text), latest);
            EXPECT_EQ(found.value_or(QString()), QString::fromLatin1(c.key)) << c.text << " (turn " << turn << ")";
        }
        std::reverse(latest.begin(), latest.end());
    }
}

// health_dashboard over a store read back from its file: the page opened at the marker asked
// for, the counts, what's outside its range, the last week's figures; its schema and reply
// checked by python3-jsonschema and jq.
TEST_F(HealthImportTools, TheHealthDashboardSummarisesTheStoredRecordAndOpensThePage)
{
    const QDate march(2026, 3, 11);
    ASSERT_TRUE(store->importMarkers({
        marker("ldl", "LDL cholesterol", 162, "mg/dL", {}, 115, march, QStringLiteral("/r/march.pdf")),
        marker("hdl", "HDL cholesterol", 55, "mg/dL", 40, {}, march, QStringLiteral("/r/march.pdf")),
        marker("alt", "ALT", 20, "U/L", {}, 40, march, QStringLiteral("/r/march.pdf")),
        marker("ferritin", "Ferritin", 12, "ng/mL", 30, 400, march, QStringLiteral("/r/iron.pdf")),
        marker("omega_3_index", "Omega 3 Index", 6.1, "%", {}, {}, march, {}),
        marker("ldl", "LDL cholesterol", 140, "mg/dL", {}, 115, QDate(2025, 10, 1), QStringLiteral("/r/october.pdf")),
    }));
    const QDateTime now = env.now();
    ASSERT_TRUE(store->change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{now.addDays(-2), MetricKind::Steps, 8123, QStringLiteral("Fitbit")},
                             DailyMetric{now.addDays(-1), MetricKind::RestingHR, 52, QStringLiteral("WHOOP")},
                             DailyMetric{now.addDays(-10), MetricKind::Weight, 70.4, QStringLiteral("Apple Health")}});
    }));
    store = std::make_unique<HealthStore>(folder.file("data/health.json"), nullptr, kZone);

    const Reply r = call("health_dashboard", {{"marker", "show my LDL trend"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_EQ(opened, QStringList{QStringLiteral("ldl")});
    // Sorted keys, "/" unescaped, every value as the record holds it: jq gives it back unchanged.
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("-c"), QStringLiteral(".")});
    ASSERT_TRUE(jq.waitForStarted());
    jq.write(r.raw->text.toUtf8());
    jq.closeWriteChannel();
    ASSERT_TRUE(jq.waitForFinished(30000));
    const QString expected = QString::fromUtf8(
        R"x({"lab_results":5,"marker":"LDL cholesterol 162 mg/dL (high, ref < 115)",)x"
        R"x("opened":true,"outside_range":["Ferritin 12 ng/mL (low, ref 30–400)","LDL cholesterol 162 mg/dL (high, ref < 115)"],)x"
        R"x("reports":4,"wearables":["Resting heart rate: 52 bpm","Steps: 8123 "]})x");
    EXPECT_EQ(QString::fromUtf8(jq.readAllStandardOutput()).trimmed(), expected);
    EXPECT_EQ(r.raw->text, expected) << "the reply itself is sorted";

    // The schema is a valid JSON schema taking what the model sends.
    const ToolPtr tool = tools.value("health_dashboard");
    const QString schema = QString::fromUtf8(QJsonDocument(tool->schema()).toJson(QJsonDocument::Compact));
    EXPECT_EQ(python(QStringLiteral("import json,sys,jsonschema\n"
                                    "s=json.loads(sys.argv[1]); jsonschema.Draft7Validator.check_schema(s)\n"
                                    "v=jsonschema.Draft7Validator(s)\n"
                                    "print(' '.join(str(v.is_valid(json.loads(a))) for a in sys.argv[2:]))\n"),
                     {schema, "{}", R"({"marker":"LDL"})", R"({"marker":3})"}),
              QStringLiteral("True True False"));

    // A marker that names nothing still opens the page, without a focus, with the same counts.
    opened.clear();
    const Reply nothing = call("health_dashboard", {{"marker", "how is my health"}});
    ASSERT_TRUE(nothing.raw);
    EXPECT_EQ(opened, QStringList{QStringLiteral("(none)")});
    EXPECT_FALSE(nothing.json().contains("marker"));
    EXPECT_EQ(nothing.json()["reports"].toInt(), 4);
}

TEST_F(HealthImportTools, TheExportThroughTheTool)
{
    folder.write("home/Downloads/apple_health_export/export.xml",
                 R"(<?xml version="1.0"?><HealthData>
<Record type="HKQuantityTypeIdentifierStepCount" sourceName="iPhone" value="8000" startDate="2026-03-20 09:00:00 +0100" endDate="2026-03-20 09:10:00 +0100"/>
<Record type="HKQuantityTypeIdentifierRestingHeartRate" sourceName="Watch" value="58" startDate="2026-03-20 07:00:00 +0100" endDate="2026-03-20 07:00:00 +0100"/>
<Workout workoutActivityType="HKWorkoutActivityTypeRunning" startDate="2026-03-20 07:00:00 +0100" endDate="2026-03-20 07:40:00 +0100"/>
</HealthData>)");
    const Reply r = call("import_apple_health", {{"path", "~/Downloads/apple_health_export"}});
    ASSERT_TRUE(r.raw) << r.raw.error().message.toStdString();
    EXPECT_EQ(r.json()["days"].toInt(), 1);
    EXPECT_EQ(r.json()["workouts"].toInt(), 1);
    const auto *done = context.shown.last().as<Card::Done>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("Apple Health imported"));
    EXPECT_EQ(done->detail, QStringLiteral("1 days · Resting heart rate, Steps · 1 workouts"));
    const Reply everything = call("import_apple_health", {{"path", "~"}});
    ASSERT_FALSE(everything.raw);
    const Reply none = call("import_apple_health", {});
    ASSERT_FALSE(none.raw);
    EXPECT_EQ(none.raw.error().message, QStringLiteral("Where's the export?"));
}

// An export.zip (written by Python's zipfile) brought in through the tool leaves recovery
// estimates of "Mivel" for its days with a week of mornings before them, and says how many; the
// same export again changes nothing.
TEST_F(HealthImportTools, AnExportLeavesRecoveryEstimatesForItsDays)
{
    QByteArray xml = R"(<?xml version="1.0"?><HealthData>)";
    for (int d = 1; d <= 10; ++d) {
        const QByteArray at = QStringLiteral("2026-03-%1 07:00:00 +0100").arg(d, 2, 10, QChar(u'0')).toLatin1();
        xml += "\n<Record type=\"HKQuantityTypeIdentifierHeartRateVariabilitySDNN\" sourceName=\"Watch\" unit=\"ms\" value=\""
               + QByteArray::number(58 + (d % 3) * 5) + "\" startDate=\"" + at + "\" endDate=\"" + at + "\"/>";
        xml += "\n<Record type=\"HKQuantityTypeIdentifierRestingHeartRate\" sourceName=\"Watch\" unit=\"count/min\" value=\""
               + QByteArray::number(54 + d % 2) + "\" startDate=\"" + at + "\" endDate=\"" + at + "\"/>";
    }
    xml += "\n</HealthData>\n";
    const QString xmlPath = folder.write("export.xml", xml);
    ASSERT_TRUE(run("python3", {"-c",
                                "import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    z.write(sys.argv[2], 'apple_health_export/export.xml')\n",
                                home + "/Downloads/export.zip", xmlPath}));

    const auto estimatedDays = [this] {
        QList<int> days;
        for (const DailyMetric &m : store->data().metrics)
            if (m.source == QLatin1String(kMivel) && m.kind == MetricKind::Recovery)
                days << m.day.toTimeZone(kZone).date().day();
        std::sort(days.begin(), days.end());
        return days;
    };
    const Reply first = call("import_apple_health", {{"path", "~/Downloads/export.zip"}});
    ASSERT_TRUE(first.raw) << first.raw.error().message.toStdString();
    EXPECT_EQ(first.json()["days"].toInt(), 10);
    EXPECT_EQ(first.json()["estimates"].toInt(), 3) << first.raw->text.toStdString();
    EXPECT_FALSE(first.json().contains("estimatesProblem"));
    EXPECT_EQ(estimatedDays(), (QList<int>{8, 9, 10}));
    for (const DailyMetric &m : store->data().metrics)
        if (m.source == QLatin1String(kMivel))
            EXPECT_TRUE(m.value >= 1 && m.value <= 99) << m.value;

    const qint64 version = store->version();
    const Reply again = call("import_apple_health", {{"path", "~/Downloads/export.zip"}});
    ASSERT_TRUE(again.raw);
    EXPECT_EQ(again.json()["estimates"].toInt(), 0);
    EXPECT_EQ(store->version(), version) << "nothing new, nothing written";
    EXPECT_EQ(estimatedDays(), (QList<int>{8, 9, 10}));
}

// A report read but not stored (the health file can't be written) is told as not saved, and the
// file waits to be read again.
TEST_F(HealthImportTools, ALabReportThatCannotBeSavedWaits)
{
    SettingsStore settings(folder.file("config"), QStringLiteral("test"));
    WaitingFiles waiting(folder.file("data/files-waiting.json"));
    MailSense::Reading lab;
    lab.kind = QStringLiteral("lab_report");
    lab.summary = QStringLiteral("Blood test");
    FileReader reader([&](MailItem, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
        co_return QList<MailSense::Reading>{lab};
    }, waiting, settings);
    reader.setRoute(FileRouteKind::LabReport, std::make_shared<LabFileRoute>(env));
    // Where the health file should be, a folder: nothing can be saved over it.
    store = std::make_unique<HealthStore>(folder.file("blocked/health.json"), nullptr, kZone);
    ASSERT_TRUE(QDir().mkpath(folder.file("blocked/health.json/held")));
    const QString file = folder.write("home/Downloads/referto.pdf", "%PDF");
    const FileRouteOutcome outcome =
        test::await(reader.readAsMail(file, QString::fromUtf8(kItalianReport), std::nullopt, std::nullopt, env.now()));
    EXPECT_TRUE(std::holds_alternative<FileOutcome::Unsaved>(outcome)) << outcome.index();
    EXPECT_EQ(waiting.files(), (QList<WaitingFile>{{file, 0}}));
}

TEST_F(HealthImportTools, ALabReportFileIsStoredBeforeTheAiReadsIt)
{
    SettingsStore settings(folder.file("config"), QStringLiteral("test"));
    WaitingFiles waiting(folder.file("data/files-waiting.json"));
    int asked = 0;
    QList<MailSense::Reading> readings;
    FileReader reader(
        [&](MailItem, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
            ++asked;
            std::optional<QList<MailSense::Reading>> answer = readings;
            co_return answer;
        },
        waiting, settings);
    reader.setRoute(FileRouteKind::LabReport, std::make_shared<LabFileRoute>(env));
    const QString file = folder.write("home/Downloads/referto.pdf", "%PDF");
    const QString text = QString::fromUtf8(kItalianReport);
    const QDateTime now = env.now();
    for (int i = 0; i < 2; ++i) {
        const FileRouteOutcome outcome = test::await(reader.readAsMail(file, text, std::nullopt, std::nullopt, now));
        const auto *lab = std::get_if<FileOutcome::Lab>(&outcome);
        ASSERT_TRUE(lab) << outcome.index();
        EXPECT_EQ(lab->markers, 5);
        EXPECT_EQ(lab->flagged, 1);
        EXPECT_EQ(lab->lab, QStringLiteral("LABORATORIO ANALISI CLINICHE SAN MARCO"));
    }
    EXPECT_EQ(asked, 0); // read on this computer only
    EXPECT_EQ(store->data().markers.size(), 5);

    // A supplement label and a nutrition panel name catalogue tests with numbers, but carry no
    // sign of a report: the AI reads them, and no blood test is stored.
    const char *const labels[] = {
        "Supplement Facts\nServing Size 1 Tablet\nVitamin D 20 mcg 100%\nCalcium 260 mg 20%\nIron 8 mg 44%\n"
        "Magnesium 100 mg 24%\n",
        "Nutrition Facts\nCalories 230\nCholesterol 0 mg 0%\nSodium 160 mg 7%\nProtein 3 g\nCalcium 260 mg 20%\n"
        "Iron 8 mg 45%\nPotassium 240 mg 6%\n",
    };
    for (const char *label : labels) {
        const QString other = folder.write("home/Downloads/label.png", "png");
        (void)test::await(reader.readAsMail(other, QString::fromUtf8(label), std::nullopt, std::nullopt, now));
        EXPECT_EQ(store->data().markers.size(), 5) << label;
    }
    EXPECT_EQ(asked, 2);
    asked = 0;
    // An English report in a US lab's layout still goes in unread by the AI.
    const QString us = folder.write("home/Downloads/results.pdf", "%PDF");
    const FileRouteOutcome english = test::await(reader.readAsMail(
        us,
        QStringLiteral("Quest Diagnostics\nCollected: 03/02/2026 07:45\n"
                       "Test                 Result  Flag  Units   Reference Range\n"
                       "GLUCOSE              105     H     mg/dL   65-99\n"
                       "CHOLESTEROL, TOTAL   182           mg/dL   <200\n"
                       "LDL-CHOLESTEROL      110     H     mg/dL   <100\n"
                       "FERRITIN             40            ng/mL   30-400\n"),
        std::nullopt, std::nullopt, now));
    const auto *stored = std::get_if<FileOutcome::Lab>(&english);
    ASSERT_TRUE(stored) << english.index();
    EXPECT_EQ(stored->markers, 4);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(store->data().markers.size(), 9);

    // too few results: the AI reads it, and a lab-report reading that still gives none needs you
    MailSense::Reading reading;
    reading.kind = QStringLiteral("lab_report");
    readings = {reading};
    const FileRouteOutcome later = test::await(reader.readAsMail(file, QStringLiteral("Ferritina 45 ng/mL"), std::nullopt,
                                                                 std::nullopt, now));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::LabNeedsYou>(later)) << later.index();
    // its notice's click asks the assistant to add the report, through a link to it in the lab inbox
    const std::optional<NoticePrompt> prompt = std::get<FileOutcome::LabNeedsYou>(later).prompt;
    ASSERT_TRUE(prompt);
    const QString link = prompt->text().section(QLatin1Char(' '), 6, 6);
    EXPECT_TRUE(link.contains(QLatin1String("/lab-inbox/"))) << prompt->text().toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(file).absoluteFilePath());
}

} // namespace
