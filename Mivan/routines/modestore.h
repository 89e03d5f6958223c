#pragma once

// The saved modes, kept in "modes.json" of the data folder.
//
//   ModeStore modes(dataFolder());
//   for (const Mode &mode : modes.list()) ...          // in stored order
//   connect(&modes, &ModeStore::changed, ...);         // after every save, on the saving thread
//   QCoro::Task<ModeOutcome> done = modes.run(mode.id, QStringLiteral("Home"));
//
// Running goes through the runner the app hands in (`useRunner`, the tool registry's
// `ModeRunner`), so this library needs no tools of its own.

#include "app/privatestore.h"
#include "routines/mode.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <expected>
#include <functional>

namespace mivel {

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
    // Takes out the mode with that id (none stored: nothing) and saves; a save that fails keeps it.
    std::expected<void, QString> remove(const QUuid &id);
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
