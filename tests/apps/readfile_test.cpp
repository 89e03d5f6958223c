// read_file: plain text cut by user-perceived characters, binary and special files refused, the
// folders holding keys refused (links too), PDF text against pdftotext, documents made by pandoc,
// and text in a picture rendered by ImageMagick (and as HEIC) read back through Tesseract.
#include "apps/readfile.h"

#include "platform/heifpictures.h"
#include "platform/tesseracttextrecognizer.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolregistry.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

class ReadFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString home() const { return m_home.path(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_home.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    std::expected<QJsonObject, QString> read(const QJsonObject &arguments,
                                             std::shared_ptr<TextRecognizer> recognizer = nullptr)
    {
        const ReadFile tool(std::move(recognizer), {}, home());
        FakeToolContext context;
        const auto reply = await(tool.run(arguments, context));
        EXPECT_TRUE(context.shown.isEmpty());
        if (!reply)
            return std::unexpected(reply.error().message);
        return QJsonDocument::fromJson(reply->text.toUtf8()).object();
    }

    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(QStandardPaths::findExecutable(program), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << qPrintable(program);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_home;
};

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

TEST_F(ReadFileTest, CountsAndCutsByCharactersAsPeopleReadThem)
{
    // 5 families of four people (one character each) and 20 letters: 25 characters.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const QString text = family.repeated(5) + QStringLiteral("abcdefghijklmnopqrst");
    write(QStringLiteral("notes/a.TXT"), text.toUtf8());
    struct Case {
        QJsonValue max;
        qsizetype characters;
        bool truncated;
    };
    const Case cases[] = {{QJsonValue(), 25, false}, {10, 10, true}, {10.9, 10, true}, {-5, 0, true},
                          {QStringLiteral("7"), 7, true}, {1e300, 25, false}};
    for (const Case &c : cases) {
        QJsonObject arguments{{"path", "~/notes/../notes/a.TXT"}};
        if (!c.max.isNull())
            arguments.insert("max_characters", c.max);
        const auto reply = read(arguments);
        ASSERT_TRUE(reply) << qPrintable(reply.error());
        EXPECT_EQ(reply->value("path").toString(), home() + QStringLiteral("/notes/a.TXT"));
        EXPECT_EQ(reply->value("characters").toInt(), 25);
        EXPECT_EQ(reply->value("truncated").toBool(), c.truncated);
        EXPECT_EQ(graphemeCount(reply->value("content").toString()), c.characters);
        EXPECT_TRUE(text.startsWith(reply->value("content").toString()));
    }
    write(QStringLiteral("long.txt"), QByteArray(200005, 'a'));
    const auto capped = read({{"path", "~/long.txt"}, {"max_characters", 500000}});
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->value("content").toString().size(), 200000);
    EXPECT_EQ(capped->value("characters").toInt(), 200005);
}

TEST_F(ReadFileTest, RefusesWhatItMustNotRead)
{
    QByteArray zeroAt3999(5000, 'x');
    zeroAt3999[3999] = '\0';
    QByteArray zeroAt4000(5000, 'x');
    zeroAt4000[4000] = '\0';
    write(QStringLiteral("a.bin"), zeroAt3999);
    write(QStringLiteral("b.bin"), zeroAt4000);
    write(QStringLiteral(".ssh/id_ed25519"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/.ssh/id_ed25519"), home() + QStringLiteral("/innocent.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + QStringLiteral("/pipe")).constData(), 0600), 0);
    QDir(home()).mkdir(QStringLiteral("folder"));
    write(QStringLiteral("big.log"), QByteArray());
    QFile::resize(home() + QStringLiteral("/big.log"), ReadFile::kLargestTextFile + 1);
    write(QStringLiteral("report.pages"), "PK");

    struct Case {
        const char *path;
        QString error;
    };
    const Case cases[] = {
        {"", QStringLiteral("Which file?")},
        {"~/a/../missing.txt", QStringLiteral("There's no file at %1/missing.txt.").arg(home())},
        {"~/a.bin", QStringLiteral("That's a binary file; there's no text to read.")},
        // Without the user's yes to this call a secret place isn't read, a link to one neither.
        {"~/.ssh/id_ed25519", QStringLiteral("Mivel reads ~/.ssh (your SSH keys) only when you allow it.")},
        {"~/innocent.txt", QStringLiteral("Mivel reads ~/.ssh (your SSH keys) only when you allow it.")},
        {"~/.SSH/../.ssh/id_ed25519", QStringLiteral("Mivel reads ~/.ssh (your SSH keys) only when you allow it.")},
        {"~/pipe", QStringLiteral("That isn't a regular file (it's a device, pipe or socket); Mivel reads only files.")},
        {"/dev/zero", QStringLiteral("That isn't a regular file (it's a device, pipe or socket); Mivel reads only files.")},
        {"~/folder", QStringLiteral("Couldn't read the file.")},
        {"~/big.log", QStringLiteral("That file is too big to read; Mivel reads text files up to 34 MB.")},
    };
    for (const Case &c : cases) {
        const auto reply = read({{"path", QLatin1String(c.path)}});
        ASSERT_FALSE(reply) << c.path;
        EXPECT_EQ(reply.error(), c.error) << c.path;
    }
    EXPECT_TRUE(read({{"path", "~/report.pages"}}).error().startsWith(QStringLiteral("Mivel can't read .pages files")));
    const auto text = read({{"path", "~/b.bin"}});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value("characters").toInt(), 5000);
}

