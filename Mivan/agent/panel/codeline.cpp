#include "agent/panel/codeline.h"

#include <QRegularExpression>

namespace mivel {

std::optional<CodeLine> CodeLine::parse(QStringView line)
{
    QStringView text = line.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(u'#') || text.startsWith(u"//")) {
        qsizetype i = 0;
        while (i < text.size() && (text[i] == u'#' || text[i] == u'/'))
            ++i;
        return caption(text.mid(i).trimmed().toString());
    }
    if (text.startsWith(u"$ "))
        text = text.mid(2);
    if (text.startsWith(u"% "))
        text = text.mid(2);
    static const QRegularExpression trailingComment(QStringLiteral("\\s{2,}#\\s*"));
    const QRegularExpressionMatch m = trailingComment.match(text);
    if (!m.hasMatch())
        return command(text.toString());
    const QString comment = text.mid(m.capturedEnd(0)).trimmed().toString();
    return command(text.left(m.capturedStart(0)).trimmed().toString(),
                   comment.isEmpty() ? std::nullopt : std::optional<QString>(comment));
}

QList<CodeLine> CodeLine::parseAll(QStringView code)
{
    QList<CodeLine> out;
    for (QStringView line : code.split(u'\n', Qt::SkipEmptyParts))
        if (std::optional<CodeLine> parsed = parse(line))
            out << *parsed;
    return out;
}

} // namespace mivel
