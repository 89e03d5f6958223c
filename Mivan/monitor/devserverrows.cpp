#include "monitor/devserverrows.h"

#include <QVariantMap>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace mivel {
namespace {

// The line as an object of text values; none when it is anything else.
std::optional<QHash<QString, QString>> stringObject(const QString &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    QHash<QString, QString> out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

QStringList nonEmptyLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QString plainName(const QString &name)
{
    QString out;
    out.reserve(std::min<qsizetype>(name.size(), 200));
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F)
            continue;
        out.append(c);
        if (out.size() >= 200)
            break;
    }
    // A cut never leaves half a surrogate pair.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

QList<LsofSocket> parseLsofFields(const QString &text)
{
    QList<LsofSocket> out;
    std::optional<std::int32_t> pid;
    QString command;
    for (const QString &line : nonEmptyLines(text)) {
        const QChar tag = line.front();
        const QString value = line.mid(1);
        if (tag == QLatin1Char('p')) {
            bool ok = false;
            const int number = value.toInt(&ok, 10);
            pid = ok ? std::optional<std::int32_t>(number) : std::nullopt;
        } else if (tag == QLatin1Char('c')) {
            command = plainName(value);
        } else if (tag == QLatin1Char('n')) {
            if (!pid)
                continue;
            const qsizetype arrow = value.indexOf(QLatin1String("->"));
            const QString local = arrow >= 0 ? value.left(arrow) : value;
            const QStringList pieces = local.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            std::optional<int> port;
            if (!pieces.isEmpty()) {
                bool ok = false;
                const int number = pieces.last().toInt(&ok, 10);
                // A decimal number only: no sign, no spaces.
                if (ok && number >= 0 && number <= 65535 && !pieces.last().startsWith(QLatin1Char('+')))
                    port = number;
            }
            out.append(LsofSocket{*pid, command, port});
        }
    }
    return out;
}

double dockerPercent(const QString &text)
{
    QString rest = text;
    rest.remove(QLatin1Char('%'));
    if (rest != rest.trimmed())
        return 0.0; // not wholly a number
    bool ok = false;
    const double value = rest.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool isContainerId(const QString &id)
{
    if (id.size() < 12 || id.size() > 64)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

DockerStats parseDockerStats(const QString &text)
{
    DockerStats out;
    QHash<QString, bool> seen;
    for (const QString &line : nonEmptyLines(text)) {
        const auto row = stringObject(line);
        if (!row)
            continue;
        const auto id = row->constFind(QStringLiteral("ID"));
        if (id == row->cend() || seen.contains(*id))
            continue;
        seen.insert(*id, true);
        out.append({*id, *row});
    }
    return out;
}

std::optional<Container> parseDockerRow(const QString &line, const DockerStats &stats)
{
    const auto row = stringObject(line);
    if (!row)
        return std::nullopt;
    const QString id = row->value(QStringLiteral("ID"));
    if (!isContainerId(id))
        return std::nullopt;
    const QHash<QString, QString> *match = nullptr;
    for (const auto &[key, values] : stats) {
        if (!key.isEmpty() && (id.startsWith(key) || key.startsWith(id))) {
            match = &values;
            break;
        }
    }
    Container c;
    c.id = id;
    c.name = plainName(row->contains(QStringLiteral("Names")) ? row->value(QStringLiteral("Names")) : id);
    c.image = plainName(row->value(QStringLiteral("Image")));
    c.ports = plainName(row->value(QStringLiteral("Ports")));
    c.status = plainName(row->value(QStringLiteral("Status")));
    if (match) {
        c.cpu = dockerPercent(match->value(QStringLiteral("CPUPerc"), QStringLiteral("0")));
        const QString memory = match->value(QStringLiteral("MemUsage"));
        const qsizetype slash = memory.indexOf(QLatin1String(" / "));
        c.memory = plainName(slash >= 0 ? memory.left(slash) : memory);
    }
    return c;
}

QList<Container> parseDockerRows(const QString &psText, const DockerStats &stats)
{
    QList<Container> out;
    for (const QString &line : nonEmptyLines(psText)) {
        if (auto c = parseDockerRow(line, stats))
            out.append(std::move(*c));
    }
    return out;
}

QVariantList heldOrder(const QVariantList &rows, const QVariantList &shown, const QString &key, const QString &inner,
                       const QString &innerKey)
{
    QVariantList out;
    QList<bool> placed(rows.size(), false);
    for (const QVariant &was : shown) {
        const QVariantMap wasRow = was.toMap();
        const QVariant wanted = wasRow.value(key);
        qsizetype found = -1;
        for (qsizetype i = 0; i < rows.size() && found < 0; ++i)
            if (!placed[i] && rows[i].toMap().value(key) == wanted)
                found = i;
        if (found < 0) {
            QVariantMap gone = wasRow;
            gone.insert(QStringLiteral("gone"), true);
            if (!inner.isEmpty()) {
                QVariantList innerRows = gone.value(inner).toList();
                for (QVariant &each : innerRows) {
                    QVariantMap row = each.toMap();
                    row.insert(QStringLiteral("gone"), true);
                    each = row;
                }
                gone.insert(inner, innerRows);
            }
            out.append(gone);
            continue;
        }
        placed[found] = true;
        if (inner.isEmpty()) {
            out.append(rows[found]);
            continue;
        }
        QVariantMap now = rows[found].toMap();
        now.insert(inner, heldOrder(now.value(inner).toList(), wasRow.value(inner).toList(), innerKey));
        out.append(now);
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!placed[i])
            out.append(rows[i]);
    return out;
}

} // namespace mivel
