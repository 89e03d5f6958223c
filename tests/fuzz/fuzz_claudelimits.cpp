// fuzz-sources: codingagents/claudelimits.cpp app/privatestore.cpp app/log.cpp platform/trash.cpp app/environment.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: what Claude Code's side hands this app, the limits file its status line
// writes and its settings.json, and the quoting of the user's own status-line command. The first
// byte picks the reader. Nothing may crash; a snapshot holds a window, used within 0 to 100 and
// resets after now; a settings text that scans is JSON to Qt's reader too (but for numbers
// beyond double's range), and putting in or
// taking out "statusLine" leaves every other member's key and value text exactly as it was;
// quoting any command for the shell gives that command back.
#include "codingagents/claudelimits.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

namespace {

using Member = ClaudeLimits::ObjectText::Member;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Seen {
    QString key;
    QByteArray value;
    bool operator==(const Seen &) const = default;
};

QList<Seen> others(const ClaudeLimits::ObjectText &object, const QString &key)
{
    QList<Seen> out;
    for (const Member &m : object.members()) {
        if (m.key != key)
            out.append({m.key, object.text().sliced(m.valueStart, m.valueEnd - m.valueStart)});
    }
    return out;
}

void limits(const QByteArray &bytes)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'699'000'000, Qt::UTC);
    const auto snapshot = ClaudeLimits::parse(bytes, at, now);
    if (!snapshot)
        return;
    check(snapshot->session || snapshot->week);
    check(snapshot->at == at);
    for (const auto &limit : {snapshot->session, snapshot->week}) {
        if (!limit)
            continue;
        check(limit->used >= 0 && limit->used <= 100);
        check(limit->resets.isValid() && limit->resets > now);
    }
}

void settings(const QByteArray &bytes)
{
    const auto object = ClaudeLimits::ObjectText::scan(bytes);
    if (!object)
        return;
    check(ClaudeLimits::ObjectText::isValue(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        // Qt refuses a number beyond double's range, which JSON allows (and the file keeps as written).
        check((error.error == QJsonParseError::NoError && doc.isObject()) || error.error == QJsonParseError::IllegalNumber);
    }
    const QString key = QStringLiteral("statusLine");
    const QByteArray line = ClaudeLimits::statusLineText(QStringLiteral("/home/me/.claude/mivel-statusline.sh"),
                                                         object->value(QStringLiteral("padding")),
                                                         object->memberIndent());
    const auto with = ClaudeLimits::ObjectText::scan(object->with(key, line));
    check(with.has_value());
    check(with->value(key) == line);
    check(others(*with, key) == others(*object, key));
    const auto without = ClaudeLimits::ObjectText::scan(object->without(key));
    check(without.has_value());
    check(!without->value(key));
    check(others(*without, key) == others(*object, key));
    // Out again after in: the text as it was when there was no status line.
    if (!object->value(key) && !object->members().isEmpty())
        check(with->without(key) == bytes);
}

// The shell's reading of a word made only of single-quoted parts and \' between them.
std::optional<QString> unquote(const QString &word)
{
    QString out;
    qsizetype i = 0;
    while (i < word.size()) {
        if (word[i] == u'\\' && i + 1 < word.size() && word[i + 1] == u'\'') {
            out += u'\'';
            i += 2;
        } else if (word[i] == u'\'') {
            const qsizetype end = word.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            out += word.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

void quoting(const QByteArray &bytes)
{
    const QString command = QString::fromUtf8(bytes);
    check(unquote(ClaudeLimits::shellQuoted(command)) == command);
    const QString script = ClaudeLimits::script(QStringLiteral("/home/me/.claude"), command);
    check(script.endsWith(u'\n'));
    const bool runs = script.contains(QStringLiteral("| sh -c "));
    check(runs == (!command.trimmed().isEmpty() && !command.contains(QLatin1String(ClaudeLimits::scriptName))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        limits(bytes);
        break;
    case 1:
        settings(bytes);
        break;
    default:
        quoting(bytes);
        break;
    }
    return 0;
}
