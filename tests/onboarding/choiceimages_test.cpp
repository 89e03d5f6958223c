// The first run's illustrations by name: the sheet cell each name lives in, the cut of a cell
// (tight cells re-centred on what is lit), the black taken out of every picture but the sky
// scenes, a file of the name winning over its sheet, and misses remembered.
#include "onboarding/choiceimages.h"
#include "onboarding/onboardingmodel.h"

#include "support/testenv.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::onboarding;

namespace {

// A black sheet of `columns` × `rows` cells of `cell` pixels, with a lit square of `side` pixels
// in each of `lit` cells at `offset` from the cell's top-left corner.
QImage sheetImage(int columns, int rows, int cell, const QList<int> &lit, QPoint offset, int side, QColor colour)
{
    QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (int index : lit)
        painter.fillRect(QRect(QPoint((index % columns) * cell, (index / columns) * cell) + offset, QSize(side, side)), colour);
    return sheet;
}

void save(const QImage &image, const QString &folder, const QString &file)
{
    ASSERT_TRUE(QDir(folder).mkpath("Onboarding"));
    ASSERT_TRUE(image.save(QDir(folder).filePath("Onboarding/" + file)));
}

} // namespace

TEST(ChoiceImages, EachNameHasItsSheetCell)
{
    const struct {
        const char *name;
        std::optional<SheetCell> cell;
    } cases[] = {
        {"area-focus", SheetCell{"sheet-life", 4, 3, true, 0}},
        {"connect-wearables", SheetCell{"sheet-life", 4, 3, true, 11}},
        {"tone-friendly", SheetCell{"sheet-work", 4, 4, true, 12}}, // after four empty cells
        {"tone-brief", SheetCell{"sheet-extra", 4, 1, true, 3}},
        {"goal-stress", SheetCell{"sheet-move", 4, 4, true, 13}},
        {"time-lunch", SheetCell{"sheet-time", 2, 2, false, 1}},
        {"connect-mail", std::nullopt},
        {"goal-money", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sheetCellOf(QLatin1String(c.name)), c.cell) << c.name;
}

TEST(ChoiceImages, BlackIsTakenOutAndEveryOtherColourKeepsItsBytes)
{
    const struct {
        QColor in;
        int red, green, blue, alpha;
    } cases[] = {
        {QColor(0, 0, 0), 0, 0, 0, 0},        {QColor(11, 11, 11), 0, 0, 0, 0},
        {QColor(12, 0, 0), 12, 0, 0, 12},     {QColor(200, 100, 50), 200, 100, 50, 200},
        {QColor(255, 255, 255), 255, 255, 255, 255},
    };
    for (const auto &c : cases) {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(c.in);
        const QImage keyed = keyOutBlack(one).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const uchar *p = keyed.constBits();
        EXPECT_EQ(p[0], c.red) << c.in.name().toStdString();
        EXPECT_EQ(p[1], c.green) << c.in.name().toStdString();
        EXPECT_EQ(p[2], c.blue) << c.in.name().toStdString();
        EXPECT_EQ(p[3], c.alpha) << c.in.name().toStdString();
    }
}

// A tight cell is cut 3 % in and re-centred on its lit part on a black square 1.16 times the
// lit box; a cell with nothing lit is the plain cut; a loose cell is cut 1.5 % in.
TEST(ChoiceImages, ACellIsCutAndATightOneCentredOnWhatIsLit)
{
    const QImage sheet = sheetImage(4, 3, 100, {0}, QPoint(10, 20), 41, Qt::white);
    const QImage tight = cropSheetCell(sheet, 4, 3, 0, true);
    // In the cut (from 3) the square is 7…47; sampled every second pixel, 8…46: a box of 38.
    ASSERT_EQ(tight.size(), QSize(44, 44));
    EXPECT_EQ(QColor(tight.pixel(23, 23)), QColor(Qt::white)) << "the lit square in the middle";
    EXPECT_EQ(QColor(tight.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(tight.pixel(43, 43)), QColor(Qt::black));

    const QImage dark = cropSheetCell(sheet, 4, 3, 5, true);
    EXPECT_EQ(dark.size(), QSize(94, 94)) << "3 to 97 of the cell";
    const QImage loose = cropSheetCell(sheetImage(2, 2, 200, {}, {}, 0, Qt::white), 2, 2, 3, false);
    EXPECT_EQ(loose.size(), QSize(194, 194)) << "3 to 197 of the cell";
    EXPECT_TRUE(cropSheetCell(sheet, 4, 3, 12, true).isNull()) << "no such cell";
}

// With no files of their own, names come from their sheets in the data folder; a file of the name
// wins over its sheet; the sky scenes keep their black; a miss is remembered.
TEST(ChoiceImages, TheLookupTakesAFileThenASheetCellAndRemembersMisses)
{
    test::TempFolder folder;
    save(sheetImage(4, 3, 100, {0, 4}, QPoint(30, 30), 40, QColor(180, 160, 255)), folder.path(), "sheet-life.png");
    save(sheetImage(4, 4, 100, {0}, QPoint(30, 30), 40, Qt::white), folder.path(), "sheet-work.png");
    save(sheetImage(2, 2, 200, {1}, QPoint(50, 50), 20, Qt::yellow), folder.path(), "sheet-time.png");
    QImage own(64, 32, QImage::Format_RGB32);
    own.fill(QColor(0, 200, 0));
    own.setPixel(0, 0, qRgb(0, 0, 0));
    save(own, folder.path(), "job-tech.png");
    ChoiceImages images({}, folder.path());

    const std::optional<QImage> focus = images.image("area-focus");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->size(), QSize(44, 44)); // the 40-pixel square's sampled box of 38, × 1.16
    EXPECT_EQ(qAlpha(focus->pixel(0, 0)), 0) << "its black is taken out";
    EXPECT_EQ(qAlpha(focus->pixel(22, 22)), 255);

    const std::optional<QImage> tech = images.image("job-tech");
    ASSERT_TRUE(tech);
    EXPECT_EQ(tech->size(), QSize(64, 32)) << "the file wins over the sheet's cell";
    EXPECT_EQ(qAlpha(tech->pixel(0, 0)), 0);
    EXPECT_EQ(qGreen(tech->pixel(5, 5)), 200);

    const std::optional<QImage> lunch = images.image("time-lunch");
    ASSERT_TRUE(lunch);
    EXPECT_EQ(lunch->size(), QSize(194, 194)) << "cut 1.5 % in, not re-centred";
    EXPECT_EQ(QColor(lunch->pixel(0, 0)), QColor(Qt::black)) << "a sky scene keeps its black";
    EXPECT_EQ(qAlpha(lunch->pixel(0, 0)), 255);

    EXPECT_FALSE(images.image("connect-mail")) << "in no sheet and no file";
    EXPECT_TRUE(images.image("area-inbox")) << "its cell is dark: the plain cut";
    const int looked = images.lookups();
    EXPECT_FALSE(images.image("connect-mail"));
    EXPECT_EQ(images.lookups(), looked) << "a miss is answered from memory";
    EXPECT_TRUE(images.image("area-focus"));
    EXPECT_EQ(images.lookups(), looked) << "so is a hit";

    ChoiceImages none({}, QString());
    EXPECT_FALSE(none.image("area-focus"));
}

// Every choice the first-run pages show as a picture has one of the app's own: light art whose
// black is gone (the sky scenes keep their own sky); a choice in no sheet has none.
TEST(ChoiceImages, EveryChoiceOnThePagesHasAPictureOfTheAppsOwn)
{
    test::TempFolder empty;
    ChoiceImages images(QString::fromLatin1(kOwnPictures), empty.path());
    const struct {
        QVariantList choices;
        const char *prefix;
    } pages[] = {
        {OnboardingModel::jobChoices(), "job-"},          {OnboardingModel::postureChoices(), "posture-"},
        {OnboardingModel::areaChoices(), "area-"},        {OnboardingModel::toneChoices(), "tone-"},
        {OnboardingModel::autonomyChoices(), "autonomy-"}, {OnboardingModel::activityChoices(), "move-"},
        {OnboardingModel::goalChoices(), "goal-"},        {OnboardingModel::windowChoices(), "time-"},
    };
    QStringList names{"connect-calendar", "connect-ai", "connect-wearables"};
    for (const auto &page : pages)
        for (const QVariant &choice : page.choices)
            names << QLatin1String(page.prefix) + choice.toMap().value("id").toString();
    int pictured = 0;
    for (const QString &name : names) {
        const std::optional<QImage> picture = images.image(name);
        const std::string shown = name.toStdString();
        if (!sheetCellOf(name)) {
            EXPECT_FALSE(picture) << shown << ": in no sheet";
            continue;
        }
        ASSERT_TRUE(picture) << shown;
        ++pictured;
        EXPECT_GE(picture->width(), 96) << shown << ": large enough for a sharp 68-point tile";
        const QImage rgba = picture->convertToFormat(QImage::Format_RGBA8888);
        int lit = 0, clear = 0;
        for (int y = 0; y < rgba.height(); y += 3)
            for (int x = 0; x < rgba.width(); x += 3) {
                const QRgb p = rgba.pixel(x, y);
                lit += qAlpha(p) > 200 && qRed(p) + qGreen(p) + qBlue(p) > 400;
                clear += qAlpha(p) == 0;
            }
        EXPECT_GT(lit, 20) << shown << ": something light is drawn";
        if (name.startsWith("time-")) {
            EXPECT_EQ(clear, 0) << shown << ": a sky scene fills its cell";
            EXPECT_NE(QColor(rgba.pixel(rgba.width() / 2, 2)), QColor(Qt::black)) << shown;
        } else {
            EXPECT_EQ(qAlpha(rgba.pixel(0, 0)), 0) << shown << ": its black is taken out";
            EXPECT_EQ(picture->width(), picture->height()) << shown << ": a tight cell, re-centred on a square";
        }
    }
    EXPECT_EQ(pictured, names.size() - 1) << "all but the goal that no sheet holds";
}

// A picture the user puts in "Onboarding/", a file of the name or a sheet, wins over the app's own.
TEST(ChoiceImages, TheUsersPicturesWinOverTheAppsOwn)
{
    test::TempFolder folder;
    QImage own(64, 32, QImage::Format_RGB32);
    own.fill(QColor(0, 200, 0));
    save(own, folder.path(), "area-focus.png");
    save(sheetImage(4, 4, 100, {0}, QPoint(30, 30), 40, Qt::white), folder.path(), "sheet-move.png");
    ChoiceImages images(QString::fromLatin1(kOwnPictures), folder.path());

    const std::optional<QImage> focus = images.image("area-focus");
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->size(), QSize(64, 32)) << "the user's file";
    const std::optional<QImage> gym = images.image("move-gym");
    ASSERT_TRUE(gym);
    EXPECT_EQ(gym->size(), QSize(44, 44)) << "the user's sheet's cell";
    const std::optional<QImage> inbox = images.image("area-inbox");
    ASSERT_TRUE(inbox) << "the app's own sheet for the rest";
    EXPECT_GT(inbox->width(), 96);
}

// A picture asked for with round corners fills the size asked for, cropped about its centre,
// and is clear outside its corners: it needs no mask to draw rounded.
TEST(ChoiceImages, ARoundedPictureFillsItsSizeAndIsClearOutsideItsCorners)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(QColor(0, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            wide.setPixelColor(x, y, QColor(255, 0, 0)); // the left quarter: cropped away
    const QImage rounded = roundedFill(wide, QSize(300, 340), 40);
    ASSERT_EQ(rounded.size(), QSize(300, 340));
    const struct {
        QPoint at;
        int alpha;
    } cases[] = {{{1, 1}, 0}, {{298, 1}, 0}, {{1, 338}, 0}, {{298, 338}, 0}, {{150, 170}, 255}, {{60, 1}, 255}, {{1, 170}, 255}};
    for (const auto &c : cases) {
        const QColor seen = rounded.pixelColor(c.at);
        EXPECT_EQ(seen.alpha(), c.alpha) << c.at.x() << "," << c.at.y();
        if (c.alpha == 255)
            EXPECT_EQ(seen.blue(), 255) << c.at.x() << "," << c.at.y() << ": only the middle of the wide picture";
    }
    EXPECT_TRUE(roundedFill(QImage(), QSize(10, 10), 4).isNull());
}
