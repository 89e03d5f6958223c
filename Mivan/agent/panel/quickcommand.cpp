#include "agent/panel/quickcommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace mivel {

namespace {

constexpr qsizetype kMostShown = 8;

// Trims spaces, tabs and other blanks at both ends, but never a line break.
QString trimmedBlanks(QStringView text)
{
    auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x2028) && c != QChar(0x2029); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

// "Today, health, work, life, trips, computer and home": the pages in the dashboard's order, as
// its sections are called here.
QString pagesText(const QStringList &ids)
{
    static const QStringList kOrder{QStringLiteral("today"), QStringLiteral("health"), QStringLiteral("work"),
                                    QStringLiteral("life"),  QStringLiteral("trips"),  QStringLiteral("mac"),
                                    QStringLiteral("home")};
    QStringList sorted;
    for (const QString &id : ids)
        sorted << id.toLower();
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const auto rank = [](const QString &id) {
            const qsizetype at = kOrder.indexOf(id);
            return at < 0 ? kOrder.size() : at;
        };
        return rank(a) < rank(b);
    });
    QStringList words;
    for (const QString &id : std::as_const(sorted))
        words << (id == QLatin1String("mac") ? QStringLiteral("computer") : id);
    words.removeDuplicates();
    if (words.isEmpty())
        return QStringLiteral("Mivel");
    QString text = words.size() == 1 ? words.first()
                                     : words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                                           + words.last();
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

std::optional<QList<QuickCommand>> matchingQuickCommands(const QString &text, const QuickCommandActions &actions)
{
    if (!text.startsWith(u'/'))
        return std::nullopt;
    const QString query = trimmedBlanks(QStringView(text).mid(1)).toLower();

    QList<QuickCommand> all;
    auto offer = [&all](const QString &title, const QString &subtitle, const QString &symbol, const char *tint,
                        const std::function<void()> &run) {
        if (run)
            all << QuickCommand{title, subtitle, symbol, run, QString::fromLatin1(tint), {}, {}};
    };
    offer(QStringLiteral("Dark mode on/off"), QStringLiteral("Setting"), QStringLiteral("circle.lefthalf.filled"),
          "#64748B", actions.toggleDarkMode);
    offer(QStringLiteral("Lock screen"), QStringLiteral("Setting"), QStringLiteral("lock.fill"), "#64748B",
          actions.lockScreen);
    offer(QStringLiteral("Empty clipboard"), QStringLiteral("Setting"), QStringLiteral("doc.on.clipboard"), "#64748B",
          actions.emptyClipboard);
    if (actions.memoryPaused && actions.toggleMemoryPause)
        offer(QStringLiteral("Pause memory"),
              actions.memoryPaused() ? QStringLiteral("Paused now \u2014 choose to resume") : QStringLiteral("Memory"),
              QStringLiteral("pause.circle.fill"), "#8B5CF6", actions.toggleMemoryPause);
    offer(QStringLiteral("Settings"), QStringLiteral("Mivel"), QStringLiteral("gearshape.fill"), "#64748B",
          actions.openSettings);
    offer(QStringLiteral("Dashboard"), pagesText(actions.dashboardPages ? actions.dashboardPages() : QStringList()),
          QStringLiteral("square.grid.2x2.fill"), "#F59E0B", actions.openDashboard);
    offer(QStringLiteral("Health"), QStringLiteral("Blood tests, sleep, recovery"), QStringLiteral("heart.text.square.fill"),
          "#EF4444", actions.openHealth);
    offer(QStringLiteral("Today"), QStringLiteral("Your day at a glance"), QStringLiteral("sun.max.fill"), "#F59E0B",
          actions.openToday);
    // With no words typed the list is the fixed commands alone, New chat left for its name.
    if (query.isEmpty())
        return all.mid(0, kMostShown);
    offer(QStringLiteral("New chat"), QStringLiteral("Mivel"), QStringLiteral("square.and.pencil"), "#64748B",
          actions.newChat);
    if (actions.modes)
        for (const QuickMode &mode : actions.modes())
            offer(mode.name + QStringLiteral(" mode"), mode.steps.join(QStringLiteral(" \u00B7 ")), mode.symbol, "#8B5CF6",
                  mode.run);
    if (actions.routines)
        for (const QuickRoutine &routine : actions.routines())
            if (routine.run)
                offer(QStringLiteral("Run ") + routine.name, QStringLiteral("Automation"), QStringLiteral("bolt.fill"),
                      "#F59E0B", [run = routine.run, name = routine.name, show = actions.showRun] {
                          run(show ? show(name) : QuickRunReport());
                      });
    if (actions.workspaceNames && actions.openWorkspace)
        for (const QString &name : actions.workspaceNames())
            offer(QStringLiteral("Open workspace ") + name, QStringLiteral("Workspace"),
                  QStringLiteral("rectangle.3.group.fill"), "#0EA5E9", [open = actions.openWorkspace, name] { open(name); });
    if (actions.files)
        all += actions.files(query);

    // Those whose title holds the words come first, so Return runs what was named ("/setting"
    // opens Settings, never the command whose subtitle says "Setting").
    QList<QuickCommand> byTitle;
    QList<QuickCommand> bySubtitle;
    for (const QuickCommand &command : std::as_const(all)) {
        if (command.title.toLower().contains(query))
            byTitle << command;
        else if (command.subtitle.toLower().contains(query))
            bySubtitle << command;
    }
    return (byTitle + bySubtitle).mid(0, kMostShown);
}

QString quickCommandsHeader(const QList<QuickCommand> &commands)
{
    return commands.isEmpty() ? QStringLiteral("No quick command matches \u2014 press \u21A9 to ask Mivel instead")
                              : QStringLiteral("Quick commands");
}

QStringList quickWorkspaceNames(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList names;
    for (const QJsonValue &entry : document.array()) {
        const QString name = entry.toObject().value(QLatin1String("name")).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace mivel