TEST_F(ReadFileTest, PdfPagesMatchPdftotext)
{
    const QString path = home() + QStringLiteral("/Three.PDF");
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        painter.setFont(font);
        painter.drawText(QPointF(200, 400), QStringLiteral("First page words"));
        writer.newPage(); // the second page stays empty
        writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Third page words"));
    }
    const auto reply = read({{"path", path}});
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    const QString content = reply->value("content").toString();
    EXPECT_TRUE(content.startsWith(QStringLiteral("--- page 1 ---\nFirst page words"))) << qPrintable(content);
    EXPECT_TRUE(content.contains(QStringLiteral("\n--- page 3 ---\nThird page words")));
    EXPECT_FALSE(content.contains(QStringLiteral("page 2")));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    // The same words as Poppler's own text tool, page markers aside.
    QString ours = content;
    ours.remove(QRegularExpression(QStringLiteral("--- page \\d+ ---")));
    const QString theirs = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_EQ(ours.simplified(), QString(theirs).remove(QChar(0x0c)).simplified());
}

TEST_F(ReadFileTest, DocumentsThroughPandoc)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        GTEST_FAIL() << "pandoc is not installed";
    const QString source = write(QStringLiteral("r.md"), "# Quarterly report\n\nRevenue grew by *twelve* percent.\n");
    for (const char *extension : {"docx", "odt", "html", "rtf"}) {
        const QString path = home() + QStringLiteral("/r.") + QLatin1String(extension);
        run(QStringLiteral("pandoc"), {QStringLiteral("-s"), source, QStringLiteral("-o"), path});
        const auto reply = read({{"path", path}});
        ASSERT_TRUE(reply) << extension << qPrintable(reply.error());
        const QString content = reply->value("content").toString();
        EXPECT_TRUE(content.contains(QStringLiteral("Quarterly report"))) << extension << qPrintable(content);
        EXPECT_TRUE(content.contains(QStringLiteral("Revenue grew by twelve percent."))) << extension;
    }
    // A file that only claims to be a document.
    write(QStringLiteral("broken.docx"), "not a zip at all");
    EXPECT_EQ(read({{"path", "~/broken.docx"}}).error(), QStringLiteral("Couldn't read that document."));
}

TEST_F(ReadFileTest, TextInAPictureThroughTesseract)
{
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        GTEST_FAIL() << "ImageMagick is not installed";
    const QString path = home() + QStringLiteral("/sign.PNG");
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("900x200"), QStringLiteral("-background"),
                                    QStringLiteral("white"), QStringLiteral("-fill"), QStringLiteral("black"),
                                    QStringLiteral("-pointsize"), QStringLiteral("64"),
                                    QStringLiteral("label:Meeting at noon"), path});
    const auto recognizer = std::make_shared<TesseractTextRecognizer>();
    const auto reply = read({{"path", path}}, recognizer);
    ASSERT_TRUE(reply) << qPrintable(reply.error());
    const QString content = reply->value("content").toString();
    EXPECT_TRUE(content.startsWith(QStringLiteral("Text in the image (OCR):\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Meeting at noon"))) << qPrintable(content);

    // The same sign as a phone's HEIC photo, which Qt's own picture readers can't open.
    const auto heic = encodeHeifPicture(QImage(path));
    ASSERT_TRUE(heic) << qPrintable(heic.error());
    write(QStringLiteral("sign.heic"), *heic);
    const auto photo = read({{"path", "~/sign.heic"}}, recognizer);
    ASSERT_TRUE(photo) << qPrintable(photo.error());
    EXPECT_TRUE(photo->value("content").toString().contains(QStringLiteral("Meeting at noon")))
        << qPrintable(photo->value("content").toString());

    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("300x300"), QStringLiteral("xc:white"),
                                    home() + QStringLiteral("/blank.png")});
    const auto blank = read({{"path", "~/blank.png"}}, recognizer);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->value("content").toString(), QStringLiteral("Text in the image (OCR):\n"));

    write(QStringLiteral("fake.jpg"), "not a picture");
    EXPECT_EQ(read({{"path", "~/fake.jpg"}}, recognizer).error(), QStringLiteral("Couldn't open the image."));
}

} // namespace

