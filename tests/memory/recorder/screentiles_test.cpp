#include "memory/capturescreen.h"
#include "memory/screentiles.h"
#include "platform/desktopwindows.h"
#include "platform/screencapture.h"
#include "platform/tesseracttextrecognizer.h"

#include "support/coro.h"

#include <QFont>
#include <QMutex>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

constexpr int kLineHeight = 30;
constexpr int kFirstLine = 40;

// A 1200 by 700 window of prose: `lines` lines of 18-pixel text, one every 30 pixels.
QImage windowOf(const QStringList &lines)
{
    QImage image(1200, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(30, kFirstLine + int(i) * kLineHeight, lines[i]);
    return image;
}

QStringList prose()
{
    QStringList lines;
    const char *words[] = {"quarterly", "revenue", "invoice", "meeting", "harbour", "planning", "garden",
                           "ticket", "museum", "budget", "window", "summer", "letter", "station",
                           "kitchen", "account", "theatre", "journey", "weather", "library"};
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Line %1 speaks of the %2 and the %3 again").arg(i + 1).arg(
            QString::fromLatin1(words[i]), QString::fromLatin1(words[(i * 7 + 3) % 20]));
    return lines;
}

// The rows of `image` with any dark point.
QList<int> inkedRows(const QImage &image)
{
    QList<int> rows;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] < 200) {
                rows << y;
                break;
            }
    }
    return rows;
}

} // namespace

TEST(ScreenTiles, CoverThePictureAndCutBetweenLinesOfText)
{
    const QImage picture = windowOf(prose());
    const QList<ScreenTile> tiles = screenTiles(picture);
    ASSERT_GT(tiles.size(), 3);
    int next = 0;
    for (const ScreenTile &tile : tiles) {
        EXPECT_EQ(tile.top, next);
        EXPECT_LE(tile.height, ScreenTileTexts::kTallest);
        next = tile.top + tile.height;
    }
    EXPECT_EQ(next, picture.height());
    // No cut runs through the ink of a line of text.
    const QList<int> inked = inkedRows(picture);
    for (const ScreenTile &tile : tiles)
        if (tile.top > 0)
            EXPECT_FALSE(inked.contains(tile.top) && inked.contains(tile.top - 1)) << "cut at " << tile.top;

    // The same pixels, the same tiles; one changed line changes one tile.
    EXPECT_EQ(screenTiles(picture), tiles);
    QStringList changed = prose();
    changed[9] = QStringLiteral("Line 10 now tells of a completely different afternoon");
    const QList<ScreenTile> after = screenTiles(windowOf(changed));
    ASSERT_EQ(after.size(), tiles.size());
    QList<int> differing;
    for (qsizetype i = 0; i < tiles.size(); ++i)
        if (after[i].hash != tiles[i].hash)
            differing << int(i);
    // The changed line's band, and at most the next one (whose top may move with the gap).
    ASSERT_FALSE(differing.isEmpty());
    EXPECT_LE(differing.size(), 2);
    EXPECT_LE(differing.last() - differing.first(), 1);
    EXPECT_GT(differing.first(), 3) << "the bands above are untouched";
}

TEST(ScreenTileTexts, KeepsTheTextOfUnchangedTilesAndPlansOnlyTheChangedOnesPerWindow)
{
    ScreenTileTexts texts;
    const QList<ScreenTile> tiles{{0, 100, 1}, {100, 100, 2}, {200, 100, 3}, {300, 50, 4}};
    const auto first = texts.plan(QStringLiteral("editor|Plan"), 800, tiles);
    EXPECT_EQ(first.regions, (QList<QRect>{QRect(0, 0, 800, 350)})) << "neighbouring unknown tiles are one region";
    const QString whole = texts.complete(
        first, {{QStringLiteral("second"), QRectF(10, 120, 300, 20)}, {QStringLiteral("first"), QRectF(10, 20, 300, 20)},
                {QStringLiteral("fourth"), QRectF(10, 310, 300, 20)}});
    EXPECT_EQ(whole, QStringLiteral("first\nsecond\nfourth"));

    // Tile 2 changed, tile 3 moved below tile 4: only tile 2 is read.
    const QList<ScreenTile> later{{0, 100, 1}, {100, 100, 5}, {200, 50, 4}, {250, 100, 3}};
    const auto second = texts.plan(QStringLiteral("editor|Plan"), 800, later);
    EXPECT_EQ(second.regions, (QList<QRect>{QRect(0, 100, 800, 100)}));
    EXPECT_EQ(texts.complete(second, {{QStringLiteral("changed"), QRectF(10, 140, 300, 20)}}),
              QStringLiteral("first\nchanged\nfourth"));
    // Another window knows none of it.
    EXPECT_EQ(texts.plan(QStringLiteral("mail|Inbox"), 800, later).regions.size(), 1);
    EXPECT_EQ(texts.plan(QStringLiteral("mail|Inbox"), 800, later).regions[0], QRect(0, 0, 800, 350));
    // Only the last capture's tiles are kept: tile 2's old text is gone.
    EXPECT_EQ(texts.tileCount(QStringLiteral("editor|Plan")), 4);
    EXPECT_EQ(texts.plan(QStringLiteral("editor|Plan"), 800, tiles).regions, (QList<QRect>{QRect(0, 100, 800, 100)}));
}

