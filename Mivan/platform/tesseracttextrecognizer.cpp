#include "platform/tesseracttextrecognizer.h"

#include "platform/modules.h"

#include <cmath>

// The OCR module (modules/ocrmodule.cpp), loaded on first use.
extern "C" mivel::OcrEngine *mivel_ocr_open(const QString &dataPath, const QString &language);

namespace mivel {

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, QString language, int resolution)
    : m_resolution(resolution)
    , m_dataPath(std::move(dataPath))
    , m_language(std::move(language))
{
}

int TesseractTextRecognizer::resolutionFor(const QImage &image, int fixed)
{
    if (fixed > 0)
        return fixed;
    // 72 and 96 are what cameras and programs write (and what a picture loaded without one
    // gets), no measure of the page: a phone's photo 2300 pixels wide "at 72 dpi" would be a page
    // a yard wide.
    const long stated = std::lround(image.dotsPerMeterX() * 0.0254);
    return stated >= kLeastStatedResolution ? int(stated) : 0;
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::expected<QList<RecognizedLine>, QString> TesseractTextRecognizer::recognizeLines(const QImage &image)
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return std::unexpected(QStringLiteral("the picture is empty"));
    // Tesseract reads 8-bit grey pictures fastest and as well as colour ones.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int resolution = resolutionFor(image, m_resolution);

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
    return m_engine->read(grey, resolution);
}

} // namespace mivel
