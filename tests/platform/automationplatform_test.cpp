// The platform side of the screen tools that needs no desktop: Tesseract against the tesseract
// program on the same pictures, the reading order of recognised lines, the AT-SPI role names
// and the key symbols of typed characters.
#include "platform/atspiautomation.h"
#include "platform/tesseracttextrecognizer.h"
#include "platform/xtestinput.h"
#include "support/testenv.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mivel;

namespace {

// Black text on white, one line per entry, as a screen shows it at twice its size.
QImage picture(const QStringList &lines)
{
    QImage image(1200, 80 + 70 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(40, 80 + 70 * int(i)), lines[i]);
    return image;
}

// What the tesseract program reads in the picture, its lines without blank ones.
QStringList tesseractProgram(const QImage &image)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("text.png"));
    if (!image.save(path))
        return {QStringLiteral("(couldn't save)")};
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng"),
                                                  QStringLiteral("--dpi"), QStringLiteral("144")});
    if (!tesseract.waitForFinished(60000))
        return {QStringLiteral("(tesseract didn't finish)")};
    return QString::fromUtf8(tesseract.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

RecognizedLine line(const QString &text, double top, double left = 0, double height = 10)
{
    return RecognizedLine{text, QRectF(left, top, 100, height)};
}

QStringList texts(const QList<RecognizedLine> &lines)
{
    QStringList list;
    for (const RecognizedLine &l : lines)
        list << l.text;
    return list;
}

} // namespace

TEST(TesseractTextRecognizer, ReadsWhatTheTesseractProgramReads)
{
    const QStringList lines{QStringLiteral("Invoice 2041 is overdue"), QStringLiteral("Pay 318.40 EUR by Friday"),
                            QStringLiteral("Error: connection refused")};
    const QImage image = picture(lines);
    TesseractTextRecognizer recognizer;
    const auto text = recognizer.recognize(image);
    ASSERT_TRUE(text) << text.error().toStdString();
    EXPECT_EQ(text->split(QLatin1Char('\n')), tesseractProgram(image));
    EXPECT_EQ(text->split(QLatin1Char('\n')), lines);

    // A blank picture holds no text, and that is no failure; a speck of a picture is.
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto nothing = recognizer.recognize(blank);
    ASSERT_TRUE(nothing) << nothing.error().toStdString();
    EXPECT_EQ(*nothing, QString());
    EXPECT_FALSE(recognizer.recognize(QImage()));
}

// A table's columns, which the recogniser finds as lines of their own, stay on their row.
TEST(TesseractTextRecognizer, RowsKeepATablesColumnsTogether)
{
    QImage image(2000, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const char *const rows[][3] = {{"01/03/2024", "BAKERY ROSSI", "4,50"},
                                       {"02/03/2024", "CINEMA ODEON", "9,00"},
                                       {"03/03/2024", "PHARMACY VERDI", "12,30"},
                                       {"04/03/2024", "BOOKSHOP LIBRI", "15,00"},
                                       {"05/03/2024", "GROCER BIANCHI", "21,70"}};
        int y = 100;
        for (const auto &row : rows) {
            painter.drawText(80, y, QLatin1String(row[0]));
            painter.drawText(700, y, QLatin1String(row[1]));
            painter.drawText(1600, y, QLatin1String(row[2]));
            y += 90;
        }
    }
    TesseractTextRecognizer recognizer;
    const auto lines = recognizer.recognizeLines(image);
    ASSERT_TRUE(lines) << lines.error().toStdString();
    EXPECT_GT(lines->size(), 5) << "the columns came as whole rows: the picture shows nothing";
    const auto text = recognizer.recognizeRows(image);
    ASSERT_TRUE(text) << text.error().toStdString();
    QStringList rows = text->split(QLatin1Char('\n'));
    for (QString &row : rows)
        row = row.simplified();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("01/03/2024 BAKERY ROSSI 4,50"), QStringLiteral("02/03/2024 CINEMA ODEON 9,00"),
                                 QStringLiteral("03/03/2024 PHARMACY VERDI 12,30"),
                                 QStringLiteral("04/03/2024 BOOKSHOP LIBRI 15,00"),
                                 QStringLiteral("05/03/2024 GROCER BIANCHI 21,70")}));
}

