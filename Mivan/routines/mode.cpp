#include "routines/mode.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace mivel {

namespace {

QJsonObject argumentsOf(const QString &argsJSON)
{
    const QJsonDocument document = QJsonDocument::fromJson(argsJSON.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

// A value as the step shows it: a text as it is, a number in plain decimal, a flag as on/off.
QString shown(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return {};
}

// "home_set" → "Home set".
QString toolWords(const QString &tool)
{
    QString words = tool;
    words.replace(u'_', u' ');
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

bool isPunctuationOrBlank(QChar c)
{
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

} // namespace

QString outcomeSummary(const ModeOutcome &outcome)
{
    const auto done = outcome.done.size();
    if (!outcome.failed.isEmpty())
        return QString::number(done) + QStringLiteral(" done \u00B7 couldn't: ") + outcome.failed.join(QStringLiteral("; "));
    return QString::number(done) + (done == 1 ? QStringLiteral(" step") : QStringLiteral(" steps")) + QStringLiteral(" done");
}

QString stepText(const QString &tool, const QString &argsJSON)
{
    const QJsonObject args = argumentsOf(argsJSON);
    const QString value = shown(args.value(QLatin1String("value")));
    if (tool == QLatin1String("system_settings")) {
        const QString setting = args.value(QLatin1String("setting")).toString();
        const QString lowered = value.toLower();
        if (setting == QLatin1String("dark_mode"))
            return QStringLiteral("Dark mode ") + (value.isEmpty() ? QStringLiteral("on/off") : value);
        if (setting == QLatin1String("volume"))
            return QStringLiteral("Volume ") + value + QStringLiteral("%");
        if (setting == QLatin1String("mute"))
            return lowered == QLatin1String("off") || lowered == QLatin1String("false") ? QStringLiteral("Unmute the sound")
                                                                                          : QStringLiteral("Mute the sound");
        if (setting == QLatin1String("wifi"))
            return QStringLiteral("Wi-Fi ") + (value.isEmpty() ? QStringLiteral("on/off") : value);
        if (setting == QLatin1String("show_desktop"))
            return QStringLiteral("Show the desktop");
    }
    if (tool == QLatin1String("music")) {
        const QString action = args.value(QLatin1String("action")).toString();
        if (action == QLatin1String("pause"))
            return QStringLiteral("Pause music");
        if (action == QLatin1String("play"))
            return QStringLiteral("Play music");
        if (action == QLatin1String("next"))
            return QStringLiteral("Next track");
        if (action == QLatin1String("previous"))
            return QStringLiteral("Previous track");
        if (action == QLatin1String("play_search"))
            return QStringLiteral("Play ") + quoted(args.value(QLatin1String("query")).toString());
    }
    if (tool == QLatin1String("open_workspace"))
        return QStringLiteral("Open the workspace ") + quoted(args.value(QLatin1String("name")).toString());
    if (tool == QLatin1String("focus")) {
        const QString action = args.value(QLatin1String("action")).toString();
        if (action == QLatin1String("stop"))
            return QStringLiteral("End the focus session");
        if (args.value(QLatin1String("minutes")).isDouble())
            return QStringLiteral("Focus for ") + shown(args.value(QLatin1String("minutes"))) + QStringLiteral(" minutes");
        return QStringLiteral("Start a focus session");
    }
    return toolWords(tool);
}

std::optional<Mode> namedMode(const QList<Mode> &modes, const QString &text)
{
    QString t = text.toLower();
    qsizetype start = 0;
    qsizetype end = t.size();
    while (start < end && isPunctuationOrBlank(t.at(start)) && t.at(start) != u'/')
        ++start;
    while (end > start && isPunctuationOrBlank(t.at(end - 1)))
        --end;
    t = t.mid(start, end - start);
    const bool slash = t.startsWith(u'/');
    if (slash)
        t.remove(0, 1);
    for (const char *lead : {"switch to ", "switch on ", "turn on ", "start ", "activate ", "go to ", "enter "})
        if (t.startsWith(QLatin1String(lead))) {
            t.remove(0, qsizetype(qstrlen(lead)));
            break;
        }
    if (t.startsWith(QLatin1String("the ")))
        t.remove(0, 4);
    for (const char *tail : {" on", " now", " please"})
        if (t.endsWith(QLatin1String(tail))) {
            t.chop(qsizetype(qstrlen(tail)));
            break;
        }
    const bool saidMode = t.endsWith(QLatin1String(" mode"));
    if (saidMode)
        t.chop(5);
    if (t.isEmpty())
        return std::nullopt;
    for (const Mode &mode : modes) {
        const QString name = mode.name.toLower();
        if (name != t)
            continue;
        const bool oneWord = !name.trimmed().contains(u' ');
        if (oneWord && !slash && !saidMode)
            continue;
        return mode;
    }
    return std::nullopt;
}

} // namespace mivel
