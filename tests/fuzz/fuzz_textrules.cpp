// fuzz-sources: voice/textrules.cpp signals/wholeword.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=4096
//
// libFuzzer target: dictation's text rules over recognized speech. The input's first line is a
// keyword, the rest the heard text. Nothing may crash; every range lies inside the text on
// character boundaries; every cut leaves valid UTF-16 (no half surrogate pair); a text is always
// an echo of itself when it has content words, and a word the assistant says itself is never an
// interruption; the pause is one of the three lengths.
#include "signals/wholeword.h"
#include "voice/textrules.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

bool validUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::dictation;
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString keyword = newline < 0 ? QString() : input.left(newline);
    const QString text = newline < 0 ? input : input.mid(newline + 1);

    if (const std::optional<mivel::TextRange> found = mivel::wholeWordRange(keyword, text)) {
        if (found->start < 0 || found->start > found->end || found->end > text.size())
            abort();
        if (found->start < text.size() && text.at(found->start).isLowSurrogate())
            abort();
        if (found->end < text.size() && text.at(found->end).isLowSurrogate())
            abort();
    }
    if (!validUtf16(afterKeyword(keyword, text)) || !validUtf16(fold(text)))
        abort();
    for (const qsizetype count : {qsizetype(1), qsizetype(3), characterCount(keyword), characterCount(text)})
        if (!validUtf16(shownWords(Cut::dropping(count), text)))
            abort();
    if (!shownWords(Cut::dropping(characterCount(text)), text).isEmpty())
        abort();
    if (!contentWords(text).isEmpty() && !isOwnWords(text, fold(text)))
        abort();
    if (interruptWord(text, fold(text)).has_value())
        abort();
    const double settle = settleTime(text);
    if (settle != 1.5 && settle != 2.0 && settle != 3.0)
        abort();
    (void)isClosingPhrase(text);
    (void)interruptWord(text, fold(keyword));
    return 0;
}
