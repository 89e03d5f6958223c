// The QR code module: ZXing's writer, for the phone pairing window's code (phone/pairingwindowmodel.h).
#include <QImage>
#include <QString>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace {

// ZXing's levels 0 to 8 map onto L, M, Q and H; 4 is M.
constexpr int kLevelM = 4;

} // namespace

// The QR code of `text` at level M, one pixel a module, black on white, without a quiet zone;
// a null image when ZXing refuses the text.
extern "C" Q_DECL_EXPORT QImage *mivel_qrcode_modules(const QString &text)
{
    try {
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setEncoding(ZXing::CharacterSet::UTF8)
                                            .setEccLevel(kLevelM)
                                            .setMargin(0)
                                            .encode(text.toStdString(), 0, 0);
        auto *image = new QImage(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
        image->fill(255);
        for (int y = 0; y < matrix.height(); ++y) {
            uchar *line = image->scanLine(y);
            for (int x = 0; x < matrix.width(); ++x)
                if (matrix.get(x, y))
                    line[x] = 0;
        }
        return image;
    } catch (const std::exception &) {
        return new QImage;
    }
}
