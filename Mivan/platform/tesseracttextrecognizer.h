#pragma once

#include "platform/textrecognizer.h"

#include <QMutex>

#include <memory>

namespace mivel {

// What the OCR module gives: Tesseract with one model, reading one 8-bit grey picture at a time.
class OcrEngine
{
public:
    virtual ~OcrEngine() = default;
    // The lines read in `grey` (Format_Grayscale8) at `resolution` dots per inch, or why none were.
    [[nodiscard]] virtual std::expected<QList<RecognizedLine>, QString> read(const QImage &grey, int resolution) = 0;
};

// TextRecognizer with Tesseract and its English and Italian models (tesseract-ocr-eng,
// tesseract-ocr-ita; "eng+ita": without the Italian model Tesseract reads English alone). The OCR
// module and the models are loaded once, on first use, and shared: one picture is read at a time.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    // The models read by default: English, then Italian (documents and lab reports of both).
    static constexpr auto kLanguages = "eng+ita";
    // The model screens are read with: English alone, as reading a second model takes longer
    // for every picture the screen memory reads.
    static constexpr auto kScreenLanguages = "eng";

    // `dataPath` is the folder holding "eng.traineddata"; empty: Tesseract's own default.
    explicit TesseractTextRecognizer(QString dataPath = {}, QString language = QString::fromLatin1(kLanguages));
    ~TesseractTextRecognizer() override;

    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override;

    // Screens are read at about this many dots per inch once doubled in size.
    static constexpr int kResolution = 144;

private:
    QString m_dataPath;
    QString m_language;
    QMutex m_lock; // guards m_engine and m_unavailable
    std::unique_ptr<OcrEngine> m_engine;
    QString m_unavailable; // why there is no engine, once that is known
};

} // namespace mivel
