#include "signals/wholeword.h"

#include <QRegularExpression>
#include <QStringView>

namespace mivel {
namespace {

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || category == QChar::Mark_SpacingCombining;
}

char32_t firstCodePoint(QStringView text)
{
    const QList<uint> points = text.left(2).toUcs4();
    return points.isEmpty() ? 0 : points.first();
}

char32_t lastCodePoint(QStringView text)
{
    const QList<uint> points = text.right(2).toUcs4();
    return points.isEmpty() ? 0 : points.last();
}

QString wholeWordPattern(const QString &foldedWord)
{
    QString pattern = QRegularExpression::escape(foldedWord);
    if (QChar::isLetter(firstCodePoint(foldedWord)))
        pattern.prepend(QStringLiteral("(?<![\\p{L}\\p{N}])"));
    if (QChar::isLetter(lastCodePoint(foldedWord)))
        pattern.append(QStringLiteral("(?![\\p{L}])"));
    return pattern;
}

} // namespace

FoldedText foldKeepingPlaces(const QString &text)
{
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(text.size() + 1);
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        QString piece;
        if (c == 0x00A0 || c == 0x202F) {
            piece = QStringLiteral(" ");
        } else if (c == 0x2019) {
            piece = QStringLiteral("'");
        } else {
            const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
            QString kept;
            for (const char32_t d : decomposed.toUcs4())
                if (!isMark(d))
                    kept += QString::fromUcs4(&d, 1);
            piece = kept.toCaseFolded();
        }
        for (qsizetype k = 0; k < piece.size(); ++k)
            out.origin.append(i);
        out.text += piece;
        i += width;
    }
    out.origin.append(text.size());
    return out;
}

std::optional<TextRange> wholeWordRange(const QString &word, const QString &text)
{
    const QString foldedWord = foldKeepingPlaces(word).text;
    if (foldedWord.isEmpty())
        return std::nullopt;
    const FoldedText folded = foldKeepingPlaces(text);
    const QRegularExpression expression(wholeWordPattern(foldedWord), QRegularExpression::CaseInsensitiveOption
                                                                          | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = expression.match(folded.text);
    if (!match.hasMatch())
        return std::nullopt;
    return TextRange{folded.origin.at(match.capturedStart()), folded.origin.at(match.capturedEnd())};
}

} // namespace mivel
