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
    // The lines read in `grey` (Format_Grayscale8) at `resolution` dots per inch (0: the engine's
    // estimate from the size of the letters), or why none were.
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

    // Screens are read at about this many dots per inch once doubled in size.
    static constexpr int kScreenResolution = 144;

    // `dataPath` is the folder holding "eng.traineddata"; empty: Tesseract's own default.
    // `resolution`: the dots per inch every picture is read at (kScreenResolution for screens);
    // 0: a picture's own resolution, and Tesseract's estimate from the size of its letters for a
    // picture that states none (a phone's photo): resolutionFor.
    explicit TesseractTextRecognizer(QString dataPath = {}, QString language = QString::fromLatin1(kLanguages),
                                     int resolution = 0);
    ~TesseractTextRecognizer() override;

    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override;

    // A picture stating less is read as stating none.
    static constexpr int kLeastStatedResolution = 100;
    // The resolution a picture is read at: `fixed` when one is given; else the picture's own in
    // dots per inch; 0 (the engine's estimate) when it states none or less than
    // kLeastStatedResolution (the default a picture loaded without one gets).
    [[nodiscard]] static int resolutionFor(const QImage &image, int fixed);

private:
    int m_resolution = 0;
    QString m_dataPath;
    QString m_language;
    QMutex m_lock; // guards m_engine and m_unavailable
    std::unique_ptr<OcrEngine> m_engine;
    QString m_unavailable; // why there is no engine, once that is known
};

} // namespace mivel
