// Finding barcodes in files: real symbols drawn by zint (PDF417, Aztec, QR, Code 128), put into
// PDFs by img2pdf (one page, the same pass on two pages, more pages than are read), pictures,
// and files that are neither; the caps on pixels and on time.
#include "trips/passes/barcodescan.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace mivel;

namespace {

const QString kBcbp = QStringLiteral("M1DOE/JOHN MR         EABC123 FRAJFKLH 0400 045Y012A0025 100");

class BarcodeScanTest : public ::testing::Test
{
protected:
    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString();
    }

    // A barcode picture of `symbology` (zint's number) holding `data`.
    QString symbol(int symbology, const QString &data)
    {
        const QString out = m_folder.file(QStringLiteral("symbol-%1.png").arg(++m_made));
        run("zint", {"-b", QString::number(symbology), "--scale=3", "-o", out, "-d", data});
        return out;
    }

    // The pictures as the pages of one A4 PDF.
    QByteArray pdf(const QStringList &pictures)
    {
        const QString out = m_folder.file(QStringLiteral("pages-%1.pdf").arg(++m_made));
        run("img2pdf", QStringList{"--pagesize", "A4"} + pictures + QStringList{"-o", out});
        return read(out);
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    static QList<ScannedBarcode> scan(const QByteArray &data)
    {
        const auto found = scanBarcodes(data);
        EXPECT_TRUE(found) << (found ? "" : found.error().toStdString());
        return found ? found->barcodes : QList<ScannedBarcode>{};
    }

    test::TempFolder m_folder;
    int m_made = 0;
};

} // namespace

TEST_F(BarcodeScanTest, ReadsTheFourSymbologiesFromPictures)
{
    struct Case {
        int zint;
        BoardingPass::Format format;
        QString data;
    };
    const Case cases[] = {
        {55, BoardingPass::Format::Pdf417, kBcbp},
        {92, BoardingPass::Format::Aztec, kBcbp},
        {58, BoardingPass::Format::Qr, QStringLiteral("QR payload 12")},
        {20, BoardingPass::Format::Code128, QStringLiteral("CODE128-4711")},
    };
    for (const Case &c : cases) {
        const auto found = scanBarcodes(read(symbol(c.zint, c.data)));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->images, 1);
        EXPECT_EQ(found->barcodes, (QList<ScannedBarcode>{{c.format, c.data}})) << c.zint;
    }
}

TEST_F(BarcodeScanTest, ReadsAPdfPageAndTellsTheSamePassOnce)
{
    const QString pass = symbol(55, kBcbp);
    const auto one = scanBarcodes(pdf({pass}));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->images, 1);
    EXPECT_EQ(one->barcodes, (QList<ScannedBarcode>{{BoardingPass::Format::Pdf417, kBcbp}}));

    EXPECT_EQ(scan(pdf({pass, pass})), (QList<ScannedBarcode>{{BoardingPass::Format::Pdf417, kBcbp}}));
}

TEST_F(BarcodeScanTest, ReadsOnlyTheFirstThreePagesInOrder)
{
    const QByteArray file = pdf({symbol(58, "page one"), symbol(92, "page two"), symbol(20, "PAGE3"),
                                 symbol(58, "page four")});
    const auto found = scanBarcodes(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->images, 3);
    EXPECT_EQ(found->barcodes, (QList<ScannedBarcode>{{BoardingPass::Format::Qr, "page one"},
                                                      {BoardingPass::Format::Aztec, "page two"},
                                                      {BoardingPass::Format::Code128, "PAGE3"}}));
}

TEST_F(BarcodeScanTest, FilesThatAreNeitherGiveNothing)
{
    for (const QByteArray &data : {QByteArray("plain text"), QByteArray("%PDF-1.7 but nothing after"),
                                   QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'), QByteArray()}) {
        const auto found = scanBarcodes(data);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->barcodes.isEmpty());
        EXPECT_EQ(found->images, 0);
    }
}

TEST_F(BarcodeScanTest, RefusesPicturesOverThePixelCap)
{
    // 8,000 by 6,000 pixels: a PNG of a few kilobytes that would take 192 MB to decode
    QImage huge(8000, 6000, QImage::Format_Mono);
    huge.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    const auto found = scanBarcodes(png);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->images, 0);
}

TEST_F(BarcodeScanTest, StopsDrawingPagesWhenTheTimeIsUp)
{
    const QString page = symbol(58, "slow");
    const QByteArray file = pdf({page, page, page});
    const auto found = scanBarcodesWithin(file, 0);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->timedOut);
    EXPECT_EQ(found->images, 0);
}
