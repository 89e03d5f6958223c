#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <expected>

namespace mivel {

// One line of text found in a picture, with its box in the picture's pixels (y grows downwards).
struct RecognizedLine {
    QString text;
    QRectF box;
    bool operator==(const RecognizedLine &) const = default;
};

// Text recognition (OCR) of pictures. Recognition takes from a fraction of a second to several
// seconds, so it runs off the main thread: implementations may be called from any thread.
class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;

    // The lines of text in the picture, in any order; the error says why none could be read.
    [[nodiscard]] virtual std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) = 0;

    // The text of the picture: its lines in reading order (readingOrder) joined by line feeds;
    // empty when it holds none.
    [[nodiscard]] std::expected<QString, QString> recognize(const QImage &image);
    // The text of the picture a row to a line: the lines of one row (readingRows) joined by two
    // spaces, so that a table's columns (a statement's date, description and amount, which the
    // recogniser may find as separate lines) stay on their row.
    [[nodiscard]] std::expected<QString, QString> recognizeRows(const QImage &image);
};

// Lines in reading order: rows from top to bottom, each row's lines from left to right. A line
// belongs to the row of the line above it when their vertical middles are no more than a
// hundredth of the picture's height apart. Rows are formed first and then ordered, so the order
// is the same whatever order the lines came in.
[[nodiscard]] QList<RecognizedLine> readingOrder(QList<RecognizedLine> lines, double pictureHeight);
// The same rows, each row's lines from left to right.
[[nodiscard]] QList<QList<RecognizedLine>> readingRows(QList<RecognizedLine> lines, double pictureHeight);

} // namespace mivel
