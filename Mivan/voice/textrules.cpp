#include "voice/textrules.h"

#include "app/graphemes.h"
#include "signals/wholeword.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringView>

namespace mivel::dictation {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Pieces of the text between characters for which `separates` holds, empty ones dropped.
template <typename Separates>
QStringList splitCodePoints(const QString &text, Separates separates)
{
    QStringList pieces;
    QString current;
    for (const char32_t c : text.toUcs4()) {
        if (separates(c)) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

qsizetype codePointCount(const QString &text)
{
    return text.toUcs4().size();
}

const QSet<QString> &closingPhrases()
{
    static const QSet<QString> phrases = {
        QStringLiteral("thanks"), QStringLiteral("thank you"), QStringLiteral("thanks a lot"),
        QStringLiteral("thank you so much"), QStringLiteral("thank you very much"), QStringLiteral("many thanks"),
        QStringLiteral("cheers"), QStringLiteral("thats all"), QStringLiteral("thats it"),
        QStringLiteral("thats everything"), QStringLiteral("nothing else"), QStringLiteral("no thanks"),
        QStringLiteral("no thank you"), QStringLiteral("no"), QStringLiteral("nope"), QStringLiteral("bye"),
        QStringLiteral("goodbye"), QStringLiteral("bye bye"), QStringLiteral("see you"), QStringLiteral("see you later"),
        QStringLiteral("im done"), QStringLiteral("were done"), QStringLiteral("all good"), QStringLiteral("never mind"),
        QStringLiteral("nevermind"), QStringLiteral("stop"), QStringLiteral("thats all thanks"),
        QStringLiteral("thats it thanks"), QStringLiteral("no thats all"), QStringLiteral("no thats it"),
        QStringLiteral("thanks thats all"), QStringLiteral("thank you thats all"), QStringLiteral("thanks bye"),
        QStringLiteral("thank you bye"),
    };
    return phrases;
}

const QSet<QString> &leadingFillers()
{
    static const QSet<QString> words = {QStringLiteral("ok"),      QStringLiteral("okay"),   QStringLiteral("great"),
                                        QStringLiteral("perfect"), QStringLiteral("cool"),   QStringLiteral("alright"),
                                        QStringLiteral("good"),    QStringLiteral("nice")};
    return words;
}

const QSet<QString> &addressWords()
{
    static const QSet<QString> words = {QStringLiteral("mivel"), QStringLiteral("mivan"), QStringLiteral("then"),
                                        QStringLiteral("now")};
    return words;
}

const QSet<QString> &unfinishedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("to"),      QStringLiteral("from"),    QStringLiteral("the"),   QStringLiteral("a"),
        QStringLiteral("an"),      QStringLiteral("and"),     QStringLiteral("or"),    QStringLiteral("but"),
        QStringLiteral("which"),   QStringLiteral("that"),    QStringLiteral("what"),  QStringLiteral("where"),
        QStringLiteral("when"),    QStringLiteral("for"),     QStringLiteral("with"),  QStringLiteral("of"),
        QStringLiteral("in"),      QStringLiteral("on"),      QStringLiteral("at"),    QStringLiteral("about"),
        QStringLiteral("is"),      QStringLiteral("are"),     QStringLiteral("was"),   QStringLiteral("my"),
        QStringLiteral("your"),    QStringLiteral("can"),     QStringLiteral("could"), QStringLiteral("please"),
        QStringLiteral("if"),      QStringLiteral("so"),      QStringLiteral("because"), QStringLiteral("like"),
        QStringLiteral("um"),      QStringLiteral("uh"),      QStringLiteral("check"), QStringLiteral("find"),
        QStringLiteral("show"),    QStringLiteral("between"), QStringLiteral("than"),  QStringLiteral("then"),
    };
    return words;
}

} // namespace

QString fold(const QString &text)
{
    return trimmedBlanks(foldKeepingPlaces(text).text);
}

QStringList contentWords(const QString &text)
{
    QStringList words;
    const QStringList pieces =
        splitCodePoints(fold(text), [](char32_t c) { return !QChar::isLetter(c) && !QChar::isDigit(c); });
    for (const QString &piece : pieces)
        if (codePointCount(piece) > 2)
            words.append(piece);
    return words;
}

