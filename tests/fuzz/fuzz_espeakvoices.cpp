// fuzz-sources: platform/espeakvoicelist.cpp
// fuzz-packages: Qt6Core
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: espeak-ng's `--voices` listing as the voice picker reads it. Any bytes give
// a list without a crash; every voice has a name and an id that is never an option or a path
// out of the voices folder; no id is listed twice; the MBROLA voices come only when their
// database is said to be there.
#include "platform/espeakvoicelist.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray listing(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool mbrola : {false, true}) {
        const QList<mivel::SystemVoice::Choice> voices
            = mivel::parseEspeakVoices(listing, [mbrola](const QString &) { return mbrola; });
        QSet<QString> ids;
        for (const mivel::SystemVoice::Choice &voice : voices) {
            if (voice.id.isEmpty() || voice.name.isEmpty() || voice.id.startsWith(u'-') || voice.id.startsWith(u'!')
                || voice.id.contains(QLatin1String("..")) || voice.id.contains(u' '))
                abort();
            if (!mbrola && voice.id.startsWith(QLatin1String("mb/")))
                abort();
            ids.insert(voice.id);
        }
        if (ids.size() != voices.size())
            abort();
    }
    return 0;
}
