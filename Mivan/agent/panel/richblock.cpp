#include "agent/panel/richblock.h"

namespace mivel {

QList<QStringView> RichBlock::lines(QStringView text)
{
    QList<QStringView> out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        QStringView line = end < 0 ? text.mid(start) : text.mid(start, end - start);
        if (end >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        out << line;
        if (end < 0)
            break;
        start = end + 1;
    }
    return out;
}

bool RichBlock::isFence(QStringView line)
{
    return line.trimmed().startsWith(u"```");
}

QString RichBlock::fenceLanguage(QStringView line)
{
    return line.trimmed().mid(3).trimmed().toString().toLower();
}

QString RichBlock::proseText(const QStringList &lines)
{
    return lines.join(u'\n').trimmed();
}

QList<RichBlock> RichBlock::parse(QStringView text)
{
    QList<RichBlock> blocks;
    QStringList prose;
    QStringList code;
    bool open = false;
    QString lang;

    auto flushProse = [&] {
        QString joined = proseText(prose);
        if (!joined.isEmpty())
            blocks << RichBlock::prose(std::move(joined));
        prose.clear();
    };

    for (QStringView line : lines(text)) {
        if (isFence(line)) {
            if (open) {
                blocks << RichBlock::code(lang, code.join(u'\n'));
                code.clear();
                open = false;
            } else {
                flushProse();
                lang = fenceLanguage(line);
                open = true;
            }
            continue;
        }
        (open ? code : prose) << line.toString();
    }
    if (open && !code.isEmpty())
        blocks << RichBlock::code(lang, code.join(u'\n'));
    flushProse();
    return blocks;
}

} // namespace mivel
