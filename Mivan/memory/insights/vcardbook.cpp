#include "memory/insights/vcardbook.h"

#include "memory/textfold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace mivel {
namespace {

// One content line: "item1.TEL;TYPE=cell:+39 333" -> name "TEL", parameters, raw value.
struct ContentLine {
    QString name; // upper case, group removed
    QList<std::pair<QString, QString>> parameters; // upper-case names; 2.1's bare "WORK" is ("TYPE", "WORK")
    QString value;

    [[nodiscard]] QString parameter(const QString &key) const
    {
        for (const auto &[name, value] : parameters)
            if (name == key)
                return value;
        return {};
    }
};

// Splits at `separator` outside double quotes.
QStringList splitOutsideQuotes(const QString &text, QChar separator)
{
    QStringList pieces;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == separator && !quoted) {
            pieces << current;
            current.clear();
            continue;
        }
        current.append(c);
    }
    pieces << current;
    return pieces;
}

std::optional<ContentLine> parseLine(const QString &line)
{
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(':') && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    const QStringList head = splitOutsideQuotes(line.left(colon), QLatin1Char(';'));
    ContentLine parsed;
    parsed.name = head.first().section(QLatin1Char('.'), -1).trimmed().toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const qsizetype equals = head[i].indexOf(QLatin1Char('='));
        if (equals < 0) {
            parsed.parameters.append({QStringLiteral("TYPE"), head[i].trimmed()});
            continue;
        }
        QString value = head[i].mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        parsed.parameters.append({head[i].left(equals).trimmed().toUpper(), value});
    }
    parsed.value = line.mid(colon + 1);
    return parsed;
}

// vCard text escapes: "\n" (or "\N") a line break, "\," "\;" "\:" "\\" the character itself.
QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            out.append(next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n')) : next);
            continue;
        }
        out.append(text[i]);
    }
    return out;
}

// The components of a structured value (N, ORG) or the items of a list (NICKNAME), unescaped.
QStringList components(const QString &value, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            current.append(value[i]);
            current.append(value[++i]);
            continue;
        }
        if (value[i] == separator) {
            parts << unescaped(current);
            current.clear();
            continue;
        }
        current.append(value[i]);
    }
    parts << unescaped(current);
    return parts;
}

QByteArray quotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// The line's value as text: quoted-printable and charsets of vCard 2.1 decoded, escapes kept.
QString decodedValue(const ContentLine &line)
{
    if (line.parameter(QStringLiteral("ENCODING")).compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) != 0)
        return line.value;
    const QByteArray bytes = quotedPrintable(line.value.toLatin1());
    const QString charset = line.parameter(QStringLiteral("CHARSET"));
    const QByteArray charsetName = charset.isEmpty() ? QByteArrayLiteral("UTF-8") : charset.toLatin1();
    QStringDecoder decoder(charsetName.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString phoneText(QString value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        value = QUrl::fromPercentEncoding(value.mid(4).toUtf8());
    return value;
}

// Lines with continuation lines joined: a line beginning with a space or tab continues the one
// before; in quoted-printable values a line ending with "=" continues on the next.
QStringList unfoldedLines(const QString &text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    bool softBreak = false;
    for (const QString &raw : normal.split(QLatin1Char('\n'))) {
        if (!lines.isEmpty() && (softBreak || raw.startsWith(QLatin1Char(' ')) || raw.startsWith(QLatin1Char('\t')))) {
            if (softBreak) {
                lines.last().chop(1);
                lines.last().append(raw);
            } else {
                lines.last().append(raw.mid(1));
            }
        } else {
            lines << raw;
        }
        const QString &last = lines.last();
        softBreak = last.endsWith(QLatin1Char('=')) && last.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
    }
    return lines;
}

QStringList words(const QString &text)
{
    QStringList list;
    QString current;
    textfold::forEachCodePoint(textfold::fold(text), [&](char32_t c, qsizetype, qsizetype) {
        if (textfold::isWordCharacter(c)) {
            current.append(QString::fromUcs4(&c, 1));
        } else if (!current.isEmpty()) {
            list << current;
            current.clear();
        }
    });
    if (!current.isEmpty())
        list << current;
    return list;
}

// 0 exact full name, 1 whole words, 2 word beginnings; none when it doesn't match.
std::optional<int> rank(const ContactCard &card, const QStringList &query)
{
    if (query.isEmpty())
        return std::nullopt;
    QStringList names = words(card.formattedName) + words(card.givenName) + words(card.familyName);
    for (const QString &nickname : card.nicknames)
        names += words(nickname);
    bool whole = true;
    for (const QString &word : query) {
        const bool exact = names.contains(word);
        if (!exact && std::none_of(names.cbegin(), names.cend(), [&](const QString &n) { return n.startsWith(word); }))
            return std::nullopt;
        whole = whole && exact;
    }
    if (words(card.formattedName) == query || words(card.displayName()) == query)
        return 0;
    return whole ? 1 : 2;
}

} // namespace

