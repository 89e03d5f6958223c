#include "mcp/facts.h"

#include "agent/tools/textcut.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "memory/searchquery.h"
#include "memory/textfold.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace mivel {
namespace {

const json::Options kDates{json::DateForm::SecondsSince2001};

} // namespace

Facts::Facts(QString path)
    : m_path(std::move(path))
    , m_file(m_path, FileMode::OwnerOnly)
{
}

QString Facts::defaultPath()
{
    return dataFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

std::optional<Facts::FileVersion> Facts::fileVersion() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return errno == ENOENT ? std::optional(FileVersion{}) : std::nullopt;
    return FileVersion{true,
                       quint64(st.st_dev),
                       quint64(st.st_ino),
                       qint64(st.st_size),
                       qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                       qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

QList<Fact> Facts::loadLocked()
{
    // Taken before reading: a file that changes while it is read shows another version next time.
    const std::optional<FileVersion> version = fileVersion();
    if (version && m_readVersion == version)
        return m_read;
    m_readVersion.reset();
    const std::optional<QByteArray> bytes = m_file.read(); // sets aside a file it can't read
    if (!bytes) {
        if (version && !version->exists) {
            m_read.clear();
            m_readVersion = version;
        }
        return {};
    }
    const auto parsed = json::parse(*bytes);
    if (!parsed || !parsed->isArray()) {
        logLine(QStringLiteral("%1 isn't a list of facts; set it aside and started a new one").arg(QLatin1String(kFileName)));
        m_file.rejectContent();
        return {};
    }
    QList<Fact> facts;
    qsizetype bad = 0;
    for (const QJsonValue &element : parsed->toArray()) {
        auto fact = json::fromValue<Fact>(element, kDates);
        if (fact)
            facts << std::move(*fact);
        else
            ++bad;
    }
    if (bad > 0) {
        // The whole file goes aside, so the bad elements are kept for the user; the good ones
        // are written back at once, so every reader sees them.
        logLine(QStringLiteral("%1 had %2 unreadable fact(s); kept the file aside and the other %3")
                    .arg(QLatin1String(kFileName))
                    .arg(bad)
                    .arg(facts.size()));
        m_file.rejectContent();
        (void)saveLocked(facts);
        return facts;
    }
    if (version) {
        m_read = facts;
        m_readVersion = version;
    }
    return facts;
}

std::expected<void, QString> Facts::saveLocked(const QList<Fact> &facts)
{
    auto bytes = json::encode(facts, kDates);
    if (!bytes) {
        const QString message = detail::couldntSave(m_path, bytes.error());
        logLine(message);
        return std::unexpected(message);
    }
    m_readVersion.reset(); // read back once
    auto written = m_file.write(*bytes);
    if (!written)
        logLine(written.error());
    return written;
}

QList<Fact> Facts::Held::load()
{
    return m_facts.loadLocked();
}

std::expected<void, QString> Facts::Held::save(const QList<Fact> &facts)
{
    return m_facts.saveLocked(facts);
}

std::expected<void, QString> Facts::Held::modify(const std::function<void(QList<Fact> &)> &change)
{
    QList<Fact> facts = load();
    change(facts);
    return save(facts);
}

std::expected<int, QString> Facts::Held::restore(const QList<Fact> &facts)
{
    QList<Fact> list = load();
    QSet<QUuid> present;
    for (const Fact &f : std::as_const(list))
        present.insert(f.id);
    int added = 0;
    for (const Fact &f : facts) {
        if (present.contains(f.id))
            continue;
        present.insert(f.id);
        list << f;
        ++added;
    }
    std::stable_sort(list.begin(), list.end(), [](const Fact &a, const Fact &b) { return a.created < b.created; });
    // A failed save adds nothing: the caller keeps the facts for another try.
    if (auto saved = save(list); !saved)
        return std::unexpected(saved.error());
    return added;
}

QList<Fact> Facts::all()
{
    return locked([](Held &held) { return held.load(); });
}

QList<Fact> Facts::matching(const QString &words)
{
    QList<Fact> found;
    for (const Fact &fact : all())
        if (contains(fact, words))
            found << fact;
    return found;
}

std::expected<int, QString> Facts::restore(const QList<Fact> &facts)
{
    return locked([&facts](Held &held) { return held.restore(facts); });
}

QStringList Facts::promptBlocks(const SettingsStore &settings)
{
    QStringList blocks;
    const QString instructions = settings.stringValue(QLatin1String(kInstructionsSetting)).trimmed();
    if (!instructions.isEmpty())
        blocks << QStringLiteral("The user's own instructions for you (follow them): ") + instructions;
    const QList<Fact> facts = all();
    if (!facts.isEmpty()) {
        QStringList lines;
        for (qsizetype i = std::max<qsizetype>(0, facts.size() - kPromptFacts); i < facts.size(); ++i)
            // Facts written before the length limit are cut to it here.
            lines << QStringLiteral("- ") + firstCharacters(facts[i].text, kMaxLength);
        blocks << QStringLiteral("Things the user asked you to remember:\n") + lines.join(QLatin1Char('\n'));
    }
    return blocks;
}

QSet<QString> Facts::significantWords(const QString &text)
{
    const QSet<QString> &stopWords = searchStopWords();
    QSet<QString> words;
    QString word;
    auto finish = [&] {
        if (word.size() >= 2 && QStringView(word).toUcs4().size() >= 2 && !stopWords.contains(word))
            words.insert(word);
        word.clear();
    };
    const QString folded = textfold::fold(text);
    textfold::forEachCodePoint(folded, [&](char32_t c, qsizetype start, qsizetype end) {
        if (textfold::isWordCharacter(c))
            word += QStringView(folded).mid(start, end - start);
        else
            finish();
    });
    finish();
    return words;
}

void Facts::add(const Fact &fact, QList<Fact> &list)
{
    const QSet<QString> newWords = significantWords(fact.text);
    list.removeIf([&](const Fact &existing) {
        if (existing.text.compare(fact.text, Qt::CaseInsensitive) == 0)
            return true;
        const QSet<QString> words = significantWords(existing.text);
        return words.size() >= 2 && newWords.contains(words);
    });
    list << fact;
}

bool Facts::contains(const Fact &fact, const QString &words)
{
    return fact.text.contains(words, Qt::CaseInsensitive);
}

QList<Fact> Facts::removeTexts(const QStringList &texts, QList<Fact> &list)
{
    QStringList left = texts;
    QList<Fact> removed;
    list.removeIf([&](const Fact &fact) {
        if (!left.removeOne(fact.text))
            return false;
        removed << fact;
        return true;
    });
    return removed;
}

void Facts::removeID(const QUuid &id, QList<Fact> &list)
{
    list.removeIf([&id](const Fact &fact) { return fact.id == id; });
}

QStringList Facts::texts(const QList<Fact> &facts)
{
    QStringList list;
    for (const Fact &fact : facts)
        list << fact.text;
    return list;
}

} // namespace mivel
