#include "memory/insights/insightformat.h"

#include "memory/textfold.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace mivel {

QString shortDuration(double seconds)
{
    // std::round rounds halves away from zero.
    const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
    // Beyond any real span of time; keeps the integer conversion defined.
    const qint64 total = qint64(std::min(rounded, 1e15));
    if (total < 60)
        return QStringLiteral("%1s").arg(total);
    if (total < 3600)
        return QStringLiteral("%1m").arg(total / 60);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    // Leftover seconds don't show: 3h 0m 30s reads "3h", never "3h 0m".
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString dateTimeText(const QDateTime &moment, const LocalClock &clock)
{
    return clock.locale.toString(moment.toTimeZone(clock.zone), QLocale::ShortFormat);
}

QString abbreviatedDateTimeText(const QDateTime &moment, const LocalClock &clock)
{
    // One formatter per thread, locale and zone: building one loads locale data.
    thread_local QString cachedKey;
    thread_local std::unique_ptr<icu::DateFormat> cached;
    const QString key = clock.locale.bcp47Name() + QLatin1Char('|') + QString::fromUtf8(clock.zone.id());
    if (!cached || cachedKey != key) {
        cached.reset();
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(clock.locale.bcp47Name().toStdString(), status);
        if (U_SUCCESS(status))
            cached.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                                 locale));
        if (cached) {
            const QByteArray zone = clock.zone.id();
            cached->adoptTimeZone(icu::TimeZone::createTimeZone(
                icu::UnicodeString::fromUTF8(icu::StringPiece(zone.constData(), int(zone.size())))));
            cachedKey = key;
        }
    }
    if (!cached)
        return clock.locale.toString(moment.toTimeZone(clock.zone), QLocale::ShortFormat);
    icu::UnicodeString text;
    cached->format(double(moment.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

bool containsIgnoringCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString unmarkedSnippet(QString snippet)
{
    return snippet.remove(QChar(0x00AB)).remove(QChar(0x00BB));
}

} // namespace mivel
