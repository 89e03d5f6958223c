#include "work/agentsessions.h"
#include "app/graphemes.h"

#include "monitor/devserverrows.h"
#include "platform/procfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>

namespace mivel::work {
namespace {

bool plainAscii(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::optional<QString> newestTail(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    QFileInfo best;
    QDateTime bestAt;
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QDateTime at = entry.lastModified();
        if (!best.exists() || (bestAt.isValid() && at.isValid() && bestAt < at) || (!bestAt.isValid() && at.isValid())) {
            best = entry;
            bestAt = at;
        }
    }
    if (!best.exists())
        return std::nullopt;
    return best.absoluteFilePath();
}

// Outside words as plain text: control characters, line and paragraph separators and
// direction overrides taken out.
QString plainWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069))
            continue;
        out.append(c);
    }
    return out;
}

} // namespace

QString transcriptFolderName(const QString &folder)
{
    QString name;
    for (const char32_t c : folder.toUcs4())
        name.append(plainAscii(c) ? QChar(char16_t(c)) : QLatin1Char('-'));
    return name;
}

QString transcriptFolderNameUtf16(const QString &folder)
{
    QString name;
    for (const QChar c : folder)
        name.append(plainAscii(c.unicode()) ? c : QLatin1Char('-'));
    return name;
}

std::optional<QString> lastAgentMessage(const QByteArray &tail, bool fromStart)
{
    QByteArray text = tail;
    if (!fromStart) {
        // The read began inside the file: its first line is a piece, and may start inside a
        // character.
        const qsizetype newline = text.indexOf('\n');
        if (newline < 0)
            return std::nullopt;
        text = text.mid(newline + 1);
    }
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        if (object.value(QStringLiteral("type")).toString() != QLatin1String("assistant"))
            continue;
        const QJsonValue message = object.value(QStringLiteral("message"));
        if (!message.isObject())
            continue;
        const QJsonValue content = message.toObject().value(QStringLiteral("content"));
        if (!content.isArray())
            continue;
        const QJsonArray blocks = content.toArray();
        bool objects = true;
        QStringList words;
        for (const QJsonValue &block : blocks) {
            if (!block.isObject()) {
                objects = false;
                break;
            }
            const QJsonObject b = block.toObject();
            if (b.value(QStringLiteral("type")).toString() == QLatin1String("text") && b.value(QStringLiteral("text")).isString())
                words << b.value(QStringLiteral("text")).toString();
        }
        if (!objects)
            continue;
        QString said = words.join(QLatin1Char(' '));
        said.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Control characters go before the emptiness test: words of nothing but them are none.
        said = plainWords(said).trimmed();
        if (!said.isEmpty())
            return firstGraphemes(said, 220);
        for (qsizetype b = blocks.size() - 1; b >= 0; --b) {
            const QJsonObject block = blocks[b].toObject();
            if (block.value(QStringLiteral("type")).toString() == QLatin1String("tool_use")) {
                const QJsonValue name = block.value(QStringLiteral("name"));
                if (name.isString())
                    return QStringLiteral("Wants to use ") + plainName(name.toString());
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> lastSaid(const QString &home, const QString &folder)
{
    if (folder.isEmpty() || home.isEmpty())
        return std::nullopt;
    const QString projects = home + QStringLiteral("/.claude/projects/");
    std::optional<QString> file = newestTail(projects + transcriptFolderName(folder));
    if (!file && transcriptFolderNameUtf16(folder) != transcriptFolderName(folder))
        file = newestTail(projects + transcriptFolderNameUtf16(folder));
    if (!file)
        return std::nullopt;
    QFile transcript(*file);
    if (!transcript.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = transcript.size();
    const qint64 from = size > kTranscriptTail ? size - kTranscriptTail : 0;
    if (from > 0 && !transcript.seek(from))
        return std::nullopt;
    const QByteArray tail = transcript.read(kTranscriptTail);
    return lastAgentMessage(tail, from == 0);
}

QList<std::int32_t> parentsOf(const ProcSource &proc, std::int32_t pid, int most)
{
    QList<std::int32_t> parents;
    std::int32_t current = pid;
    while (parents.size() < most) {
        const std::optional<QByteArray> stat = readSmallFile(proc.procRoot() + QLatin1Char('/') + QString::number(current) + QStringLiteral("/stat"));
        if (!stat)
            break;
        const std::optional<ProcStat> parsed = parseProcStat(*stat);
        if (!parsed || parsed->ppid < 2 || parents.contains(parsed->ppid))
            break;
        parents << parsed->ppid;
        current = parsed->ppid;
    }
    return parents;
}

} // namespace mivel::work
