#include "platform/textrecognizer.h"

#include <algorithm>

namespace mivel {

QList<QList<RecognizedLine>> readingRows(QList<RecognizedLine> lines, double pictureHeight)
{
    const double tolerance = 0.01 * pictureHeight;
    auto middle = [](const RecognizedLine &line) { return line.box.center().y(); };
    // A total order (middle, left edge, text), so that equal inputs in any order sort alike.
    std::sort(lines.begin(), lines.end(), [&](const RecognizedLine &a, const RecognizedLine &b) {
        if (middle(a) != middle(b))
            return middle(a) < middle(b);
        if (a.box.left() != b.box.left())
            return a.box.left() < b.box.left();
        return a.text < b.text;
    });
    QList<QList<RecognizedLine>> rows;
    qsizetype rowStart = 0;
    while (rowStart < lines.size()) {
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < lines.size() && middle(lines[rowEnd]) - middle(lines[rowStart]) <= tolerance)
            ++rowEnd;
        QList<RecognizedLine> row = lines.mid(rowStart, rowEnd - rowStart);
        std::stable_sort(row.begin(), row.end(),
                         [](const RecognizedLine &a, const RecognizedLine &b) { return a.box.left() < b.box.left(); });
        rows << row;
        rowStart = rowEnd;
    }
    return rows;
}

QList<RecognizedLine> readingOrder(QList<RecognizedLine> lines, double pictureHeight)
{
    QList<RecognizedLine> ordered;
    ordered.reserve(lines.size());
    for (const QList<RecognizedLine> &row : readingRows(std::move(lines), pictureHeight))
        ordered << row;
    return ordered;
}

std::expected<QString, QString> TextRecognizer::recognize(const QImage &image)
{
    auto lines = recognizeLines(image);
    if (!lines)
        return std::unexpected(lines.error());
    QStringList texts;
    for (const RecognizedLine &line : readingOrder(std::move(*lines), image.height()))
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

std::expected<QString, QString> TextRecognizer::recognizeRows(const QImage &image)
{
    auto lines = recognizeLines(image);
    if (!lines)
        return std::unexpected(lines.error());
    QStringList rows;
    for (const QList<RecognizedLine> &row : readingRows(std::move(*lines), image.height())) {
        QStringList texts;
        for (const RecognizedLine &line : row)
            texts << line.text;
        rows << texts.join(QLatin1String("  "));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace mivel
