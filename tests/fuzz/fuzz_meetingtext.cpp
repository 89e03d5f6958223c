// fuzz-sources: proactive/meetingtext.cpp app/desktopclock.cpp app/skeletondate.cpp app/clocktext.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n gio-2.0
// fuzz-options: -max_len=4096
//
// libFuzzer target: calendar titles, attendees' names and places as meeting preparation reads
// them (outside text: anyone can send an invitation). Nothing may crash; a fenced text is one
// line without double quotes, control or format characters, never starts or ends with a space
// and is cut at its length with "…"; a notice's title keeps the title between its two quotes.
#include "proactive/meetingtext.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void checkFenced(const QString &fenced, qsizetype most)
{
    const QList<uint> chars = fenced.toUcs4();
    if (qsizetype(chars.size()) > most + 1)
        std::abort();
    if (!fenced.isEmpty() && (fenced.front() == u' ' || fenced.back() == u' '))
        std::abort();
    for (const uint c : chars) {
        const auto category = QChar::category(char32_t(c));
        if ((QChar::isSpace(char32_t(c)) && c != u' ') || category == QChar::Other_Control
            || category == QChar::Other_Format || c == u'"' || c == 0x201C || c == 0x201D)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype most = 1 + data[0] % 150;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    checkFenced(mivel::fencedText(text, most), most);

    // The text as an invitation: the title, the attendees (split at line feeds) and the place.
    mivel::CalendarEvent event;
    const qsizetype cut = text.indexOf(u'\n');
    event.title = cut < 0 ? text : text.left(cut);
    event.attendees = cut < 0 ? QStringList() : text.mid(cut + 1).split(u'\n');
    event.location = text.right(10);
    event.uid = text.left(8);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1781510400);
    event.start = now.addSecs(120);
    event.end = now.addSecs(1800);
    const auto notices = mivel::meetingNotices({event}, now, 300, {},
                                               [](const QDateTime &) { return QStringLiteral("10:00"); });
    for (const mivel::MeetingNotice &notice : notices) {
        if (!notice.title.startsWith(u'\u201C') || !notice.title.endsWith(QStringLiteral("\u201D at 10:00")))
            std::abort();
        // The title's own quotes are gone: only the closing one is left.
        if (notice.title.count(u'\u201D') != 1)
            std::abort();
        if (!notice.body.endsWith(QStringLiteral("Click for a brief from your memory.")))
            std::abort();
        if (notice.key != mivel::meetingKey(event))
            std::abort();
        // The request holds the title between one pair of quotes, on one line.
        if (!notice.request.startsWith(QStringLiteral("Brief me for my meeting \u201C"))
            || notice.request.count(u'\u201C') != 1 || notice.request.count(u'\u201D') != 1
            || notice.request.contains(u'\n') || !notice.request.endsWith(QStringLiteral(" Short.")))
            std::abort();
    }
    return 0;
}
