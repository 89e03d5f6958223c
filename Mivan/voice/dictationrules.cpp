#include "voice/dictationrules.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace mivel::dictation {

namespace {

constexpr std::array<std::string_view, 34> kClosing = {
    "thanks", "thank you", "thanks a lot", "thank you so much", "thank you very much", "many thanks", "cheers",
    "thats all", "thats it", "thats everything", "nothing else", "no thanks", "no thank you", "no", "nope", "bye",
    "goodbye", "bye bye", "see you", "see you later", "im done", "were done", "all good", "never mind", "nevermind",
    "stop", "thats all thanks", "thats it thanks", "no thats all", "no thats it", "thanks thats all",
    "thank you thats all", "thanks bye", "thank you bye"};
constexpr std::array<std::string_view, 8> kFillers = {"ok", "okay", "great", "perfect", "cool", "alright", "good", "nice"};
constexpr std::array<std::string_view, 4> kAddress = {"mivel", "mivan", "then", "now"};
constexpr std::array<std::string_view, 40> kUnfinished = {
    "to", "from", "the", "a", "an", "and", "or", "but", "which", "that", "what", "where", "when", "for",
    "with", "of", "in", "on", "at", "about", "is", "are", "was", "my", "your", "can", "could", "please",
    "if", "so", "because", "like", "um", "uh", "check", "find", "show", "between", "than", "then"};

template<size_t N>
bool listed(const std::array<std::string_view, N> &list, const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    const std::string_view w(utf8.constData(), size_t(utf8.size()));
    return std::find(list.begin(), list.end(), w) != list.end();
}

// Case and accents folded, the no-break spaces and the typographic apostrophe made plain.
QString fold(const QString &text)
{
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : std::as_const(decomposed)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x00A0) || c == QChar(0x202F))
            out += u' ';
        else if (c == QChar(0x2019))
            out += u'\'';
        else
            out += c;
    }
    return out.toCaseFolded();
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

} // namespace

double settleTime(const QString &words)
{
    const QString trimmed = trimSpacesAndTabs(words);
    if (trimmed.endsWith(u'?'))
        return 1.5;
    const QStringList pieces = trimmed.split(u' ', Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        QString last = fold(pieces.last());
        qsizetype b = 0, e = last.size();
        while (b < e && last[b].isPunct())
            ++b;
        while (e > b && last[e - 1].isPunct())
            --e;
        if (listed(kUnfinished, last.mid(b, e - b)))
            return 3.0;
    }
    return pieces.size() < 3 ? 3.0 : 2.0;
}

bool isClosingPhrase(const QString &text)
{
    QString lower = text.toLower();
    lower.remove(u'\'');
    lower.remove(QChar(0x2019));
    QStringList words;
    QString word;
    for (const QChar c : std::as_const(lower)) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    if (words.isEmpty() || words.size() > 6)
        return false;
    while (words.size() >= 2 && listed(kFillers, words.first()))
        words.removeFirst();
    while (words.size() >= 2 && listed(kAddress, words.last()))
        words.removeLast();
    return listed(kClosing, words.join(u' '));
}

int letterCount(const QString &text)
{
    int letters = 0;
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetter(c))
            ++letters;
    return letters;
}

} // namespace mivel::dictation
