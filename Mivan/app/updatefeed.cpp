#include "app/updatefeed.h"

#include <QXmlStreamReader>

namespace mivel {
namespace {

const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

enum class PartKind { Number, Period, Space, Text };

PartKind kindOf(QChar c)
{
    if (c.isDigit())
        return PartKind::Number;
    if (c == QLatin1Char('.'))
        return PartKind::Period;
    if (c.isSpace())
        return PartKind::Space;
    return PartKind::Text;
}

struct Part {
    PartKind kind;
    QStringView text;
};

std::vector<Part> splitVersion(const QString &version)
{
    std::vector<Part> parts;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= version.size(); ++i) {
        const PartKind kind = kindOf(version.at(start));
        const bool single = kind == PartKind::Period || kind == PartKind::Space;
        if (i == version.size() || single || kindOf(version.at(i)) != kind) {
            parts.push_back({kind, QStringView(version).mid(start, i - start)});
            start = i;
        }
    }
    return parts;
}

int compareNumbers(QStringView a, QStringView b)
{
    // Without leading zeros, a longer run of digits is the larger number; no overflow possible.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool isLinuxOrAny(const QString &os)
{
    return os.isEmpty() || os.compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString shownVersion(const AppVersion &version)
{
    const QString shortVersion = version.shortVersion.value_or(QString()).trimmed();
    const QString build = version.build.value_or(QString()).trimmed();
    if (shortVersion.isEmpty() && build.isEmpty())
        return QStringLiteral("Not known for this copy");
    if (build.isEmpty())
        return shortVersion;
    if (shortVersion.isEmpty())
        return QStringLiteral("Build ") + build;
    return QStringLiteral("%1 (build %2)").arg(shortVersion, build);
}

QString UpdateItem::displayVersion() const
{
    return shortVersion.isEmpty() ? version : shortVersion;
}

int compareVersions(const QString &a, const QString &b)
{
    const auto partsA = splitVersion(a);
    const auto partsB = splitVersion(b);
    const size_t common = std::min(partsA.size(), partsB.size());
    for (size_t i = 0; i < common; ++i) {
        const Part &pa = partsA[i];
        const Part &pb = partsB[i];
        if (pa.kind == pb.kind) {
            int c = 0;
            if (pa.kind == PartKind::Number)
                c = compareNumbers(pa.text, pb.text);
            else if (pa.kind == PartKind::Text)
                c = pa.text.compare(pb.text) < 0 ? -1 : (pa.text.compare(pb.text) > 0 ? 1 : 0);
            if (c != 0)
                return c;
            continue;
        }
        // Different kinds: a number or period beats text ("1.0.1" > "1.0b"); a number beats a
        // period.
        if (pa.kind != PartKind::Text && pb.kind == PartKind::Text)
            return 1;
        if (pa.kind == PartKind::Text && pb.kind != PartKind::Text)
            return -1;
        return pa.kind == PartKind::Number ? 1 : -1;
    }
    if (partsA.size() == partsB.size())
        return 0;
    // One goes on: more text after the common part marks a pre-release ("1.0b1" < "1.0"); more
    // numbers mark a later version ("1.0.1" > "1.0").
    const bool aLonger = partsA.size() > partsB.size();
    const Part &next = aLonger ? partsA[common] : partsB[common];
    if (next.kind == PartKind::Text)
        return aLonger ? -1 : 1;
    return aLonger ? 1 : -1;
}

std::expected<std::vector<UpdateItem>, QString> parseUpdateFeed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    std::vector<UpdateItem> items;
    bool sawRss = false;
    std::optional<UpdateItem> item;
    // Values given as elements of the item win over the enclosure's attributes.
    QString elementVersion;
    QString elementShortVersion;
    QUrl releaseNotes;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const bool sparkle = reader.namespaceUri() == kSparkle;
            if (!sawRss) {
                if (name != QLatin1String("rss"))
                    return std::unexpected(QStringLiteral("The update feed isn't an RSS feed."));
                sawRss = true;
                continue;
            }
            if (name == QLatin1String("item") && !sparkle) {
                item = UpdateItem{};
                elementVersion.clear();
                elementShortVersion.clear();
                releaseNotes = QUrl();
                continue;
            }
            if (!item)
                continue;
            if (name == QLatin1String("enclosure") && !sparkle) {
                const auto attributes = reader.attributes();
                item->download = QUrl(attributes.value(QLatin1String("url")).toString().trimmed());
                bool ok = false;
                const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&ok);
                item->length = ok && length > 0 ? length : -1;
                item->version = attributes.value(kSparkle, QLatin1String("version")).toString().trimmed();
                item->shortVersion = attributes.value(kSparkle, QLatin1String("shortVersionString")).toString().trimmed();
                item->os = attributes.value(kSparkle, QLatin1String("os")).toString().trimmed();
                const QByteArray signature = attributes.value(kSparkle, QLatin1String("edSignature")).toLatin1().trimmed();
                auto decoded = QByteArray::fromBase64Encoding(signature);
                item->signature = decoded ? *decoded : QByteArray();
                continue;
            }
            if (name == QLatin1String("title") && !sparkle)
                item->title = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (name == QLatin1String("link") && !sparkle)
                item->link = QUrl(reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
            else if (sparkle && name == QLatin1String("version"))
                elementVersion = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (sparkle && name == QLatin1String("shortVersionString"))
                elementShortVersion = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (sparkle && name == QLatin1String("releaseNotesLink"))
                releaseNotes = QUrl(reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
            else if (sparkle && name == QLatin1String("channel"))
                item->channel = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (reader.isEndElement() && item && reader.name() == QLatin1String("item")
                   && reader.namespaceUri().isEmpty()) {
            if (!elementVersion.isEmpty())
                item->version = elementVersion;
            if (!elementShortVersion.isEmpty())
                item->shortVersion = elementShortVersion;
            if (releaseNotes.isValid() && !releaseNotes.isEmpty())
                item->link = releaseNotes;
            if (!item->version.isEmpty() || !item->shortVersion.isEmpty())
                items.push_back(std::move(*item));
            item.reset();
        }
    }
    if (reader.hasError())
        return std::unexpected(QStringLiteral("The update feed couldn't be read (line %1: %2).")
                                   .arg(reader.lineNumber())
                                   .arg(reader.errorString()));
    if (!sawRss)
        return std::unexpected(QStringLiteral("The update feed is empty."));
    return items;
}

std::optional<UpdateItem> newestUpdate(const std::vector<UpdateItem> &items, const AppVersion &current)
{
    // Builds compare with builds; without a build number on either side, shown versions compare.
    auto newer = [&current](const UpdateItem &item) -> bool {
        if (current.build && !item.version.isEmpty())
            return compareVersions(item.version, *current.build) > 0;
        if (current.shortVersion)
            return compareVersions(item.displayVersion(), *current.shortVersion) > 0;
        return false;
    };
    const UpdateItem *best = nullptr;
    for (const UpdateItem &item : items) {
        if (!item.channel.isEmpty() || !isLinuxOrAny(item.os))
            continue;
        if (item.download.isEmpty() && item.link.isEmpty())
            continue;
        if (!newer(item))
            continue;
        if (!best)
            best = &item;
        else if (!item.version.isEmpty() && !best->version.isEmpty())
            best = compareVersions(item.version, best->version) > 0 ? &item : best;
        else
            best = compareVersions(item.displayVersion(), best->displayVersion()) > 0 ? &item : best;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace mivel