bool isOwnWords(const QString &draft, const QString &saying)
{
    const QStringList drafted = contentWords(draft);
    const QStringList said = contentWords(saying);
    if (drafted.isEmpty() || said.isEmpty())
        return false;
    const QSet<QString> spoken(said.cbegin(), said.cend());
    qsizetype found = 0;
    for (const QString &word : drafted)
        if (spoken.contains(word))
            ++found;
    return static_cast<double>(found) / static_cast<double>(drafted.size()) >= 0.8;
}

const QStringList &interruptWords()
{
    static const QStringList words = {QStringLiteral("stop"),      QStringLiteral("wait"),  QStringLiteral("hold on"),
                                      QStringLiteral("mivel"),     QStringLiteral("mivan"), QStringLiteral("excuse me"),
                                      QStringLiteral("sorry"),     QStringLiteral("no no")};
    return words;
}

std::optional<QString> interruptWord(const QString &heard, const QString &saying)
{
    for (const QString &word : interruptWords()) {
        if (wholeWordRange(word, saying))
            continue;
        if (wholeWordRange(word, heard))
            return word;
    }
    return std::nullopt;
}

QString afterKeyword(const QString &keyword, const QString &text)
{
    const std::optional<TextRange> found = wholeWordRange(keyword, text);
    if (!found)
        return text;
    const QString trimmable = QString::fromUtf8(" ,.!\u2014-");
    QString rest = text.mid(found->end);
    qsizetype start = 0;
    qsizetype end = rest.size();
    while (start < end && trimmable.contains(rest.at(start)))
        ++start;
    while (end > start && trimmable.contains(rest.at(end - 1)))
        --end;
    rest = rest.mid(start, end - start);
    if (rest.isEmpty())
        return rest;
    const qsizetype firstWidth = (rest.at(0).isHighSurrogate() && rest.size() > 1 && rest.at(1).isLowSurrogate()) ? 2 : 1;
    return rest.left(firstWidth).toUpper() + rest.mid(firstWidth);
}

bool isClosingPhrase(const QString &text)
{
    QString lowered = text.toLower();
    lowered.remove(QLatin1Char('\''));
    lowered.remove(QChar(0x2019));
    QStringList words = splitCodePoints(lowered, [](char32_t c) { return !QChar::isLetter(c); });
    if (words.isEmpty() || words.size() > 6)
        return false;
    while (words.size() >= 2 && leadingFillers().contains(words.first()))
        words.removeFirst();
    while (words.size() >= 2 && addressWords().contains(words.last()))
        words.removeLast();
    return closingPhrases().contains(words.join(QLatin1Char(' ')));
}

double settleTime(const QString &words)
{
    const QString trimmed = trimmedBlanks(words);
    if (trimmed.endsWith(QLatin1Char('?')))
        return 1.5;
    const QStringList pieces = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        const QList<uint> last = fold(pieces.last()).toUcs4();
        qsizetype start = 0;
        qsizetype end = last.size();
        while (start < end && QChar::isPunct(last.at(start)))
            ++start;
        while (end > start && QChar::isPunct(last.at(end - 1)))
            --end;
        const QString word = QString::fromUcs4(reinterpret_cast<const char32_t *>(last.constData()) + start, end - start);
        if (unfinishedWords().contains(word))
            return 3.0;
    }
    return pieces.size() < 3 ? 3.0 : 2.0;
}

qsizetype characterCount(const QString &text)
{
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int letterCount(const QString &text)
{
    int letters = 0;
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetter(c))
            ++letters;
    return letters;
}

QString shownWords(const Cut &cut, const QString &text)
{
    switch (cut.kind) {
    case Cut::Kind::None:
        return text;
    case Cut::Kind::Keyword:
        return afterKeyword(cut.keyword, text);
    case Cut::Kind::Count: {
        if (cut.count <= 0)
            return trimmedBlanks(text);
        GraphemeFinder finder(text);
        qsizetype dropped = 0;
        qsizetype at = 0;
        while (dropped < cut.count) {
            at = finder.toNextBoundary();
            if (at == -1)
                return {};
            ++dropped;
        }
        return trimmedBlanks(text.mid(at));
    }
    }
    return text;
}

} // namespace mivel::dictation
