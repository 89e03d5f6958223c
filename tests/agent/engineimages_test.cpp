// Photos for the model: thumbnails, the two content forms, what counts as an image.
#include "agent/engines/engineimages.h"

#include "support/testenv.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::TempFolder;

namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG with an EXIF APP1 segment that says "rotate 90° clockwise to view" (orientation 6).
QByteArray jpegWithOrientation6(const QImage &image)
{
    const QByteArray jpeg = encode(image, "jpeg");
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8); // big-endian TIFF header, IFD at 8
    tiff += QByteArray("\x00\x01", 2);                 // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12); // Orientation = 6
    tiff += QByteArray("\x00\x00\x00\x00", 4);         // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const quint16 length = quint16(payload.size() + 2);
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2); // right after SOI
}

// The first quantisation table of a JPEG, in file (zig-zag) order.
QList<int> firstQuantTable(const QByteArray &jpeg)
{
    for (qsizetype i = 2; i + 4 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return {};
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDB) {
            QList<int> table;
            for (int k = 0; k < 64; ++k)
                table.append(uchar(jpeg[i + 5 + k]));
            return table;
        }
        i += 2 + length;
    }
    return {};
}

// The luminance table libjpeg derives for `quality`, in zig-zag order (IJG formula).
QList<int> expectedLuminanceTable(int quality)
{
    static const int base[64] = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
                                 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
                                 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    QList<int> out;
    for (int k = 0; k < 64; ++k)
        out.append(std::clamp((base[zigzag[k]] * scale + 50) / 100, 1, 255));
    return out;
}

QImage decoded(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg, "jpeg");
}

} // namespace

TEST(JpegThumbnail, AppliesOrientationAndBoundsTheLongestSide)
{
    TempFolder dir;
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString path = dir.write("photo.jpg", jpegWithOrientation6(wide));
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);

    const auto thumb = jpegThumbnail(path, 100);
    ASSERT_TRUE(thumb);
    const QImage image = decoded(*thumb);
    EXPECT_EQ(image.size(), QSize(50, 100)); // turned upright, then bounded

    const auto full = jpegThumbnail(path, kModelImagePixels);
    ASSERT_TRUE(full);
    EXPECT_EQ(decoded(*full).size(), QSize(200, 400)); // never enlarged
}

TEST(JpegThumbnail, ReadsHeicPhotosMadeByHeifEnc)
{
    const QString heifEnc = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (heifEnc.isEmpty())
        GTEST_FAIL() << "heif-enc is missing (Debian libheif-examples)";
    TempFolder dir;
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(QColor(200, 30, 40));
    const QString png = dir.write("photo.png", encode(wide, "png"));
    const QString heic = dir.file("photo.heic");
    QProcess encoder;
    encoder.start(heifEnc, {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"), heic, png});
    ASSERT_TRUE(encoder.waitForFinished(60000));
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();

    EXPECT_TRUE(isImageFile(heic));
    const auto thumb = jpegThumbnail(heic, 150);
    ASSERT_TRUE(thumb);
    const QImage image = decoded(*thumb);
    EXPECT_EQ(image.size(), QSize(150, 100));
    const QColor middle = image.pixelColor(75, 50);
    EXPECT_NEAR(middle.red(), 200, 20);
    EXPECT_NEAR(middle.green(), 30, 20);
    EXPECT_NEAR(middle.blue(), 40, 20);

    // a file named .heic that isn't one gives nothing
    EXPECT_FALSE(jpegThumbnail(dir.write("fake.heic", "not a photo"), 100));
}

TEST(JpegThumbnail, EncodesAtQuality82)
{
    TempFolder dir;
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const auto thumb = jpegThumbnail(dir.write("a.png", encode(image, "png")), 64);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(firstQuantTable(*thumb), expectedLuminanceTable(82));
}

TEST(JpegThumbnail, TransparencyBecomesWhiteAndUnreadableFilesGiveNothing)
{
    TempFolder dir;
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const auto thumb = jpegThumbnail(dir.write("clear.png", encode(clear, "png")), 100);
    ASSERT_TRUE(thumb);
    EXPECT_GT(qGray(decoded(*thumb).pixel(5, 5)), 245);

    EXPECT_FALSE(jpegThumbnail(dir.write("not.jpg", "this is not an image"), 100));
    EXPECT_FALSE(jpegThumbnail(dir.file("missing.png"), 100));
}

TEST(ContentBlocks, ImagesBeforeTextForAnthropicAndAfterForOpenAI)
{
    TempFolder dir;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    EngineRequest request;
    request.prompt = QStringLiteral("What is this?");
    request.images = {dir.write("ok.png", encode(image, "png")), dir.write("broken.jpg", "nope")};

    const QJsonArray anthropic = anthropicContent(request).toArray();
    ASSERT_EQ(anthropic.size(), 2); // the unreadable image is left out
    const QJsonObject imageBlock = anthropic[0].toObject();
    EXPECT_EQ(imageBlock["type"].toString(), "image");
    EXPECT_EQ(imageBlock["source"].toObject()["type"].toString(), "base64");
    EXPECT_EQ(imageBlock["source"].toObject()["media_type"].toString(), "image/jpeg"); // a PNG, re-encoded
    const QByteArray data = QByteArray::fromBase64(imageBlock["source"].toObject()["data"].toString().toLatin1());
    EXPECT_EQ(decoded(data).size(), QSize(20, 10));
    EXPECT_EQ(anthropic[1].toObject(), (QJsonObject{{"type", "text"}, {"text", "What is this?"}}));

    const QJsonArray openai = userContent(request).toArray();
    ASSERT_EQ(openai.size(), 2);
    EXPECT_EQ(openai[0].toObject()["type"].toString(), "text");
    EXPECT_EQ(openai[1].toObject()["type"].toString(), "image_url");
    EXPECT_TRUE(openai[1].toObject()["image_url"].toObject()["url"].toString().startsWith("data:image/jpeg;base64,/9j/"));
}

TEST(ContentBlocks, WithoutReadableImagesThePromptGoesAlone)
{
    TempFolder dir;
    EngineRequest request;
    request.prompt = QStringLiteral("Hello");
    request.images = {dir.write("broken.jpg", "nope")};
    EXPECT_EQ(anthropicContent(request), QJsonValue("Hello"));
    EXPECT_EQ(userContent(request), QJsonValue("Hello"));
}

TEST(ImageFiles, ExtensionsCountCaseInsensitively)
{
    EXPECT_TRUE(isImageFile("/x/Scan.JPG"));
    EXPECT_TRUE(isImageFile("/x/a.webp"));
    EXPECT_TRUE(isImageFile("/x/a.HEIC"));
    EXPECT_FALSE(isImageFile("/x/a.jpe"));
    EXPECT_FALSE(isImageFile("/x/jpg"));
    EXPECT_EQ(imageExtensions().size(), 9);
}

TEST(ImageFiles, LastAttachedPhotoIsShared)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    lastAttachedPhoto().set(AttachedPhoto{"/x/meal.jpg", now});
    const auto photo = lastAttachedPhoto().get();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->path, "/x/meal.jpg");
}
