#include "agent/panel/codecardtext.h"


#include <QRegularExpression>

namespace mivel {

const QSet<QString> &CodeCardText::shellLanguages()
{
    static const QSet<QString> languages{
        QString(),            QStringLiteral("sh"),        QStringLiteral("bash"),  QStringLiteral("zsh"),
        QStringLiteral("shell"), QStringLiteral("console"), QStringLiteral("terminal"), QStringLiteral("cli"),
        QStringLiteral("fortios"), QStringLiteral("fortigate"), QStringLiteral("cisco"), QStringLiteral("ios"),
        QStringLiteral("junos"), QStringLiteral("powershell"), QStringLiteral("ps"),  QStringLiteral("pwsh"),
        QStringLiteral("cmd"),   QStringLiteral("bat"),     QStringLiteral("fish"),
    };
    return languages;
}

std::optional<QList<CodeLine>> CodeCardText::commandLines(const QString &lang, QStringView code)
{
    if (!shellLanguages().contains(lang))
        return std::nullopt;
    qsizetype content = 0;
    for (QStringView line : code.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.trimmed().isEmpty())
            continue;
        // Indented code is not a list of commands.
        if (line.front() == u' ' || line.front() == u'\t')
            return std::nullopt;
        if (++content > kMostCommandLines)
            return std::nullopt;
    }
    const QList<CodeLine> lines = CodeLine::parseAll(code);
    if (std::none_of(lines.cbegin(), lines.cend(), [](const CodeLine &l) { return l.kind == CodeLine::Kind::Command; }))
        return std::nullopt;
    return lines;
}

QString CodeCardText::languageName(const QString &lang)
{
    static const QSet<QString> terminal{QString(), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"),
                                        QStringLiteral("shell"), QStringLiteral("console"), QStringLiteral("terminal"),
                                        QStringLiteral("fish")};
    if (terminal.contains(lang))
        return QStringLiteral("Terminal");
    if (lang == QLatin1String("fortios") || lang == QLatin1String("fortigate"))
        return QStringLiteral("FortiGate CLI");
    if (lang == QLatin1String("cisco") || lang == QLatin1String("ios"))
        return QStringLiteral("Cisco CLI");
    if (lang == QLatin1String("powershell") || lang == QLatin1String("ps") || lang == QLatin1String("pwsh"))
        return QStringLiteral("PowerShell");
    if (lang == QLatin1String("cmd") || lang == QLatin1String("bat"))
        return QStringLiteral("Command Prompt");
    if (lang == QLatin1String("cli"))
        return QStringLiteral("CLI");
    if (lang.size() > 4)
        return lang.left(1).toUpper() + lang.mid(1);
    return lang.toUpper();
}

QList<QPair<qsizetype, qsizetype>> CodeCardText::placeholders(QStringView command)
{
    static const QRegularExpression placeholder(QStringLiteral("<[^<>\\s]+>"));
    QList<QPair<qsizetype, qsizetype>> out;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(command);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out << qMakePair(m.capturedStart(0), m.capturedLength(0));
    }
    return out;
}

QString CodeCardText::highlightedHtml(const QString &command, const QColor &accent)
{
    QString out;
    qsizetype at = 0;
    for (const auto &[start, length] : placeholders(command)) {
        out += command.mid(at, start - at).toHtmlEscaped();
        out += QLatin1String("<span style=\"color:") + accent.name() + QLatin1String("\">")
            + command.mid(start, length).toHtmlEscaped() + QLatin1String("</span>");
        at = start + length;
    }
    out += command.mid(at).toHtmlEscaped();
    return out;
}

} // namespace mivel
