#include "apps/notes.h"

#include "app/undojournal.h"

#include "agent/tools/textcut.h"
#include "agent/tools/toolarguments.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr qint64 kReadLimit = 4 * 1024 * 1024;
constexpr qsizetype kPreview = 90;
constexpr qsizetype kReplyText = 3000;

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString decodeReferences(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]{2,6});"));
    QString out;
    qsizetype last = 0;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString replacement = match.captured(0);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t value = code;
                replacement = QString::fromUcs4(&value, 1);
            }
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            replacement = QStringLiteral(" ");
        }
        out += replacement;
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

std::optional<Note> readNote(const QFileInfo &info)
{
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression titleElement(QStringLiteral("<title>(.*?)</title>"),
                                                 QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString html = QString::fromUtf8(file.read(kReadLimit));
    Note note;
    // The title as it was given, kept in the page's title; the file's name for other pages.
    const QRegularExpressionMatch titled = titleElement.match(html);
    note.title = titled.hasMatch() ? NotesFolder::plainText(titled.captured(1)).simplified() : QString();
    if (note.title.isEmpty())
        note.title = info.completeBaseName();
    note.path = info.filePath();
    note.modified = info.lastModified().toUTC();
    QString text = NotesFolder::plainText(html);
    // Our notes open with their title as a heading; the text is what follows.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (text.left(firstBreak < 0 ? text.size() : firstBreak).trimmed() == note.title)
        text = firstBreak < 0 ? QString() : text.mid(firstBreak + 1);
    note.text = text.trimmed();
    return note;
}

} // namespace

NotesFolder::NotesFolder(QString folder)
    : m_folder(std::move(folder))
{
}

QString NotesFolder::fileTitle(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            name += QLatin1Char(' ');
        else
            name += c;
    }
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        name = name.mid(1).trimmed();
    name = firstCharacters(name, 100).trimmed();
    return name.isEmpty() ? QStringLiteral("Note") : name;
}

QByteArray NotesFolder::html(const QString &title, const QString &body)
{
    QString bodyHtml = escaped(body);
    bodyHtml.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    bodyHtml.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    const QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                                        "<body><h1>%1</h1>\n%2\n</body></html>\n")
                             .arg(escaped(title), bodyHtml);
    return page.toUtf8();
}

QString NotesFolder::plainText(const QString &html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaking(QStringLiteral("<(br|/p|/div|/h[1-6]|/li|/tr)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    QString text = html;
    text.remove(comment);
    text.remove(hidden);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(breaking, QStringLiteral("\n"));
    text.remove(tag);
    text = decodeReferences(text);
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines << line.trimmed();
    while (!lines.isEmpty() && lines.constFirst().isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n')).trimmed();
}

QList<Note> NotesFolder::search(const QString &matching) const
{
    QList<Note> found;
    const QDir dir(m_folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        if (info.isSymLink())
            continue;
        std::optional<Note> note = readNote(info);
        if (!note)
            continue;
        if (!matching.isEmpty() && !note->title.contains(matching, Qt::CaseInsensitive)
            && !note->text.contains(matching, Qt::CaseInsensitive))
            continue;
        found << *note;
        if (found.size() >= kMostFound)
            break;
    }
    return found;
}

std::expected<QString, QString> NotesFolder::create(const QString &title, const QString &body) const
{
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("Couldn't make the notes folder %1.").arg(m_folder));
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString base = fileTitle(title);
    const QByteArray content = html(title, body);
    for (int n = 1; n < 1000; ++n) {
        const QString path = QDir(m_folder).filePath(base + (n > 1 ? QStringLiteral(" %1").arg(n) : QString()) + QStringLiteral(".html"));
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(QStringLiteral("Couldn't write the note in %1.").arg(m_folder));
        }
        qsizetype written = 0;
        bool ok = true;
        while (ok && written < content.size()) {
            const ssize_t n2 = ::write(fd, content.constData() + written, size_t(content.size() - written));
            ok = n2 > 0;
            written += ok ? n2 : 0;
        }
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(encoded.constData());
            return std::unexpected(QStringLiteral("Couldn't write the note in %1.").arg(m_folder));
        }
        return path;
    }
    return std::unexpected(QStringLiteral("There are too many notes called “%1”.").arg(base));
}

NotesSearch::NotesSearch(NotesFolder notes)
    : MivanTool(ToolTraits{QStringLiteral("notes_search"),
                           QStringLiteral("The user's notes (kept by Mivel) whose title or text matches, with their text."), Risk::Safe,
                           true})
    , m_notes(std::move(notes))
{
}

QJsonObject NotesSearch::schema() const
{
    return objectSchema({{QStringLiteral("matching"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}},
                        {QStringLiteral("matching")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> NotesSearch::run(ToolArguments arguments, ToolContext &context) const
{
    const QString matching = stringArg(QStringLiteral("matching"), arguments).value_or(QString());
    QFuture<QList<Note>> searching = QtConcurrent::run([notes = m_notes, matching] { return notes.search(matching); });
    const QList<Note> found = co_await searching;
    QList<Card::ListCard::Row> rows;
    QJsonArray list;
    for (const Note &note : found) {
        Card::ListCard::Row row;
        row.title = note.title;
        QString preview = note.text;
        preview.replace(QLatin1Char('\t'), QString());
        preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
        row.subtitle = firstCharacters(preview, kPreview);
        row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("note.text"), QStringLiteral("#EAB308")};
        row.open = note.path;
        rows << row;
        list.append(QJsonObject{{QStringLiteral("title"), note.title},
                                {QStringLiteral("modified"), note.modified.toString(Qt::ISODate)},
                                {QStringLiteral("text"), firstCharacters(note.text, kReplyText)}});
    }
    const QString count = QString::number(found.size()) + (found.size() == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"));
    Card card{Card::ListCard{count, QStringLiteral("“%1”").arg(matching), QStringLiteral("note.text"), rows}};
    co_await context.show(std::move(card));
    co_return jsonReply(QJsonObject{{QStringLiteral("notes"), list}});
}

NotesCreate::NotesCreate(NotesFolder notes)
    : MivanTool(ToolTraits{QStringLiteral("notes_create"), QStringLiteral("Create a note (kept by Mivel in the user's notes folder)."),
                           Risk::Safe, false})
    , m_notes(std::move(notes))
{
}

QJsonObject NotesCreate::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("title"), text}, {QStringLiteral("body"), text}}, {QStringLiteral("title")});
}

QCoro::Task<std::expected<ToolReply, ToolError>> NotesCreate::run(ToolArguments arguments, ToolContext &context) const
{
    const QString title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("Note"));
    const QString body = stringArg(QStringLiteral("body"), arguments).value_or(QString());
    const std::expected<QString, QString> made = m_notes.create(title, body);
    if (!made)
        co_return std::unexpected(ToolError{made.error()});
    // Undo moves the new note to the Trash.
    const QUuid undo = context.journal().recordMoves(QStringLiteral("Created the note “%1”").arg(title),
                                                     {UndoJournal::Move{*made, *made, true}});
    context.madeUndoEntry(undo);
    Card card{Card::Done{QStringLiteral("Note created"), title, undo, {}}};
    co_await context.show(std::move(card));
    co_return jsonReply(QJsonObject{{QStringLiteral("created"), title},
                                    {QStringLiteral("file"), *made},
                                    {QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces)}});
}

} // namespace mivel
