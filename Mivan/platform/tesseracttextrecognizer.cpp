#include "platform/tesseracttextrecognizer.h"

#include "platform/modules.h"

// The OCR module (modules/ocrmodule.cpp), loaded on first use.
extern "C" mivel::OcrEngine *mivel_ocr_open(const QString &dataPath, const QString &language);

namespace mivel {

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, QString language)
    : m_dataPath(std::move(dataPath))
    , m_language(std::move(language))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::expected<QList<RecognizedLine>, QString> TesseractTextRecognizer::recognizeLines(const QImage &image)
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return std::unexpected(QStringLiteral("the picture is empty"));
    // Tesseract reads 8-bit grey pictures fastest and as well as colour ones.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);

    QMutexLocker locker(&m_lock);
    if (!m_engine && m_unavailable.isEmpty()) {
        const auto open = modules::function<decltype(mivel_ocr_open)>(QStringLiteral("ocr"), "mivel_ocr_open");
        if (!open)
            m_unavailable = QStringLiteral("text recognition isn't available: %1").arg(open.error());
        else if (OcrEngine *engine = (*open)(m_dataPath, m_language))
            m_engine.reset(engine);
        else
            m_unavailable = QStringLiteral("the text recognition model (%1) isn't installed").arg(m_language);
    }
    if (!m_engine)
        return std::unexpected(m_unavailable);
    return m_engine->read(grey, kResolution);
}

} // namespace mivel