// A file in a secret place goes to the AI only when the user says yes, asked every time whatever
// the autonomy setting (the question carries a must-ask reason naming the place); no for an
// answer reads nothing.
TEST_F(ReadFileTest, SecretPlacesAreReadOnlyWhenTheUserAllowsEachTime)
{
    write(QStringLiteral(".ssh/id_ed25519"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    write(QStringLiteral(".config/gh/hosts.yml"), "github.com:\n    oauth_token: gho_secret\n");
    write(QStringLiteral(".npmrc"), "//registry.npmjs.org/:_authToken=npm_secret\n");
    write(QStringLiteral(".bash_history"), "export TOKEN=secret\n");
    write(QStringLiteral("Documents/notes.txt"), "plain notes\n");
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/.npmrc"), home() + QStringLiteral("/Documents/npm.txt")));
    const ToolRegistry registry({std::make_shared<ReadFile>(nullptr, ReadFile::FindProgram{}, home())},
                                ToolRegistry::Connection::Local);
    struct Case {
        QString path;
        QString reason; // empty: read without asking
    };
    QList<Case> cases{
        {QStringLiteral("~/.ssh/id_ed25519"), QStringLiteral("it reads ~/.ssh (your SSH keys)")},
        {QStringLiteral("~/.config/gh/hosts.yml"), QStringLiteral("it reads ~/.config/gh/hosts.yml (your GitHub sign-in token)")},
        {QStringLiteral("~/Documents/npm.txt"), QStringLiteral("it reads ~/.npmrc (your npm sign-in token)")},
        {QStringLiteral("~/.bash_history"), QStringLiteral("it reads ~/.bash_history (your shell history)")},
        {QStringLiteral("~/Documents/notes.txt"), QString()},
    };
    // The system's own secrets, where this run can read them.
    if (QFile(QStringLiteral("/etc/shadow")).open(QIODevice::ReadOnly))
        cases.append({QStringLiteral("/etc/shadow"), QStringLiteral("it reads /etc/shadow (the system's passwords)")});
    for (const Case &c : cases) {
        for (const bool yes : {false, true}) {
            auto context = std::make_shared<FakeToolContext>();
            context->approve = yes;
            const ToolReply reply = await(registry.run(QStringLiteral("read_file"), {{"path", c.path}}, context));
            if (c.reason.isEmpty()) {
                EXPECT_TRUE(context->asked.isEmpty()) << c.path.toStdString();
                EXPECT_FALSE(reply.isError) << c.path.toStdString() << reply.text.toStdString();
                continue;
            }
            ASSERT_EQ(context->asked.size(), 1) << c.path.toStdString();
            EXPECT_EQ(context->asked[0].mustAsk, c.reason) << c.path.toStdString();
            EXPECT_TRUE(context->asked[0].detail.contains(c.reason.section(u'(', 0, 0).mid(9).trimmed()))
                << context->asked[0].detail.toStdString();
            EXPECT_EQ(reply.isError, !yes) << c.path.toStdString() << reply.text.toStdString();
            if (yes)
                EXPECT_TRUE(QJsonDocument::fromJson(reply.text.toUtf8()).object().contains("content")) << c.path.toStdString();
        }
    }
}

namespace {

// A PDF of blank pages (no text layer, so it is read as a scan) with the given media boxes.
QByteArray blankPdf(const QList<QByteArray> &boxes)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    for (qsizetype i = 0; i < boxes.size(); ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(boxes.size()) + " >>";
    for (const QByteArray &box : boxes)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Reads a page by its shape: "Square page", "Wide page"; a tall page fails to be recognised.
class ShapeReader final : public TextRecognizer
{
public:
    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override
    {
        if (image.height() > image.width())
            return std::unexpected(QStringLiteral("the engine gave up"));
        const QString text = image.width() > image.height() ? QStringLiteral("Wide page") : QStringLiteral("Square page");
        return QList<RecognizedLine>{{text, QRectF(10, 10, 100, 20)}};
    }
};

} // namespace

// A scanned PDF page that can't be drawn (a media box of no height) adds nothing to the text; one
// drawn whose recognition fails leaves an empty line.
TEST_F(ReadFileTest, AScannedPageThatCantBeDrawnAddsNothing)
{
    const struct {
        const char *name;
        QByteArray middle; // the second page's media box
        const char *text;
    } cases[] = {
        {"a page of no height", "[0 0 200 0]", "Square page\nWide page"},
        {"a page of no size", "[5 5 5 5]", "Square page\nWide page"},
        {"a page not recognised", "[0 0 100 300]", "Square page\n\nWide page"},
    };
    for (const auto &c : cases) {
        const QString path = write(QStringLiteral("scan.pdf"), blankPdf({"[0 0 200 200]", c.middle, "[0 0 300 200]"}));
        const std::optional<QString> text = await(ReadFile::documentText(path, std::make_shared<ShapeReader>()));
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->toStdString(), c.text) << c.name;
    }
}

// Recognised pieces back into a table's rows, also on a photo taken at an angle: each row's pieces
// drift down by 8 % of their distance across, more than half a line by the last column.
TEST(ReadFileRows, PiecesOfASlantedPageKeepTheirRows)
{
    const auto piece = [](const char *text, double x, double y, double slant) {
        const double width = 12.0 * double(std::strlen(text));
        const double middle = y + slant * (x + width / 2);
        return RecognizedLine{QString::fromUtf8(text), QRectF(x, middle - 10, width, 20)};
    };
    for (const double slant : {0.0, 0.08, -0.06}) {
        QList<RecognizedLine> pieces;
        const char *const rows[][4] = {{"Creatinine", "0.95", "mg/dL", "0.70 - 1.30"},
                                       {"Glucose", "105", "mg/dL", "70 - 99"},
                                       {"Ferritin", "40", "ng/mL", "30 - 400"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                pieces.prepend(piece(rows[r][c], 40 + 200 * c, 100 + 60 * r, slant));
        EXPECT_EQ(ReadFile::rowText(pieces).toStdString(),
                  "Creatinine   0.95   mg/dL   0.70 - 1.30\n"
                  "Glucose   105   mg/dL   70 - 99\n"
                  "Ferritin   40   ng/mL   30 - 400")
            << slant;
    }
    // a piece a line below stays on a line of its own; one just off the middle joins the row
    EXPECT_EQ(ReadFile::rowText({{QStringLiteral("Iron"), QRectF(40, 90, 50, 20)},
                                 {QStringLiteral("90"), QRectF(300, 93, 30, 20)},
                                 {QStringLiteral("Printed 2026"), QRectF(40, 125, 140, 20)}})
                  .toStdString(),
              "Iron   90\nPrinted 2026");
    EXPECT_EQ(ReadFile::rowText({}), QString());
    // whole lines recognised on a page turned by 3 degrees: each box as tall as its line's rise,
    // more than the lines are apart; the lines stay apart
    QList<RecognizedLine> turned;
    const char *const lines[] = {"LABORATORIO ANALISI", "EMOGLOBINA 14,2 g/dL 13,5 - 17,5", "GLICEMIA 5,5 mmol/L",
                                 "FERRITINA 45 ng/mL 30 - 400"};
    for (int i = 0; i < 4; ++i) {
        const double width = 16.0 * double(std::strlen(lines[i]));
        const double height = 26 + 0.052 * width;
        turned.prepend({QString::fromUtf8(lines[i]), QRectF(30, 50 + 32 * i, width, height)});
    }
    EXPECT_EQ(ReadFile::rowText(turned).toStdString(),
              "LABORATORIO ANALISI\nEMOGLOBINA 14,2 g/dL 13,5 - 17,5\nGLICEMIA 5,5 mmol/L\nFERRITINA 45 ng/mL 30 - 400");
}

// A page of text lines photographed at an angle: the lean read back within a tenth of a degree
// and more, either way, on white and on a darker sheet; a blank picture leans by nothing.
TEST(ReadFilePictures, APagesLeanIsReadFromItsLinesOfText)
{
    const auto page = [](double degrees, QColor paper) {
        QImage sheet(1600, 1200, QImage::Format_RGB32);
        sheet.fill(paper);
        {
            QPainter painter(&sheet);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(28);
            painter.setFont(font);
            painter.setPen(QColor(30, 30, 30));
            for (int y = 150; y < 1100; y += 70)
                painter.drawText(150, y, QStringLiteral("Ferritin   85 ng/mL   30 - 400   and some more words"));
        }
        QImage turned(sheet.size(), QImage::Format_RGB32);
        turned.fill(paper);
        QPainter painter(&turned);
        painter.translate(800, 600);
        painter.rotate(degrees);
        painter.translate(-800, -600);
        painter.drawImage(0, 0, sheet);
        return turned;
    };
    for (const double degrees : {0.0, 1.0, -1.5, 2.5, -3.0, 4.2})
        for (const QColor &paper : {QColor(Qt::white), QColor(200, 198, 190)}) {
            const double lean = ReadFile::pageLean(page(degrees, paper));
            EXPECT_NEAR(lean, degrees, 0.15) << degrees;
            // Turned back, the lines lie level.
            EXPECT_NEAR(ReadFile::pageLean(ReadFile::levelled(page(degrees, paper), lean)), 0, 0.15) << degrees;
        }
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(ReadFile::pageLean(blank), 0);
    EXPECT_EQ(ReadFile::pageLean(QImage()), 0);
}
