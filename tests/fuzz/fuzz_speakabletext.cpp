// fuzz-sources: voice/speakabletext.cpp agent/panel/richblock.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: what of a reply (the model's output) is read aloud. Cleaning must never
// crash; what is left holds no code fence, web address or control character, and its chunks
// keep every letter of it, in order, each within the limit.
#include "voice/speakabletext.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

QString withoutSpace(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString spoken = mivel::speakableText(reply);
    if (spoken.contains(QStringLiteral("```")) || spoken.contains(QStringLiteral("http://"))
        || spoken.contains(QStringLiteral("https://")))
        abort();
    for (const QChar c : spoken)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            abort();
    constexpr int limit = 40;
    const QStringList chunks = mivel::speechChunks(spoken, limit);
    for (const QString &chunk : chunks)
        if (chunk.isEmpty() || chunk.size() > limit)
            abort();
    if (withoutSpace(chunks.join(QString())) != withoutSpace(spoken))
        abort();
    return 0;
}
