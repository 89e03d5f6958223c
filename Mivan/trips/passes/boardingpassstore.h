#pragma once

// The kept boarding passes: "boarding-passes.json" (the list) and the folder "boarding-passes"
// holding each wallet pass exactly as it came ("<id>.pkpass", mode 0600, folder 0700), both in
// the data folder. Adding prunes passes whose day is more than 48 hours gone (with their
// wallet files); the coming passes are those of the last 30 hours on. Any thread.

#include "app/privatestore.h"
#include "trips/passes/boardingpass.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

class BoardingPassStore
{
public:
    static constexpr qint64 kPruneSeconds = 172'800;   // 48 hours
    static constexpr qint64 kUpcomingSeconds = 108'000; // 30 hours

    // The list file and wallet folder in `baseFolder` (the data folder); no base folder keeps
    // the list in memory and no wallet files.
    explicit BoardingPassStore(std::optional<QString> baseFolder);

    // Keeps `pass` (and its wallet pass file when given); true when its id was new. Replaces a
    // pass of the same id in place, keeping its wallet file name when the new one has none.
    bool add(BoardingPass pass, const std::optional<QByteArray> &walletData, const QDateTime &now);

    // Passes whose day is after now minus 30 hours, earliest first (equal days in list order).
    [[nodiscard]] QList<BoardingPass> upcoming(const QDateTime &now) const;

    // Every kept pass in list order.
    [[nodiscard]] QList<BoardingPass> passes() const { return m_store.value(); }

    // The folder of wallet pass files, when there is one.
    [[nodiscard]] const std::optional<QString> &folder() const { return m_folder; }

    // The path of a pass's wallet file, when it has one with a sound name.
    [[nodiscard]] std::optional<QString> walletPath(const BoardingPass &pass) const;

    // Merges `pass` into `list` and prunes it; the wallet file names of pruned passes (only
    // names their id gives) are added to `unused`. True when the id was new.
    static bool merge(QList<BoardingPass> &list, BoardingPass pass, const QDateTime &now, QStringList &unused);

    // The id a pass is kept under in `list`: its own, else that of a pass kept without a recorded
    // day of the same flight, day and passenger (kept under the id an earlier version gave, its day read on the
    // computer's zone; the pass keeps that id, its notice's key and its wallet file's name);
    // none when it is new.
    [[nodiscard]] static std::optional<QString> keptId(const QList<BoardingPass> &list, const BoardingPass &pass);

    // The one name a pass's wallet file may have: its id (letters, digits, "-", "_") and ".pkpass".
    [[nodiscard]] static std::optional<QString> walletName(const QString &id);

private:
    std::optional<QString> m_folder;
    PrivateStore<QList<BoardingPass>> m_store;
};

} // namespace mivel
