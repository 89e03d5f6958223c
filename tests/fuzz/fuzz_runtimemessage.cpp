// fuzz-sources: platform/runtimemessage.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: what the neural voice's runtime writes to standard error while it opens a
// model, read for its last message. Any bytes give one line of text at most, never longer than
// what was written.
#include "platform/runtimemessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray written(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString message = mivel::runtimeMessage(written);
    if (message.contains(QLatin1Char('\n')) || message.toUtf8().size() > written.size() * 3 + 3)
        abort();
    return 0;
}
