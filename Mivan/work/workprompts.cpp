#include "work/workprompts.h"

#include "healthcoach/readiness.h"
#include "monitor/monitortexts.h"

#include <QStringList>

#include <algorithm>

namespace mivel::work {
namespace {

// Outside text on one line: line breaks and other control characters become spaces, so a title
// can't start a line of its own in the request.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool breaks = c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                            c.unicode() == 0x85;
        out.append(breaks ? QChar(u' ') : c);
    }
    return out.simplified();
}

QString quoted(const QString &text)
{
    return u'"' + oneLine(text) + u'"';
}

QString clock(const QDateTime &at, const TimeText &time)
{
    return time ? time(at) : localeTimeText(at);
}

template <typename T>
QList<T> firstOf(const QList<T> &list, qsizetype n)
{
    return list.mid(0, std::min(n, list.size()));
}

} // namespace

QString projectLine(const Project &project)
{
    QString line = QStringLiteral("- ") + oneLine(project.name) + QStringLiteral(": ");
    line += project.hours >= 0.1 ? health::hoursText(project.hours) + QStringLiteral(" of my time") : QStringLiteral("no time logged");
    if (project.tokens >= 1)
        line += QStringLiteral(", agents used ") + compactCount(project.tokens) + QStringLiteral(" tokens");
    if (project.lastCommit)
        line += QStringLiteral(", last commit: ") + quoted(*project.lastCommit);
    return line;
}

QString planPrompt(const QList<Item> &queue, const QList<Slot> &planned, const TimeText &time)
{
    QStringList items;
    for (const Item &item : firstOf(queue, 10))
        items << QStringLiteral("- ") + oneLine(item.title) + QStringLiteral(" (") + oneLine(item.why) + QStringLiteral(", about ") +
                     QString::number(item.minutes) + QStringLiteral(" min)");
    QStringList free;
    for (const Slot &slot : planned)
        free << QStringLiteral("- ") + clock(slot.start, time) + QChar(0x2013) + clock(slot.end, time) + QStringLiteral(": ") +
                       oneLine(slot.title);
    return QStringLiteral("Help me run the rest of my day. What's waiting on me, most pressing first:\n") + items.join(u'\n') +
           QStringLiteral("\nMy free time and Mivel's first idea for it:\n") + free.join(u'\n') +
           QStringLiteral("\nSuggest the order, what to drop or hand off, and draft the quickest replies. Ask before changing anything.");
}

QString statusPrompt(const QList<Project> &projects, const QList<brief::Promise> &promises, const QList<Item> &queue)
{
    QStringList lines;
    for (const Project &project : firstOf(projects, 6))
        lines << projectLine(project);
    QStringList promised;
    for (const brief::Promise &promise : firstOf(promises, 6)) {
        QString line = QStringLiteral("- ") + oneLine(promise.clear ? *promise.clear : brief::taskText(promise.text, promise.to));
        if (!promise.to.isEmpty())
            line += QStringLiteral(" (to ") + oneLine(promise.to) + u')';
        promised << line;
    }
    if (promised.isEmpty())
        promised << QStringLiteral("- nothing");
    QStringList waiting;
    for (const Item &item : firstOf(queue, 5))
        waiting << oneLine(item.title);
    return QStringLiteral("Write my weekly status update, short and in my own voice: a line or two per project on what moved, then "
                          "what's next and anything blocked. Use my mail, memory and these notes; don't invent progress that isn't "
                          "there.\nProjects this week:\n") +
           lines.join(u'\n') + QStringLiteral("\nStill open that I promised:\n") + promised.join(u'\n') +
           QStringLiteral("\nWaiting on me: ") + waiting.join(QStringLiteral("; "));
}

QString blockingPrompt(const QList<Item> &queue, const QList<Project> &projects)
{
    QStringList waiting;
    for (const Item &item : firstOf(queue, 8))
        waiting << oneLine(item.title) + QStringLiteral(" (") + oneLine(item.why) + u')';
    QStringList named;
    for (const Project &project : firstOf(projects, 6))
        named << oneLine(project.name) + (project.lastCommit ? QStringLiteral(", last commit ") + quoted(*project.lastCommit) : QString());
    return QStringLiteral("What's blocking me at work right now? Look at what's waiting on me and my projects, then tell me the one or "
                          "two things that unblock the most, and who I'm waiting on.\nWaiting on me: ") +
           waiting.join(QStringLiteral("; ")) + QStringLiteral("\nProjects: ") + named.join(QStringLiteral("; "));
}

QString preparePrompt(const brief::Event &event, const TimeText &time)
{
    QString text = QStringLiteral("Prepare me for ") + quoted(event.title) + QStringLiteral(" at ") + clock(event.start, time);
    const QString place = oneLine(event.place);
    if (!place.isEmpty())
        text += QStringLiteral(" (") + place + u')';
    return text + QStringLiteral(". From my mail, calendar and memory: who's in it, our last threads, anything I promised them or they're "
                                 "waiting on, and three things worth raising. Keep it to one screen.");
}

QString projectPrompt(const Project &project)
{
    QString text = QStringLiteral("Where does ") + oneLine(project.name) +
                   QStringLiteral(" stand? Look at my recent mail, notes and memory about it");
    if (project.path && !project.path->isEmpty())
        text += QStringLiteral(", and the folder ") + oneLine(*project.path);
    return text + QStringLiteral(". Tell me what moved this week, what's open, and the next step.");
}

} // namespace mivel::work