namespace {

class OneWindow final : public DesktopWindows
{
public:
    QList<DesktopApp> runningApps() override { return {}; }
    QList<DesktopWindow> windows() override { return {}; }
    QRect screen() override { return QRect(0, 0, 1280, 800); }
    std::optional<qint32> frontmostPid() override { return std::nullopt; }
    std::optional<qint32> keyboardFocusPid() override { return std::nullopt; }
    std::optional<qint32> ownerAt(QPoint) override { return std::nullopt; }
    bool activate(qint32) override { return false; }
};

class NoCapture final : public ScreenCapture
{
public:
    bool allowed() override { return true; }
    std::expected<QImage, QString> capture(QRect, QList<QRect>) override { return std::unexpected(QString()); }
};

// Tesseract, counting the rows of every picture it is given.
class CountingTesseract final : public TextRecognizer
{
public:
    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override
    {
        {
            QMutexLocker locker(&lock);
            rowsRead += image.height();
            ++pictures;
        }
        return tesseract.recognizeLines(image);
    }
    TesseractTextRecognizer tesseract;
    QMutex lock;
    int rowsRead = 0;
    int pictures = 0;
};

} // namespace

// The recognition path as the recorder runs it, with the real Tesseract: a window read once,
// then again with one line changed: only the band of that line is read, and the window's text
// has the new line and keeps every other.
TEST(ScreenTileTexts, WithTesseractOnlyTheChangedLineIsReadAgain)
{
    auto recognizer = std::make_shared<CountingTesseract>();
    if (!recognizer->tesseract.recognizeLines(windowOf({QStringLiteral("probe")})))
        GTEST_FAIL() << "Tesseract's English model isn't installed";
    // Reading runs at idle priority: with every core busy (a parallel test run) it may wait long.
    DesktopScreenTextReader reader(std::make_shared<OneWindow>(), std::make_shared<NoCapture>(), recognizer, 0,
                                   std::chrono::minutes(4));
    ScreenTileTexts texts;
    const QString window = QStringLiteral("org.example.editor|Report");
    const auto read = [&](const QImage &picture) -> std::optional<QString> {
        const auto plan = texts.plan(window, picture.width(), screenTiles(picture));
        QList<RecognizedLine> lines;
        if (!plan.regions.isEmpty()) {
            const auto reading = await(reader.recognize(picture, plan.regions));
            if (!reading)
                return std::nullopt;
            lines = reading->lines;
        }
        return texts.complete(plan, lines);
    };

    const QImage before = windowOf(prose());
    const std::optional<QString> first = read(before);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->contains(QStringLiteral("Line 3 speaks of the invoice")));
    EXPECT_TRUE(first->contains(QStringLiteral("Line 20 speaks of the library")));
    const int wholeRows = recognizer->rowsRead;
    EXPECT_EQ(wholeRows, before.height());

    // Nothing changed: nothing is read.
    ASSERT_EQ(read(before), first);
    EXPECT_EQ(recognizer->rowsRead, wholeRows);

    QStringList changed = prose();
    changed[9] = QStringLiteral("Line 10 now tells of a completely different afternoon");
    const std::optional<QString> second = read(windowOf(changed));
    ASSERT_TRUE(second);
    const int bandRows = recognizer->rowsRead - wholeRows;
    EXPECT_GT(bandRows, 0);
    EXPECT_LE(bandRows, ScreenTileTexts::kTallest) << "one band, not the window";
    EXPECT_TRUE(second->contains(QStringLiteral("completely different afternoon")));
    EXPECT_FALSE(second->contains(QStringLiteral("Line 10 speaks")));
    EXPECT_TRUE(second->contains(QStringLiteral("Line 3 speaks of the invoice"))) << "kept, not read again";
    EXPECT_TRUE(second->contains(QStringLiteral("Line 20 speaks of the library")));
    EXPECT_EQ(second->count(QLatin1Char('\n')), first->count(QLatin1Char('\n')));
}
