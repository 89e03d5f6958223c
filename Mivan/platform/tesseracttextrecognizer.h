#pragma once

#include "platform/textrecognizer.h"

#include <QMutex>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace mivel {

// TextRecognizer with Tesseract and its English model (tesseract-ocr-eng). The model is loaded
// once, on first use, and shared: one picture is read at a time.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    // `dataPath` is the folder holding "eng.traineddata"; empty: Tesseract's own default.
    explicit TesseractTextRecognizer(QString dataPath = {}, QString language = QStringLiteral("eng"));
    ~TesseractTextRecognizer() override;

    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override;

    // Screens are read at about this many dots per inch once doubled in size.
    static constexpr int kResolution = 144;

private:
    QString m_dataPath;
    QString m_language;
    QMutex m_lock; // guards m_api
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_failed = false;
};

} // namespace mivel
