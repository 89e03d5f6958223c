// fuzz-sources: phone/requests/photos.cpp agent/engines/engineimages.cpp platform/heifpictures.cpp platform/modules.cpp app/hashing.cpp app/privatestore.cpp app/log.cpp platform/trash.cpp app/environment.cpp
// fuzz-packages: Qt6Core Qt6Gui Qt6Network Qt6Concurrent libcrypto
// fuzz-options: -max_len=65536
//
// libFuzzer target for the bytes a phone sends as a photo, kept before anything reads them.
// Nothing may crash. A photo that is kept is a private file in the inbox that reads back as a
// picture; one that is refused leaves nothing behind and says so in words.
#include "phone/requests/photos.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication &app()
{
    static int argc = 1;
    static char name[] = "fuzz_phonephoto";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)app();
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString inbox = folder.filePath(QStringLiteral("phone-inbox"));
    QDir(inbox).removeRecursively();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto kept = mivel::phone::keepPhoto(bytes, inbox);
    const QStringList left = QDir(inbox).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!kept) {
        if (kept.error().isEmpty() || !left.isEmpty())
            std::abort();
        return 0;
    }
    if (left.size() != 1 || QDir(inbox).filePath(left.first()) != kept->path || !kept->path.endsWith(QLatin1String(".jpg")))
        std::abort();
    if (kept->digest.size() != 64)
        std::abort();
    if ((QFile::permissions(kept->path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                           | QFileDevice::WriteOther))
        != 0)
        std::abort();
    // What was kept is a picture: it reads from its content as one.
    QImageReader reader(kept->path);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(512);
    if (!reader.canRead())
        std::abort();
    return 0;
}
