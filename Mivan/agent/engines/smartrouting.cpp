#include "agent/engines/smartrouting.h"

#include "agent/engines/enginetext.h"

#include <QStringList>

namespace mivel {

namespace {

const QStringList &politePrefixes()
{
    static const QStringList list{
        QStringLiteral("hey mivan"), QStringLiteral("hi mivan"),  QStringLiteral("ok mivan"),
        QStringLiteral("mivan"),     QStringLiteral("hey"),       QStringLiteral("please"),
        QStringLiteral("can you"),   QStringLiteral("could you"), QStringLiteral("would you"),
        QStringLiteral("quickly"),   QStringLiteral("pls"),       QStringLiteral("just"),
    };
    return list;
}

const QStringList &simpleStarters()
{
    static const QStringList list{
        QStringLiteral("where did i"),     QStringLiteral("where is"),         QStringLiteral("where's"),
        QStringLiteral("where are"),       QStringLiteral("where was"),        QStringLiteral("when did i"),
        QStringLiteral("when is"),         QStringLiteral("when's"),           QStringLiteral("what did i"),
        QStringLiteral("what was i"),      QStringLiteral("what time"),        QStringLiteral("what's the time"),
        QStringLiteral("what's on my calendar"), QStringLiteral("what's next"), QStringLiteral("what is next"),
        QStringLiteral("what's my"),       QStringLiteral("how much space"),   QStringLiteral("how much storage"),
        QStringLiteral("how much battery"), QStringLiteral("how long did i"),  QStringLiteral("did i"),
        QStringLiteral("open "),           QStringLiteral("show me"),          QStringLiteral("show my"),
        QStringLiteral("find "),           QStringLiteral("search "),          QStringLiteral("look up"),
    };
    return list;
}

const QStringList &taskWords()
{
    static const QStringList list{
        QStringLiteral("write"),     QStringLiteral("draft"),    QStringLiteral("summarize"), QStringLiteral("summarise"),
        QStringLiteral("explain"),   QStringLiteral("why"),      QStringLiteral("plan"),      QStringLiteral("automate"),
        QStringLiteral("every "),    QStringLiteral("create"),   QStringLiteral("organize"),  QStringLiteral("organise"),
        QStringLiteral("rename"),    QStringLiteral("compare"),  QStringLiteral("analyze"),   QStringLiteral("analyse"),
        QStringLiteral("translate"), QStringLiteral("debug"),    QStringLiteral("fix "),      QStringLiteral("reply"),
        QStringLiteral("send"),      QStringLiteral("delete"),   QStringLiteral("move "),     QStringLiteral(" and then"),
        QStringLiteral(" then "),    QStringLiteral("after that"), QStringLiteral("each "),   QStringLiteral("all my"),
    };
    return list;
}

} // namespace

bool isSimplePrompt(const QString &prompt)
{
    QString s = prompt.toLower().trimmed();
    if (graphemeCount(s) > 90)
        return false;
    // CR counts as a line break too, so "a\r\nb" is two lines as well.
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
        return false;

    for (bool removed = true; removed;) {
        removed = false;
        for (const QString &prefix : politePrefixes()) {
            if (s.startsWith(prefix + QLatin1Char(' ')) || s.startsWith(prefix + QLatin1Char(','))) {
                s = trimmedOf(s.mid(prefix.size()), u" ,");
                removed = true;
            }
        }
    }

    bool starts = false;
    for (const QString &starter : simpleStarters())
        if (s.startsWith(starter)) {
            starts = true;
            break;
        }
    if (!starts)
        return false;
    for (const QString &word : taskWords())
        if (s.contains(word))
            return false;
    return true;
}

} // namespace mivel
