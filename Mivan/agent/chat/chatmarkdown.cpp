#include "agent/chat/chatmarkdown.h"
#include "app/clocktext.h"
#include "app/graphemes.h"
#include "app/relativedate.h"

#include "app/privatestore.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace mivel {

namespace {

struct Fence {
    QChar mark;
    qsizetype length = 0;
};

// A fence line: up to three spaces, then three or more backticks or tildes; the length and
// the character, with what follows (an opening backtick fence's info may hold no backtick).
std::optional<Fence> fenceOf(const QString &line, QString *rest = nullptr)
{
    qsizetype i = 0;
    while (i < line.size() && i < 4 && line.at(i) == QLatin1Char(' '))
        ++i;
    if (i > 3 || i >= line.size())
        return std::nullopt;
    const QChar mark = line.at(i);
    if (mark != QLatin1Char('`') && mark != QLatin1Char('~'))
        return std::nullopt;
    qsizetype n = 0;
    while (i + n < line.size() && line.at(i + n) == mark)
        ++n;
    if (n < 3)
        return std::nullopt;
    if (rest)
        *rest = line.mid(i + n);
    return Fence{mark, n};
}

QStringList splitLines(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

// Every line of `text` inside a block quote opened by `first`.
QString quoted(const QString &first, const QString &text)
{
    const QStringList lines = splitLines(closeOpenFence(text, !first.isEmpty()));
    QString out = QStringLiteral("> ") + first + lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out += lines.at(i).isEmpty() ? QStringLiteral("\n>") : QStringLiteral("\n> ") + lines.at(i);
    return out;
}

QString oneLine(const QString &title)
{
    QString line = title;
    for (QChar &c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85) || c == QLatin1Char('\v') || c == QLatin1Char('\f'))
            c = QLatin1Char(' ');
    return line.simplified().isEmpty() ? QStringLiteral("Chat") : line;
}

} // namespace

QString closeOpenFence(const QString &text, bool firstLineIsInline)
{
    const QStringList lines = splitLines(text);
    std::optional<Fence> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i == 0 && firstLineIsInline)
            continue;
        QString rest;
        const std::optional<Fence> fence = fenceOf(line, &rest);
        if (!fence)
            continue;
        if (!open) {
            // A backtick fence's info text may not hold a backtick (then it is inline code).
            if (fence->mark == QLatin1Char('`') && rest.contains(QLatin1Char('`')))
                continue;
            open = fence;
        } else if (fence->mark == open->mark && fence->length >= open->length && rest.trimmed().isEmpty()) {
            open.reset();
        }
    }
    if (!open)
        return text;
    QString closed = text;
    if (!closed.endsWith(QLatin1Char('\n')))
        closed += QLatin1Char('\n');
    closed += QString(open->length, open->mark);
    return closed;
}

QString chatMarkdown(const SavedChat &chat, const QString &title, const QLocale &locale)
{
    const QDateTime created = chat.created.toLocalTime();
    const QString date = locale.toString(created.date(), QLocale::LongFormat) + QLatin1Char(' ')
                         + clockText(created.time(), locale);
    QString out = QStringLiteral("# ") + oneLine(title) + QStringLiteral("\n\n_") + date + QStringLiteral("_\n");
    for (const SavedChat::SavedTurn &turn : chat.turns) {
        out += QStringLiteral("\n---\n\n**You:**");
        // A message that starts with a code block keeps it a block.
        if (fenceOf(splitLines(turn.prompt).value(0)))
            out += QStringLiteral("\n\n") + closeOpenFence(turn.prompt);
        else
            out += QLatin1Char(' ') + closeOpenFence(turn.prompt, true);
        out += QStringLiteral("\n\n");
        for (const SavedChat::SavedItem &item : turn.items) {
            if (const auto *t = std::get_if<SavedChat::SavedItem::Text>(&item.value))
                out += closeOpenFence(t->text) + QStringLiteral("\n\n");
            else if (const auto *e = std::get_if<SavedChat::SavedItem::Error>(&item.value))
                out += quoted(QString::fromUtf8("\u26a0\ufe0f "), e->message) + QStringLiteral("\n\n");
            else if (const auto *n = std::get_if<SavedChat::SavedItem::Note>(&item.value))
                out += quoted(QString(), n->detail.isEmpty() ? n->title
                                                             : n->title + QString::fromUtf8(" \u2014 ") + n->detail)
                       + QStringLiteral("\n\n");
        }
    }
    return out;
}

QString chatMarkdownFileName(const QString &title)
{
    QString name = oneLine(title);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    GraphemeFinder finder(name);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == 60) {
            name.truncate(finder.position());
            break;
        }
    }
    // A name of dots alone would name a folder.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Chat");
    return name + QStringLiteral(".md");
}

std::expected<void, QString> writeChatMarkdown(const QString &path, const QString &text)
{
    const auto written = writeFileAtomically(path, text.toUtf8(), FileMode::AsCreated);
    if (!written)
        return std::unexpected(QStringLiteral("Couldn't export the chat to %1: %2")
                                   .arg(QFileInfo(path).fileName(), written.error()));
    return {};
}

} // namespace mivel
