#pragma once

// Modes: a named list of tool steps run together ("Night": dark mode on, volume 20%, pause the
// music), kept in "modes.json" of the data folder, and what one step does in words.
//
//   ModeStore modes(dataFolder());
//   for (const Mode &mode : modes.list()) ...          // in stored order
//   connect(&modes, &ModeStore::changed, ...);         // after every save, on the saving thread
//   QCoro::Task<ModeOutcome> done = modes.run(mode.id, QStringLiteral("Home"));
//
// Running goes through the runner the app hands in (`useRunner`, the tool registry's
// `ModeRunner`), so this library needs no tools of its own.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "routines/routine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {

// One step: the agent tool to call and its arguments as the text of one JSON object.
struct ModeStep {
    QString tool;
    QString argsJSON;
    bool operator==(const ModeStep &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("tool", &ModeStep::tool), json::field("argsJSON", &ModeStep::argsJSON)};
    }
};

struct Mode {
    QUuid id;
    QString name;
    QString symbol; // the symbol name shown beside it
    QList<ModeStep> steps;
    QDateTime created;
    std::optional<QDateTime> lastRun;
    bool operator==(const Mode &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Mode::id),         json::field("name", &Mode::name),
                          json::field("symbol", &Mode::symbol), json::field("steps", &Mode::steps),
                          json::field("created", &Mode::created), json::field("lastRun", &Mode::lastRun)};
    }
};

// What running a mode did: each step's text in `done`, or in `failed` with the first 120
// characters of its error in brackets; the undo entry grouping what the steps changed.
struct ModeOutcome {
    Mode mode;
    QStringList done;
    QStringList failed;
    std::optional<QUuid> undoID;
    bool operator==(const ModeOutcome &) const = default;
};

// "3 steps done", "1 step done", or "2 done · couldn't: Volume 20% (no sound server)".
[[nodiscard]] QString outcomeSummary(const ModeOutcome &outcome);

// A step in words: "Dark mode on", "Volume 20%", "Mute the sound", "Pause music", "Open the
// workspace “Writing”"; a tool it has no words for is named by its tool ("Home set").
[[nodiscard]] QString stepText(const QString &tool, const QString &argsJSON);

// The first of `modes` the user's text names: the text lower-cased, trimmed of blanks and
// punctuation, without a leading "/", "switch to ", "switch on ", "turn on ", "start ",
// "activate ", "go to " or "enter ", a leading "the ", a trailing " on", " now" or " please",
// and a trailing " mode", equal to the mode's lower-cased name. A one-word name matches only a
// text that began with "/" or ended with " mode" ("night" alone is a word, not a command).
[[nodiscard]] std::optional<Mode> namedMode(const QList<Mode> &modes, const QString &text);

class ModeStore : public QObject
{
    Q_OBJECT
public:
    using Runner = std::function<QCoro::Task<ModeOutcome>(Mode mode, QString origin)>;

    // Reads "modes.json" from `folder` at once; none: kept in memory only. Entries this build
    // can't read are kept and written back after the others; a file that isn't a JSON array is
    // set aside and the store starts without it.
    explicit ModeStore(std::optional<QString> folder, QObject *parent = nullptr);

    [[nodiscard]] static QString fileName() { return QStringLiteral("modes.json"); }

    // Every mode, in stored order.
    [[nodiscard]] QList<Mode> list() const;
    [[nodiscard]] std::optional<Mode> find(const QUuid &id) const;
    [[nodiscard]] std::optional<Mode> named(const QString &text) const { return namedMode(list(), text); }

    // Replaces the mode with the same id where it stands, or adds it at the end, and saves;
    // a save that fails changes nothing and says why.
    std::expected<void, QString> upsert(const Mode &mode);
    // Stamps the last run of the stored mode with that id (none stored: nothing).
    std::expected<void, QString> stampRun(const QUuid &id, const QDateTime &when);

    // Runs the stored mode `id` through the runner; an unknown id, or no runner, fails with
    // the reason in the outcome's `failed`.
    void useRunner(Runner runner) { m_runner = std::move(runner); }
    [[nodiscard]] QCoro::Task<ModeOutcome> run(QUuid id, QString origin);

signals:
    // After every save that reached the file, on the saving thread.
    void changed();

private:
    std::expected<void, QString> save(StoredList<Mode> before);

    PrivateStore<StoredList<Mode>> m_modes;
    Runner m_runner;
};

} // namespace mivel
