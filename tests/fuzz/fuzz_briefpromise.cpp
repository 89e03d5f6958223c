// fuzz-sources: promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp app/desktopclock.cpp app/jsoncodec.cpp memory/textfold.cpp app/clocktext.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=2048
//
// libFuzzer target over the texts the brief and the life settings take from outside: a promise's
// line, person, app identifier and link (from the screen memory and mail), and "home.json" as
// read back from disk. The first byte picks the reader and the locale; the rest, split at NUL
// bytes, gives the fields. Properties checked besides not crashing: a promise without an area is
// never a trip; the task text is empty only for an empty line and never longer than the line;
// the source line starts "You said this" and holds no line break the fields didn't bring;
// whatever "home.json" decodes to encodes and decodes back to the same text.

#include "app/jsoncodec.h"
#include "promises/briefpromise.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (pick & 1) {
        // "home.json"
        const auto decoded = mivel::json::decode<QString>(rest);
        if (decoded) {
            const auto again = mivel::json::encode(*decoded);
            if (!again)
                std::abort();
            const auto back = mivel::json::decode<QString>(*again);
            if (!back || *back != *decoded)
                std::abort();
        }
        return 0;
    }
    const QList<QByteArray> fields = rest.split('\0');
    const auto field = [&](int i) { return i < fields.size() ? QString::fromUtf8(fields[i]) : QString(); };
    mivel::brief::Promise promise;
    promise.text = field(0);
    promise.to = field(1);
    promise.bundleID = field(2);
    if (fields.size() > 3)
        promise.url = field(3);
    if (fields.size() > 4)
        promise.reply = field(4);
    promise.app = field(5);
    if (promise.resolvedArea() == mivel::brief::PromiseArea::Trip)
        std::abort();

    const QString task = mivel::brief::taskText(promise.text, promise.to);
    const QString line = promise.text.trimmed();
    // Only "you" and "your" may grow into the person's name (or "them", "their").
    const bool addressed = line.contains(QStringLiteral("you"));
    if (task.isEmpty() != line.isEmpty() || (!addressed && task.size() > line.size()))
        std::abort();
    (void)mivel::brief::replyLine(promise);

    static const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::Italian, QLocale::Italy),
                                      QLocale(QLocale::Arabic, QLocale::Egypt)};
    static const QTimeZone zone("Europe/Rome");
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1773220000, zone);
    promise.at = now.addSecs(-qint64(pick) * 4000);
    if (pick & 2)
        promise.due = now.addSecs(qint64(pick) * 9000);
    const QString source = mivel::brief::sourceLine(promise, now, locales[(pick >> 2) % 3], zone);
    if (!source.startsWith(QStringLiteral("You said this")))
        std::abort();
    if (source.contains(u'\n') && !promise.to.contains(u'\n') && !promise.app.contains(u'\n'))
        std::abort();
    return 0;
}
