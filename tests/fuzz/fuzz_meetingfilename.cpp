// fuzz-sources: voice/meetingfile.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc
// fuzz-options: -max_len=4096
//
// libFuzzer target: the file name of a meeting's transcript, made from a title the agent or the
// user gave. Every name is one path component of at most 247 bytes of UTF-8 (the checked
// writer's temporary name beside it fits 255) that reads back
// the same, starts with the meeting's minute and ends with its number and ".txt"; no title is
// empty in it.
#include "voice/meetingfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int number = 1 + data[0] % 40;
    const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 41));
    const QString name = mivel::meetingFileName(at, title, number);
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() > mivel::kMeetingNameBytes || QString::fromUtf8(bytes) != name)
        abort();
    if (name.contains(u'/') || name.contains(QChar(0)) || name.contains(u'\n'))
        abort();
    const QString tail = number > 1 ? QStringLiteral(" (%1).txt").arg(number) : QStringLiteral(".txt");
    if (!name.startsWith(QStringLiteral("2026-03-05 09.41 ")) || !name.endsWith(tail))
        abort();
    const QString middle = name.mid(17, name.size() - 17 - tail.size());
    if (middle.trimmed().isEmpty() || middle != middle.trimmed())
        abort();
    return 0;
}
