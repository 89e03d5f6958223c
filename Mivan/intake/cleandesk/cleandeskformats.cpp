#include "intake/cleandesk/cleandeskformats.h"

#include <QXmlStreamReader>

namespace mivel {

std::optional<QString> pngSoftware(const QByteArray &head)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!head.startsWith(signature))
        return std::nullopt;
    qsizetype at = signature.size();
    const auto u32 = [&](qsizetype p) {
        const auto *b = reinterpret_cast<const unsigned char *>(head.constData() + p);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    };
    while (head.size() - at >= 8) {
        const quint32 length = u32(at);
        const QByteArray type = head.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > quint32(head.size() - at - 8))
            return std::nullopt;
        const QByteArray data = head.mid(at + 8, qsizetype(length));
        at += 8 + qsizetype(length) + 4; // the chunk's CRC follows its data
        const qsizetype nul = data.indexOf('\0');
        if (nul < 0 || data.left(nul) != "Software")
            continue;
        if (type == "tEXt")
            return QString::fromLatin1(data.mid(nul + 1));
        if (type == "iTXt") {
            // keyword \0 compression-flag method language \0 translated-keyword \0 text
            if (data.size() < nul + 3 || data.at(nul + 1) != 0)
                continue;
            const qsizetype language = data.indexOf('\0', nul + 3);
            const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated < 0)
                continue;
            return QString::fromUtf8(data.mid(translated + 1));
        }
    }
    return std::nullopt;
}

QHash<QString, QDateTime> applicationLastSeen(const QByteArray &xml)
{
    QHash<QString, QDateTime> seen;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("application"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        QString id = attributes.value(QLatin1String("id")).toString();
        // "x.desktop.desktop" is no file a desktop names: every suffix goes, as the ids compared
        // with it carry none.
        while (id.endsWith(QLatin1String(".desktop")))
            id.chop(int(qstrlen(".desktop")));
        bool ok = false;
        const qint64 seconds = attributes.value(QLatin1String("last-seen")).toLongLong(&ok);
        // Ten thousand years at most: a later time is no time a desktop recorded.
        if (id.isEmpty() || !ok || seconds <= 0 || seconds > 253402300799LL)
            continue;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        auto it = seen.find(id);
        if (it == seen.end())
            seen.insert(id, when);
        else if (when > *it)
            *it = when;
    }
    return seen;
}

} // namespace mivel
