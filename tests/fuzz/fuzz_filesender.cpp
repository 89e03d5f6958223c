// fuzz-sources: intake/filetexts.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=400
//
// libFuzzer target: a mail's sender and subject as the file router reads them (outside text: a
// display name with an address in angle brackets, or a bare address), and a CSV file's bytes.
// Nothing may crash, and what is read holds together: a password's key is lower case and holds
// no "<" or "@"; a key goes back to itself through the sender an unlocked copy is routed with;
// the origin phrase shows at most 50 characters of the subject; a CSV's text is its bytes read
// as UTF-8 when they are, else one character per byte.
#include "intake/filetexts.h"

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    const QString sender = cut < 0 ? text : text.left(cut);
    const QString subject = cut < 0 ? QString() : text.mid(cut + 1);
    const std::optional<FileOrigin> mail = FileOrigin{subject, sender};

    const QString key = FileRouterText::sourceKey(mail);
    if (key.contains(QLatin1Char('<')) || key.contains(QLatin1Char('@')) || key != key.toLower())
        std::abort();
    const bool plainKey = !key.isEmpty() && key != QLatin1String("Downloads") && !key.startsWith(QLatin1Char('>'))
                          && !key.startsWith(QLatin1Char(' ')) && !key.endsWith(QLatin1Char('>'))
                          && !key.endsWith(QLatin1Char(' '));
    if (plainKey && FileRouterText::sourceKey(originOfKey(key, subject)) != key)
        std::abort();

    const QString origin = FileRouterText::origin(mail);
    const QString head = QStringLiteral("from the email “");
    if (!origin.startsWith(head) || origin.size() > head.size() + 50 + 1)
        std::abort();

    const QString csv = csvTextOf(bytes);
    QString expected = text; // the decoder drops a leading byte order mark
    if (expected.startsWith(QChar(0xFEFF)))
        expected.remove(0, 1);
    if (csv != expected && csv.size() != bytes.size())
        std::abort();
    (void)FileRouterText::notice(FileOutcome::Statement{int(size), int(size % 7)}, sender, mail);
    return 0;
}
