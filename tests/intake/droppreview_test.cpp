// The preview of a dropped file: the first page of a PDF (whatever the case of its extension),
// a picture as itself, and none for what is neither, over files made here.
#include "intake/droppreview.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace mivel;

namespace {

// A PDF of A4 pages, the first filled red and the others blue.
void writePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 400, 600), i == 0 ? Qt::red : Qt::blue);
    }
    painter.end();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(DropPreview, APdfsFirstPageAPictureOrNone)
{
    test::TempFolder folder;
    const QString twoPages = folder.file(QStringLiteral("statement.pdf"));
    writePdf(twoPages, 2);
    const QString capitals = folder.file(QStringLiteral("SCAN.PDF"));
    writePdf(capitals, 1);
    // A PDF of no pages, and one that is only its header: neither a page nor a picture.
    const QString empty = folder.file(QStringLiteral("empty.pdf"));
    writeFile(empty, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    const QString broken = folder.file(QStringLiteral("broken.pdf"));
    writeFile(broken, "%PDF-1.7\n");
    const QString png = folder.file(QStringLiteral("receipt.png"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(png));
    // A picture whose name says PDF is still a picture.
    const QString pictureAsPdf = folder.file(QStringLiteral("photo.pdf"));
    ASSERT_TRUE(picture.save(pictureAsPdf, "PNG"));
    const QString text = folder.file(QStringLiteral("notes.txt"));
    writeFile(text, "just words");

    const struct {
        const char *name;
        QString path;
        std::optional<QColor> centre; // none: no preview
        bool portrait;
    } cases[] = {
        {"two pages: the first", twoPages, QColor(Qt::red), true},
        {"PDF in capitals", capitals, QColor(Qt::red), true},
        {"no pages", empty, std::nullopt, false},
        {"only a header", broken, std::nullopt, false},
        {"a PNG", png, QColor(Qt::green), false},
        {"a picture named .pdf", pictureAsPdf, QColor(Qt::green), false},
        {"a text file", text, std::nullopt, false},
        {"no such file", folder.file(QStringLiteral("gone.pdf")), std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = previewImage(c.path);
        ASSERT_EQ(image.has_value(), c.centre.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->height() > image->width(), c.portrait);
        EXPECT_LE(std::max(image->width(), image->height()), 900);
        const QColor centre = image->pixelColor(image->width() / 8, image->height() / 8);
        EXPECT_LT(std::abs(centre.red() - c.centre->red()) + std::abs(centre.green() - c.centre->green())
                      + std::abs(centre.blue() - c.centre->blue()),
                  40)
            << centre.name().toStdString();
    }
}
