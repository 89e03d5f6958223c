#include "memory/textfold.h"

#include "app/graphemes.h"

namespace mivel::textfold {
namespace {

bool isCombiningDiacritic(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

bool isAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The plain Latin letter under a letter with diacritics ("ệ" -> 'e'), or 0 when there is none.
char32_t latinBase(char32_t c)
{
    char32_t current = c;
    for (int depth = 0; depth < 4; ++depth) {
        if (QChar::decompositionTag(current) != QChar::Canonical)
            return 0;
        const QString parts = QChar::decomposition(current);
        if (parts.isEmpty())
            return 0;
        char32_t base = 0;
        bool onlyDiacritics = true;
        forEachCodePoint(parts, [&](char32_t part, qsizetype start, qsizetype) {
            if (start == 0)
                base = part;
            else if (!isCombiningDiacritic(part))
                onlyDiacritics = false;
        });
        if (!onlyDiacritics)
            return 0;
        if (isAsciiLetter(base))
            return QChar::toLower(base);
        current = base;
    }
    return 0;
}

} // namespace

QString fold(const QString &text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t c, qsizetype, qsizetype) {
        if (isCombiningDiacritic(c))
            return;
        c = QChar::toLower(QChar::toCaseFolded(c));
        if (c >= 0x80) {
            if (const char32_t base = latinBase(c))
                c = base;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    });
    return out;
}

bool isWordCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c);
}

bool allLetters(const QString &text)
{
    if (text.isEmpty())
        return false;
    bool letters = true;
    // A letter's own combining marks belong to it.
    forEachCodePoint(text, [&letters](char32_t c, qsizetype, qsizetype) {
        letters = letters && (QChar::isLetter(c) || QChar::isMark(c));
    });
    return letters;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    bool digits = true;
    forEachCodePoint(text, [&digits](char32_t c, qsizetype, qsizetype) { digits = digits && QChar::isDigit(c); });
    return digits;
}

bool hasLetter(const QString &text)
{
    bool letter = false;
    forEachCodePoint(text, [&letter](char32_t c, qsizetype, qsizetype) { letter = letter || QChar::isLetter(c); });
    return letter;
}

QStringList graphemes(const QString &text)
{
    QStringList list;
    GraphemeFinder finder(text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            list.append(text.mid(start, end - start));
        start = end;
    }
    return list;
}

qsizetype graphemeCount(const QString &text)
{
    bool ascii = true;
    for (QChar ch : text)
        if (ch.unicode() >= 0x80 || ch == QLatin1Char('\r')) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.size();
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QSet<QString> asciiSet(std::initializer_list<const char *> texts)
{
    QSet<QString> set;
    for (const char *text : texts)
        set.insert(QString::fromLatin1(text));
    return set;
}

} // namespace mivel::textfold
