#include "paperwork/documentdigestkey.h"

#include <QRandomGenerator>

namespace mivel {

QCoro::Task<std::expected<DigestKey, QString>> loadDocumentDigestKey(SecretStore &secrets, KeyMaking making)
{
    const QString service = QString::fromLatin1(kDocumentKeyService);
    const QString account = QString::fromLatin1(kDocumentKeyAccount);
    const std::expected<QString, SecretFailure> stored = co_await secrets.read(service, account);
    if (stored) {
        const QByteArray key = QByteArray::fromHex(stored->toLatin1());
        if (key.size() == 32)
            co_return DigestKey{key};
    } else if (stored.error().kind != SecretFailure::Kind::NotFound) {
        co_return std::unexpected(stored.error().message);
    }
    if (making == KeyMaking::Never)
        co_return std::unexpected(QStringLiteral("none made yet"));
    // None yet (or not one of ours): a new key. Digests made under an earlier key no longer match
    // and are made afresh when their files are read again.
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                         reinterpret_cast<quint32 *>(key.data() + key.size()));
    const std::expected<void, SecretFailure> written = co_await secrets.write(service, account, QString::fromLatin1(key.toHex()));
    if (!written)
        co_return std::unexpected(written.error().message);
    co_return DigestKey{key};
}

} // namespace mivel
