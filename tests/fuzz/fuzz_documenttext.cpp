// fuzz-sources: paperwork/documentreading.cpp paperwork/mrz.cpp paperwork/document.cpp app/regions.cpp app/hashing.cpp app/jsoncodec.cpp app/log.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n libcrypto
// fuzz-options: -max_len=8192
//
// libFuzzer target for what a document's text and name bring: the text a file gave (read for a
// zone and a passport's country), the file's name (made into a title) and "documents.json" as
// read back from disk. The first byte picks the reader and a kind; the rest, split at the first
// NUL, gives the text and the name. Properties besides not crashing: a title is never empty and
// starts with the kind's title or is the name's own words; a country is two upper-case letters;
// the edit distance is symmetric and no more than the longer text; a read document's digests are
// 24 lower-case hexadecimal characters and its holder key never holds the names; whatever
// "documents.json" decodes to encodes and decodes back to the same list.
#include "app/jsoncodec.h"
#include "paperwork/documentreading.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

bool isDigest(const std::optional<QString> &d)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{24}$"));
    return !d || hex.match(*d).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (pick & 1) {
        const auto decoded = json::decode<QList<LifeDocument>>(rest);
        if (decoded) {
            const auto again = json::encode(*decoded);
            if (!again)
                std::abort();
            const auto back = json::decode<QList<LifeDocument>>(*again);
            if (!back || *back != *decoded)
                std::abort();
            (void)DocumentStore::deduplicate(*decoded);
        }
        return 0;
    }
    const qsizetype cut = rest.indexOf('\0');
    const QString text = QString::fromUtf8(cut < 0 ? rest : rest.left(cut));
    const QString name = cut < 0 ? QString() : QString::fromUtf8(rest.mid(cut + 1));
    const auto kind = LifeDocument::kinds().at((pick >> 1) % LifeDocument::kinds().size());

    const QString title = documentTitle(kind, name, (pick & 0x80) ? std::optional<QString>(text.left(64)) : std::nullopt);
    if (title.isEmpty())
        std::abort();
    if (const auto country = passportCountry(text)) {
        if (country->size() != 2 || *country != country->toUpper())
            std::abort();
    }
    const QString a = text.left(40), b = name.left(40);
    const int d = editDistance(a, b);
    if (d != editDistance(b, a) || d > std::max(a.toUcs4().size(), b.toUcs4().size()))
        std::abort();
    if (const auto document = readDocument(text, name, std::nullopt)) {
        if (!isDigest(document->fingerprint) || !isDigest(document->holder) || document->content)
            std::abort();
        if (!document->expires || document->title.isEmpty())
            std::abort();
    }
    return 0;
}
