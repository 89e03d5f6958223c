#include "voice/meetingfile.h"

#include "app/graphemes.h"

namespace mivel {
namespace {

// The title as a file name takes it: "/" made "-", control characters made spaces.
QString nameSafe(const QString &given)
{
    // A lone surrogate has no UTF-8 form: it goes through UTF-8 once, as the file system sees it.
    const QString title = QString::fromUtf8(given.toUtf8());
    QString safe;
    safe.reserve(title.size());
    for (const QChar c : title) {
        if (c == u'/')
            safe += u'-';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            safe += u' ';
        else
            safe += c;
    }
    return safe.trimmed();
}

// The longest start of `text` that takes at most `bytes` of UTF-8 and ends at a character's end.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    GraphemeFinder finder(text);
    qsizetype fits = 0;
    qsizetype used = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        used += QStringView(text).mid(fits, at - fits).toUtf8().size();
        if (used > bytes)
            break;
        fits = at;
    }
    return text.left(fits);
}

} // namespace

QString meetingFileName(const QDateTime &started, const QString &title, int number)
{
    const QString stamp = started.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    const QString suffix = (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".txt");
    const qsizetype room = kMeetingNameBytes - (stamp + u' ' + suffix).toUtf8().size();
    QString safe = cutToBytes(nameSafe(title), room).trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("Meeting");
    return stamp + u' ' + safe + suffix;
}

} // namespace mivel
