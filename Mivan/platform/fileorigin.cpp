#include "platform/fileorigin.h"

#include <QByteArray>
#include <QFile>

#include <sys/xattr.h>

namespace mivel {
namespace {

// Longer addresses are cut off by the read and read as none rather than half an address.
constexpr ssize_t kMostBytes = 8192;

} // namespace

std::optional<QString> downloadOriginUrl(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray value(kMostBytes, Qt::Uninitialized);
    const ssize_t size = ::getxattr(name.constData(), "user.xdg.origin.url", value.data(), size_t(value.size()));
    if (size <= 0 || size >= kMostBytes)
        return std::nullopt;
    value.truncate(size);
    // Some writers count the terminating NUL.
    while (value.endsWith('\0'))
        value.chop(1);
    const QString text = QString::fromUtf8(value).trimmed();
    if (text.isEmpty() || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

} // namespace mivel
