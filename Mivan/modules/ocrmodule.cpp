// The OCR module: Tesseract behind OcrEngine (platform/tesseracttextrecognizer.h).
#include "platform/tesseracttextrecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <exception>
#include <memory>

namespace {

class TesseractEngine final : public mivel::OcrEngine
{
public:
    explicit TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api)
        : m_api(std::move(api))
    {
    }
    ~TesseractEngine() override { m_api->End(); }

    std::expected<QList<mivel::RecognizedLine>, QString> read(const QImage &grey, int resolution) override
    {
        try {
            m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
            if (resolution > 0) // else Tesseract estimates it from the size of the letters
                m_api->SetSourceResolution(resolution);
            if (m_api->Recognize(nullptr) != 0) {
                m_api->Clear();
                return std::unexpected(QStringLiteral("text recognition failed"));
            }
            QList<mivel::RecognizedLine> lines;
            std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
            if (it) {
                do {
                    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    if (!text)
                        continue;
                    const QString line = QString::fromUtf8(text.get()).trimmed();
                    int left = 0, top = 0, right = 0, bottom = 0;
                    if (line.isEmpty() || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                        continue;
                    lines << mivel::RecognizedLine{line, QRectF(left, top, right - left, bottom - top)};
                } while (it->Next(tesseract::RIL_TEXTLINE));
            }
            m_api->Clear();
            return lines;
        } catch (const std::exception &e) {
            return std::unexpected(QStringLiteral("text recognition failed: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            return std::unexpected(QStringLiteral("text recognition failed"));
        }
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace

// An engine with the model `language` from `dataPath` (empty: Tesseract's own default); none
// when the model isn't there.
extern "C" Q_DECL_EXPORT mivel::OcrEngine *mivel_ocr_open(const QString &dataPath, const QString &language)
{
    try {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray path = dataPath.toLocal8Bit();
        if (api->Init(path.isEmpty() ? nullptr : path.constData(), language.toLatin1().constData(),
                      tesseract::OEM_LSTM_ONLY)
            != 0)
            return nullptr;
        api->SetPageSegMode(tesseract::PSM_AUTO);
        api->SetVariable("debug_file", "/dev/null"); // keeps its warnings out of our log
        // Each line is otherwise read a second time inverted whenever it reads poorly (light text
        // on dark), which doubles the cost of icons, pictures and noise for next to nothing on the
        // text of ordinary windows.
        api->SetVariable("tessedit_do_invert", "0");
        return new TesseractEngine(std::move(api));
    } catch (...) {
        return nullptr;
    }
}
