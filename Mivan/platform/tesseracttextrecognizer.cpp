#include "platform/tesseracttextrecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <exception>

namespace mivel {

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, QString language)
    : m_dataPath(std::move(dataPath))
    , m_language(std::move(language))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    if (m_api)
        m_api->End();
}

std::expected<QList<RecognizedLine>, QString> TesseractTextRecognizer::recognizeLines(const QImage &image)
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return std::unexpected(QStringLiteral("the picture is empty"));
    // Tesseract reads 8-bit grey pictures fastest and as well as colour ones.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);

    QMutexLocker locker(&m_lock);
    try {
        if (!m_api && !m_failed) {
            auto api = std::make_unique<tesseract::TessBaseAPI>();
            const QByteArray path = m_dataPath.toLocal8Bit();
            if (api->Init(path.isEmpty() ? nullptr : path.constData(), m_language.toLatin1().constData(),
                          tesseract::OEM_LSTM_ONLY)
                != 0) {
                m_failed = true;
            } else {
                api->SetPageSegMode(tesseract::PSM_AUTO);
                api->SetVariable("debug_file", "/dev/null"); // keeps its warnings out of our log
                // Each line is otherwise read a second time inverted whenever it reads poorly
                // (light text on dark), which doubles the cost of icons, pictures and noise for
                // next to nothing on the text of ordinary windows.
                api->SetVariable("tessedit_do_invert", "0");
                m_api = std::move(api);
            }
        }
        if (!m_api)
            return std::unexpected(QStringLiteral("the text recognition model (%1) isn't installed").arg(m_language));

        m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        m_api->SetSourceResolution(kResolution);
        if (m_api->Recognize(nullptr) != 0) {
            m_api->Clear();
            return std::unexpected(QStringLiteral("text recognition failed"));
        }
        QList<RecognizedLine> lines;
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
                lines << RecognizedLine{line, QRectF(left, top, right - left, bottom - top)};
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

} // namespace mivel
