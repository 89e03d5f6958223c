#pragma once

// The desktop's file index, asked before a folder is walked. An index answers only what it can
// answer completely for the folder asked about; anything else is `std::nullopt`, and the search
// then walks the folder itself.

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

struct IndexQuery {
    QString folder;           // real, absolute path
    QString nameContains;     // empty: no name filter
    QStringList extensions;   // lower case, no dot; empty: any
};

class FileIndex
{
public:
    virtual ~FileIndex() = default;
    // Paths below the folder whose names may match (the caller reads and filters each one
    // again). None when the index can't answer for that folder in full: no index, an old one,
    // a folder it doesn't cover, a query it can't express, or an answer that was cut off.
    // Blocking: runs on a worker thread.
    [[nodiscard]] virtual std::optional<QStringList> candidates(const IndexQuery &query) = 0;
};

// plocate's database, used when it is younger than a day and lists something inside the
// folder. Names
// go to plocate as literal patterns in an argument list; a name with glob characters, or an
// extension with anything but letters, digits, "+", "-" and "_", is left to the walk.
class PlocateIndex final : public FileIndex
{
public:
    // `database` empty: plocate's default database; `program` empty: plocate on PATH.
    explicit PlocateIndex(QString database = {}, QString program = {});
    std::optional<QStringList> candidates(const IndexQuery &query) override;

    static constexpr qint64 kMaxAgeSeconds = 24 * 60 * 60;

private:
    QString m_database;
    QString m_program;
};

} // namespace mivel
