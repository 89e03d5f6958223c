// Finding barcodes in files: real symbols drawn by zint (PDF417, Aztec, QR, Code 128), put into
// PDFs by img2pdf (one page, the same pass on two pages, more pages than are read), pictures,
// and files that are neither; the caps on pixels and on time.
#include "trips/passes/barcodescan.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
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

namespace {

// A helper program standing in for mivel-passscan.
QString fakeHelper(const test::TempFolder &folder, const QString &name, const QString &script)
{
    const QString path = folder.write(name, script.toUtf8());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

TEST_F(BarcodeScanTest, AScannerThatCrashesHangsOrBabblesCostsOnlyTheFile)
{
    const QString crashing = fakeHelper(m_folder, "crash", "#!/bin/sh\ncat >/dev/null\nkill -SEGV $$\n");
    const QString babbling = fakeHelper(m_folder, "babble", "#!/bin/sh\ncat >/dev/null\necho 'images 1'\necho 'code qr !!'\n");
    const QString hanging = fakeHelper(m_folder, "hang", "#!/bin/sh\nexec sleep 60\n");
    for (const QString &helper : {crashing, babbling}) {
        const auto found = scanBarcodesWithin("%PDF-1.7", 1000, helper);
        ASSERT_TRUE(found) << helper.toStdString();
        EXPECT_TRUE(found->barcodes.isEmpty());
        EXPECT_FALSE(found->timedOut);
    }
    QElapsedTimer clock;
    clock.start();
    const auto hung = scanBarcodesWithin("%PDF-1.7", 200, hanging);
    ASSERT_TRUE(hung);
    EXPECT_TRUE(hung->timedOut);
    EXPECT_LT(clock.elapsed(), 200 + kScanGraceMilliseconds + 3000);

    EXPECT_FALSE(scanBarcodesWithin("%PDF-1.4", 100, m_folder.file("no-such-helper")));
    // a text is no PDF or picture: the helper isn't even started
    EXPECT_TRUE(scanBarcodesWithin("BEGIN:VCALENDAR", 100, m_folder.file("no-such-helper")));
}

TEST_F(BarcodeScanTest, TheScannerRunsUnderMemoryAndTimeLimits)
{
    // the helper tells its own limits back as the payloads of two codes
    const QString telling = fakeHelper(m_folder, "limits",
        "#!/usr/bin/env python3\n"
        "import base64, resource, sys\n"
        "sys.stdin.buffer.read()\n"
        "def code(v): return 'code qr ' + base64.b64encode(str(v).encode()).decode()\n"
        "print('images 0'); print('timedout 0')\n"
        "print(code(resource.getrlimit(resource.RLIMIT_AS)[0])); print(code(resource.getrlimit(resource.RLIMIT_CPU)[0]))\n");
    const auto found = scanBarcodesWithin("%PDF-1.4", 10'000, telling);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->barcodes.size(), 2);
    if (kScanMemoryCapped)
        EXPECT_EQ(found->barcodes[0].payload, QString::number(kScanMemoryBytes));
    EXPECT_EQ(found->barcodes[1].payload, QStringLiteral("16"));
}

TEST(ScanAnswer, ReadsOnlyWhatTheScannerWrites)
{
    const BarcodeScan scan{{{BoardingPass::Format::Aztec, QStringLiteral("M1 é")}, {BoardingPass::Format::Code128, "X"}}, 2, true};
    const auto back = decodeScan(encodeScan(scan));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->barcodes, scan.barcodes);
    EXPECT_EQ(back->images, 2);
    EXPECT_TRUE(back->timedOut);
    for (const QByteArray &bad : {QByteArray(), QByteArray("images 1\ntimedout 0"), QByteArray("images 9\ntimedout 0\n"),
                                  QByteArray("images 1\ntimedout 2\n"), QByteArray("images 1\ntimedout 0\ncode ean AAAA\n"),
                                  QByteArray("images 1\ntimedout 0\ncode qr ***\n"), QByteArray("images 1\ntimedout 0\ncode qr \n"),
                                  QByteArray("images -1\ntimedout 0\n"), QByteArray("images 1\ntimedout 0\n") + QByteArray(kMaxScanAnswer, '\n')})
        EXPECT_FALSE(decodeScan(bad)) << bad.left(40).toStdString();
}
