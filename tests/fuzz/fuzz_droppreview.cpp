// fuzz-sources: intake/droppreview.cpp modules/pdfmodule.cpp ../tests/fuzz/stubs/pdftext.cpp
// fuzz-packages: Qt6Core Qt6Gui poppler-qt6
// fuzz-options: -max_len=32768 -malloc_limit_mb=2100
//
// Poppler mends a broken cross-reference table by reserving an entry for the highest object
// number the file names ("30000000 0 obj" in a file of 280 bytes): one allocation of up to 2 GB
// (its bound), held for the read. The limit on one allocation here is above that bound.
//
// libFuzzer target for the preview of a dropped file: the bytes as a file named .pdf (its first
// page through the PDF module, else read as a picture) and as a file named .png. Poppler and Qt's image
// readers are Debian's builds, not instrumented: this covers the preview's own handling, and a
// crash inside them still ends the run. A preview is never empty and never larger than asked.
#include "intake/droppreview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/mivel-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + "/mivel-fuzz-XXXXXX");
    for (const char *name : {"dropped.pdf", "dropped.png"}) {
        const QString path = work.filePath(QString::fromLatin1(name));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
                std::abort();
        }
        if (const std::optional<QImage> image = mivel::previewImage(path, 200))
            if (image->isNull() || std::max(image->width(), image->height()) > 200)
                std::abort();
    }
    return 0;
}
