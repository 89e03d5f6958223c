#include "agent/tools/mailsender.h"

namespace mivel {
namespace {

bool isTrimmed(QChar c)
{
    switch (c.unicode()) {
    case u'<':
    case u'>':
    case u' ':
    case u'"':
    case u'\t':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

} // namespace

QString senderAddress(const QString &sender)
{
    const qsizetype open = sender.lastIndexOf(QLatin1Char('<'));
    const QStringView last = open < 0 ? QStringView(sender) : QStringView(sender).mid(open + 1);
    qsizetype begin = 0;
    qsizetype end = last.size();
    while (begin < end && isTrimmed(last.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(last.at(end - 1)))
        --end;
    // QString::toLower applies each character's full default mapping ("İ" becomes "i̇") without
    // looking at its neighbours or the locale.
    return last.mid(begin, end - begin).toString().toLower();
}

} // namespace mivel
