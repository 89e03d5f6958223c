// fuzz-sources: memory/memoryfilters.cpp memory/screendedup.cpp memory/textfold.cpp memory/downloadorigin.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=24000 -timeout=3
//
// libFuzzer target for the privacy filters every text from the screen, the clipboard and window
// titles passes through before it is stored: secret redaction, the "mostly a secret" test, title
// cleaning, the screen-text de-duplication and the masking of a download's address. Nothing may
// crash, and none may take long on a text of clipboard size (a pattern that backtracks without
// end would stall the recorder); a redacted text never grows a secret the filters would still
// mask, a non-blank title never cleans to nothing, the de-duplication gives no empty list, an
// address as browsers write it (printable ASCII) masked again masks nothing more, and the address
// a card opens carries no query, fragment or user information.
#include "memory/downloadorigin.h"
#include "memory/memoryfilters.h"
#include "memory/screendedup.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QElapsedTimer clock;
    clock.start();

    const QString redacted = redactSecrets(text);
    if (redactSecrets(redacted) != redacted)
        std::abort(); // a second pass still found something to mask
    (void)isMostlySecret(text);

    const QString title = cleanTitle(text.left(1000));
    if (!text.left(1000).trimmed().isEmpty() && title.isEmpty())
        std::abort();

    static ScreenDedup dedup;
    static QDateTime now(QDate(2026, 3, 29), QTime(9, 0), QTimeZone::utc());
    now = now.addSecs(7);
    const std::optional<QStringList> kept = dedup.filter(redacted, QStringLiteral("editor|notes"), QStringLiteral("editor"), now);
    if (kept && kept->isEmpty())
        std::abort();

    const QString address = text.left(8192);
    const QString told = redactedAddress(address);
    const QString mask = QStringLiteral("\u2022\u2022\u2022");
    const bool printable = std::all_of(address.cbegin(), address.cend(), [](QChar c) { return c >= u' ' && c < u'\x7f'; });
    if (printable && redactedAddress(told).count(mask) > told.count(mask))
        std::abort(); // a second pass masked what the first let through
    const QUrl opened(bareAddress(address), QUrl::StrictMode);
    if (QUrl(address, QUrl::StrictMode).isValid() && !QUrl(address).scheme().isEmpty()
        && (opened.hasQuery() || opened.hasFragment() || !opened.userInfo().isEmpty()))
        std::abort();

    if (clock.elapsed() > 1500)
        std::abort(); // far slower than a recorder tick allows
    return 0;
}
