#pragma once

#include "app/privatestore.h"
#include "app/undojournal.h"
#include "app/undoservices.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>
#include <functional>
#include <utility>

namespace mivel {

class SettingsStore;

// The facts the user asked the agent to keep for good ("facts.json" in the data folder): one
// JSON array of {"id", "text", "created"} (seconds since 2001), oldest first, written compactly,
// atomically and readable by the user alone. They go into every system prompt.
//
// The file is the only state: every read and every read-change-write runs under the one lock,
// which the tools, the settings window and the undo journal share:
//
//   facts.locked([&](Facts::Held &held) { held.modify([&](auto &list) { Facts::removeID(id, list); }); });
//
// One bad element never costs the others: the file is set aside whole (as "unreadable") and
// the good facts are written back. A file that can't be read or parsed at all is set aside and
// the list starts empty. While a bad file couldn't be set aside, nothing is written over it.
class Facts final : public FactsRestorer
{
public:
    // `path`: the file; it need not exist.
    explicit Facts(QString path);
    Facts(const Facts &) = delete;
    Facts &operator=(const Facts &) = delete;

    // "facts.json" in the data folder of this run (the composition root makes the one Facts on it).
    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] const QString &path() const { return m_path; }

    // What may be done with the file while the lock is held.
    class Held
    {
    public:
        // The facts in file order; empty for no file (see the class comment for bad files).
        [[nodiscard]] QList<Fact> load();
        // Replaces the file; the error says why it couldn't (it is also logged).
        std::expected<void, QString> save(const QList<Fact> &facts);
        // load, `change`, save.
        std::expected<void, QString> modify(const std::function<void(QList<Fact> &)> &change);
        // Puts back each of `facts` whose id is missing, in their order, then sorts all by
        // `created` (stable); answers how many were added. The remember rule is not applied.
        std::expected<int, QString> restore(const QList<Fact> &facts);

    private:
        friend class Facts;
        explicit Held(Facts &facts)
            : m_facts(facts)
        {
        }
        Facts &m_facts;
    };

    // Runs `f(Held &)` under the lock and gives its result. Never wait for the user inside.
    template<class F>
    decltype(auto) locked(F &&f)
    {
        QMutexLocker locker(&m_lock);
        Held held(*this);
        return std::forward<F>(f)(held);
    }

    // A copy of every fact (takes the lock).
    [[nodiscard]] QList<Fact> all();
    // The facts whose text contains `words` (case ignored), in list order (takes the lock).
    [[nodiscard]] QList<Fact> matching(const QString &words);
    // The undo journal's step for a forgotten fact (takes the lock).
    std::expected<int, QString> restore(const QList<Fact> &facts) override;

    // The system prompt's blocks: the user's own instructions ("customInstructions"), then the
    // newest kPromptFacts facts; none, one or both.
    [[nodiscard]] QStringList promptBlocks(const SettingsStore &settings);

    // The remember rule: drops every fact N repeats (same text ignoring case, or, for facts of
    // two or more significant words, all of them among N's), then appends N.
    static void add(const Fact &fact, QList<Fact> &list);
    // Removes the facts whose text is one of `texts` (each text stands for one fact, the first
    // left with it); answers them in list order.
    static QList<Fact> removeTexts(const QStringList &texts, QList<Fact> &list);
    static void removeID(const QUuid &id, QList<Fact> &list);
    [[nodiscard]] static bool contains(const Fact &fact, const QString &words);
    // Case and diacritics folded, split at every character that is not a letter, mark or
    // number, pieces of two or more characters that are not search stop words.
    [[nodiscard]] static QSet<QString> significantWords(const QString &text);
    [[nodiscard]] static QStringList texts(const QList<Fact> &facts);

    static constexpr auto kFileName = "facts.json";
    // The longest fact kept, in characters: every fact goes into every prompt.
    static constexpr qsizetype kMaxLength = 500;
    // How many of the newest facts the system prompt takes.
    static constexpr qsizetype kPromptFacts = 60;
    static constexpr auto kInstructionsSetting = "customInstructions";

private:
    [[nodiscard]] QList<Fact> loadLocked();
    std::expected<void, QString> saveLocked(const QList<Fact> &facts);

    // One version of the file: where it is on disk, its size and its times (a file written
    // anew is a new inode; one changed in place has new times). An absent file is a version too.
    struct FileVersion {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileVersion &) const = default;
    };
    [[nodiscard]] std::optional<FileVersion> fileVersion() const;

    QString m_path;
    detail::StoreFile m_file;
    QMutex m_lock;
    // The facts as last read, and the version of the file they were read from: each version of
    // the file is read and parsed once, not at every call (guarded by m_lock).
    std::optional<FileVersion> m_readVersion;
    QList<Fact> m_read;
};

} // namespace mivel