QString ContactCard::displayName() const
{
    const QString joined = (givenName + QLatin1Char(' ') + familyName).trimmed();
    return joined.isEmpty() ? formattedName.trimmed() : joined;
}

VcardBook::VcardBook(QStringList folders)
    : m_folders(std::move(folders))
{
}

ContactSource::Access VcardBook::access() const
{
    for (const QString &folder : m_folders)
        if (QFileInfo(folder).isDir())
            return Access::Allowed;
    return Access::NotAllowed;
}

QList<ContactCard> VcardBook::parse(const QByteArray &data)
{
    QList<ContactCard> cards;
    std::optional<ContactCard> card;
    for (const QString &text : unfoldedLines(QString::fromUtf8(data))) {
        const std::optional<ContentLine> line = parseLine(text);
        if (!line)
            continue;
        const QString value = decodedValue(*line);
        if (line->name == QLatin1String("BEGIN") && value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            card.emplace();
        } else if (!card) {
            continue;
        } else if (line->name == QLatin1String("END")) {
            cards << *card;
            card.reset();
        } else if (line->name == QLatin1String("FN")) {
            card->formattedName = unescaped(value).trimmed();
        } else if (line->name == QLatin1String("N")) {
            const QStringList parts = components(value, QLatin1Char(';'));
            card->familyName = parts.value(0).trimmed().replace(QLatin1Char(','), QLatin1Char(' '));
            card->givenName = parts.value(1).trimmed().replace(QLatin1Char(','), QLatin1Char(' '));
        } else if (line->name == QLatin1String("NICKNAME")) {
            for (const QString &nickname : components(value, QLatin1Char(',')))
                if (!nickname.trimmed().isEmpty())
                    card->nicknames << nickname.trimmed();
        } else if (line->name == QLatin1String("ORG")) {
            card->organization = components(value, QLatin1Char(';')).value(0).trimmed();
        } else if (line->name == QLatin1String("EMAIL")) {
            if (const QString email = unescaped(value).trimmed(); !email.isEmpty())
                card->emails << email;
        } else if (line->name == QLatin1String("TEL")) {
            if (const QString phone = phoneText(unescaped(value)); !phone.isEmpty())
                card->phones << phone;
        }
    }
    return cards;
}

QList<ContactCard> VcardBook::all() const
{
    QList<ContactCard> cards;
    auto readFolder = [&cards](const QDir &dir) {
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.vcf"), QStringLiteral("*.VCF")}, QDir::Files,
                                                       QDir::Name)) {
            if (file.size() > kLargestFile)
                continue;
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                cards += parse(f.readAll());
        }
    };
    for (const QString &folder : m_folders) {
        const QDir dir(folder);
        readFolder(dir);
        // Address books one level down, as vdirsyncer keeps them.
        for (const QString &book : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            readFolder(QDir(dir.filePath(book)));
    }
    return cards;
}

QList<ContactCard> VcardBook::matching(const QString &name) const
{
    const QStringList query = words(name);
    QList<std::pair<int, ContactCard>> ranked;
    for (const ContactCard &card : all())
        if (const std::optional<int> r = rank(card, query))
            ranked.append({*r, card});
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ContactCard> cards;
    for (const auto &[r, card] : ranked)
        cards << card;
    return cards;
}

} // namespace mivel
