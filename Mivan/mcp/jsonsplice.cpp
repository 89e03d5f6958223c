#include "mcp/jsonsplice.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>

namespace mivel::jsonsplice {

namespace {

struct Member {
    qsizetype keyStart = 0; // the opening quote of the key
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0; // one past the value
    QByteArray key;         // decoded
};

struct Scanner {
    const QByteArray &text;
    qsizetype at = 0;

    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    // A string starting at `at` (the quote); its decoded text.
    std::optional<QByteArray> string()
    {
        const qsizetype start = at;
        if (at >= text.size() || text[at] != '"')
            return std::nullopt;
        ++at;
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\')
                ++at;
            ++at;
        }
        if (at >= text.size())
            return std::nullopt;
        ++at;
        // Decoded by the JSON reader itself, so escapes such as \u0041 compare as what they are.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text.mid(start, at - start) + "]");
        return wrapped.isArray() ? std::optional(wrapped.array().first().toString().toUtf8()) : std::nullopt;
    }

    // Skips one value of any kind.
    bool value()
    {
        skipSpace();
        if (at >= text.size())
            return false;
        const char c = text[at];
        if (c == '"')
            return string().has_value();
        if (c == '{' || c == '[') {
            int depth = 0;
            while (at < text.size()) {
                const char d = text[at];
                if (d == '"') {
                    if (!string())
                        return false;
                    continue;
                }
                if (d == '{' || d == '[')
                    ++depth;
                else if (d == '}' || d == ']') {
                    if (--depth == 0) {
                        ++at;
                        return true;
                    }
                }
                ++at;
            }
            return false;
        }
        // A number, true, false or null.
        while (at < text.size() && !QByteArrayView(",}] \t\r\n").contains(text[at]))
            ++at;
        return true;
    }

    // The members of the object whose "{" is at `at`; `at` ends one past its "}".
    std::optional<QList<Member>> object()
    {
        QList<Member> members;
        if (at >= text.size() || text[at] != '{')
            return std::nullopt;
        ++at;
        skipSpace();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return members;
        }
        while (at < text.size()) {
            skipSpace();
            Member member;
            member.keyStart = at;
            const std::optional<QByteArray> key = string();
            if (!key)
                return std::nullopt;
            member.key = *key;
            skipSpace();
            if (at >= text.size() || text[at] != ':')
                return std::nullopt;
            ++at;
            skipSpace();
            member.valueStart = at;
            if (!value())
                return std::nullopt;
            member.valueEnd = at;
            members << member;
            skipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return members;
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
};

const Member *last(const QList<Member> &members, const QByteArray &key)
{
    const Member *found = nullptr;
    for (const Member &m : members) {
        if (m.key == key)
            found = &m;
    }
    return found;
}

QByteArray quoted(const QByteArray &key)
{
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(key)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The indentation of the line `position` is on.
QByteArray indentAt(const QByteArray &text, qsizetype position)
{
    qsizetype start = text.lastIndexOf('\n', position - 1) + 1;
    qsizetype end = start;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return text.mid(start, end - start);
}

// Adds "key": value as the first member of the object whose "{" is at `open`.
QByteArray insertFirst(const QByteArray &text, qsizetype open, bool empty, const QByteArray &key,
                       const QByteArray &value)
{
    const QByteArray indent = indentAt(text, open) + "  ";
    QByteArray member = "\n" + indent + quoted(key) + ": " + value;
    if (!empty)
        member += ",";
    else
        member += "\n" + indentAt(text, open);
    QByteArray out = text;
    out.insert(open + 1, member);
    return out;
}

// Removes `member` with one comma beside it.
QByteArray removeMember(const QByteArray &text, const QList<Member> &members, const Member &member)
{
    const qsizetype index = &member - members.constData();
    qsizetype from = member.keyStart;
    qsizetype to = member.valueEnd;
    if (index + 1 < members.size()) {
        to = members[index + 1].keyStart; // through the comma and up to the next key
    } else if (index > 0) {
        from = members[index - 1].valueEnd; // from the comma after the previous value
    } else {
        // The only member: the object becomes "{}" with what follows the brace kept.
        while (from > 0 && text[from - 1] != '{')
            --from;
        qsizetype end = to;
        while (end < text.size() && text[end] != '}')
            ++end;
        to = end;
    }
    QByteArray out = text;
    out.remove(from, to - from);
    return out;
}

} // namespace

std::optional<QByteArray> setMember(const QByteArray &text, const QByteArray &parent, const QByteArray &name,
                                    const std::optional<QByteArray> &value)
{
    QJsonParseError error{};
    if (!QJsonDocument::fromJson(text, &error).isObject() || error.error != QJsonParseError::NoError)
        return std::nullopt;
    Scanner top{text};
    top.skipSpace();
    const qsizetype topOpen = top.at;
    const std::optional<QList<Member>> members = top.object();
    if (!members)
        return std::nullopt;

    const Member *holder = last(*members, parent);
    const QByteArray fresh = value ? "{" + quoted(name) + ": " + *value + "}" : QByteArray("{}");
    if (!holder)
        return insertFirst(text, topOpen, members->isEmpty(), parent, fresh);
    if (text[holder->valueStart] != '{') {
        QByteArray out = text;
        out.replace(holder->valueStart, holder->valueEnd - holder->valueStart, fresh);
        return out;
    }
    Scanner inner{text, holder->valueStart};
    const std::optional<QList<Member>> servers = inner.object();
    if (!servers)
        return std::nullopt;
    const Member *existing = last(*servers, name);
    if (existing && value) {
        QByteArray out = text;
        out.replace(existing->valueStart, existing->valueEnd - existing->valueStart, *value);
        return out;
    }
    if (existing)
        return removeMember(text, *servers, *existing);
    if (!value)
        return text;
    return insertFirst(text, holder->valueStart, servers->isEmpty(), name, *value);
}

} // namespace mivel::jsonsplice