TEST(TesseractTextRecognizer, AMissingModelIsAnError)
{
    test::TempFolder empty;
    TesseractTextRecognizer recognizer(empty.path());
    const auto text = recognizer.recognize(picture({QStringLiteral("hello")}));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), QStringLiteral("the text recognition model (eng+ita) isn't installed"));
}

TEST(ReadingOrder, RowsTopToBottomAndEachRowLeftToRight)
{
    const double height = 1000; // lines up to 10 pixels apart share a row
    const QList<RecognizedLine> lines{
        line(QStringLiteral("footer"), 900),
        line(QStringLiteral("right"), 96, 500),     // a little higher than "left", same row
        line(QStringLiteral("left"), 100, 10),
        line(QStringLiteral("title"), 20),
        line(QStringLiteral("next row"), 113, 10),  // 13 below "left": a row of its own
    };
    const QStringList expected{QStringLiteral("title"), QStringLiteral("left"), QStringLiteral("right"),
                               QStringLiteral("next row"), QStringLiteral("footer")};
    // The same order whatever order the recogniser gave them in.
    QList<RecognizedLine> shuffled = lines;
    std::sort(shuffled.begin(), shuffled.end(), [](const auto &a, const auto &b) { return a.text < b.text; });
    do {
        EXPECT_EQ(texts(readingOrder(shuffled, height)), expected);
    } while (std::next_permutation(shuffled.begin(), shuffled.end(),
                                   [](const auto &a, const auto &b) { return a.text < b.text; }));
}

TEST(ReadingOrder, ARowIsMeasuredFromItsFirstLine)
{
    // b is within a hundredth of a, c within a hundredth of b but not of a: c starts a new row.
    const QList<RecognizedLine> lines{line(QStringLiteral("c"), 112, 0), line(QStringLiteral("b"), 106, 50),
                                      line(QStringLiteral("a"), 100, 90)};
    EXPECT_EQ(texts(readingOrder(lines, 1000)), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(readingOrder({}, 1000).isEmpty());
}

TEST(AtspiAutomation, NamesRolesAsTheInterfaceToolsDo)
{
    constexpr quint64 editable = 1ull << 7;
    constexpr quint64 multiLine = 1ull << 17;
    struct Case {
        QString role;
        quint64 states;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("push button"), 0, QStringLiteral("AXButton")},
        {QStringLiteral("toggle button"), 0, QStringLiteral("AXButton")},
        {QStringLiteral("text"), 0, QStringLiteral("AXTextField")},
        {QStringLiteral("text"), multiLine, QStringLiteral("AXTextArea")},
        {QStringLiteral("password text"), 0, QStringLiteral("AXTextField")},
        {QStringLiteral("combo box"), 0, QStringLiteral("AXPopUpButton")},
        {QStringLiteral("combo box"), editable, QStringLiteral("AXComboBox")},
        {QStringLiteral("page tab"), 0, QStringLiteral("AXRadioButton")},
        {QStringLiteral("page tab list"), 0, QStringLiteral("AXTabGroup")},
        {QStringLiteral("table cell"), 0, QStringLiteral("AXCell")},
        {QStringLiteral("label"), 0, QStringLiteral("AXStaticText")},
        {QStringLiteral("popup menu"), 0, QStringLiteral("AXMenu")},
        {QStringLiteral("menu bar"), 0, QStringLiteral("AXMenuBar")},
        {QStringLiteral("frame"), 0, QStringLiteral("AXWindow")},
        {QStringLiteral("filler"), 0, QStringLiteral("AXFiller")},
        {QString(), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AtspiAutomation::roleFor(c.role, c.states), c.expected) << c.role.toStdString();
}

TEST(XTestInput, TypedCharactersHaveTheirKeySymbols)
{
    EXPECT_EQ(XTestInput::keySymbolFor(U'a'), 0x61u);
    EXPECT_EQ(XTestInput::keySymbolFor(U'~'), 0x7eu);
    EXPECT_EQ(XTestInput::keySymbolFor(U'é'), 0xe9u);
    EXPECT_EQ(XTestInput::keySymbolFor(U'\n'), 0xff0du);
    EXPECT_EQ(XTestInput::keySymbolFor(U'\t'), 0xff09u);
    EXPECT_EQ(XTestInput::keySymbolFor(U'€'), 0x10020acu);
    EXPECT_EQ(XTestInput::keySymbolFor(U'☕'), 0x1002615u); // U+2615
}
