#include "agent/tools/uikeys.h"

#include "app/graphemes.h"

#include <QHash>

namespace mivel {
namespace {

struct NamedKey {
    const char *name;
    quint32 symbol;
};

// X11 / XKB key symbols.
constexpr NamedKey kNamedKeys[] = {
    {"return", 0xff0d}, {"enter", 0xff0d},    {"tab", 0xff09},     {"space", 0x20},     {"delete", 0xff08},
    {"escape", 0xff1b}, {"esc", 0xff1b},      {"left", 0xff51},    {"right", 0xff53},   {"down", 0xff54},
    {"up", 0xff52},     {"home", 0xff50},     {"end", 0xff57},     {"pageup", 0xff55},  {"pagedown", 0xff56},
};

const QHash<QString, quint32> &table()
{
    static const QHash<QString, quint32> keys = [] {
        QHash<QString, quint32> map;
        for (const NamedKey &key : kNamedKeys)
            map.insert(QLatin1String(key.name), key.symbol);
        for (char c = 'a'; c <= 'z'; ++c)
            map.insert(QString(QLatin1Char(c)), quint32(c));
        for (char c = '0'; c <= '9'; ++c)
            map.insert(QString(QLatin1Char(c)), quint32(c));
        return map;
    }();
    return keys;
}

} // namespace

std::optional<quint32> keySymbolForName(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

const QStringList &keyNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const NamedKey &key : kNamedKeys)
            list << QLatin1String(key.name);
        for (char c = 'a'; c <= 'z'; ++c)
            list << QString(QLatin1Char(c));
        for (char c = '0'; c <= '9'; ++c)
            list << QString(QLatin1Char(c));
        return list;
    }();
    return names;
}

InputSynthesizer::Modifiers modifiersFor(const QStringList &names)
{
    InputSynthesizer::Modifiers modifiers;
    for (const QString &name : names) {
        if (name == QLatin1String("cmd") || name == QLatin1String("control"))
            modifiers |= InputSynthesizer::Modifier::Control;
        else if (name == QLatin1String("shift"))
            modifiers |= InputSynthesizer::Modifier::Shift;
        else if (name == QLatin1String("option"))
            modifiers |= InputSynthesizer::Modifier::Alt;
    }
    return modifiers;
}

qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    GraphemeFinder finder(text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QStringList textChunks(qsizetype size, const QString &text)
{
    QStringList chunks;
    if (text.isEmpty() || size <= 0)
        return chunks;
    GraphemeFinder finder(text);
    qsizetype start = 0;
    qsizetype inChunk = 0;
    for (qsizetype boundary = finder.toNextBoundary(); boundary != -1; boundary = finder.toNextBoundary()) {
        if (++inChunk == size) {
            chunks << text.mid(start, boundary - start);
            start = boundary;
            inChunk = 0;
        }
    }
    if (start < text.size())
        chunks << text.mid(start);
    return chunks;
}

} // namespace mivel
