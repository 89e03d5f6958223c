#pragma once

// The desktop's file index over D-Bus: Tracker 3's file miner
// ("org.freedesktop.Tracker3.Miner.Files"), asked through its SPARQL endpoint
// (org.freedesktop.Tracker3.Endpoint.Query, results on a pipe) with every value from the model
// bound as a parameter, never spliced into the query text. It answers only while the miner is
// running (it is never started), idle (a miner still crawling knows part of the tree), and for
// folders inside one of its recursively indexed folders.

#include "files/fileindex.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel {

class TrackerIndex final : public FileIndex
{
public:
    static constexpr auto kService = "org.freedesktop.Tracker3.Miner.Files";
    // Folders indexed with everything below them, absolute.
    using Roots = std::function<QStringList()>;

    // `roots` empty: the miner's own setting (index-recursive-directories, read with gsettings).
    explicit TrackerIndex(QDBusConnection bus = QDBusConnection::sessionBus(), Roots roots = {});
    std::optional<QStringList> candidates(const IndexQuery &query) override;

    // The SPARQL text and its bound parameters for a query (no model text in the first).
    struct Statement {
        QString sparql;
        QVariantMap parameters;
    };
    [[nodiscard]] static std::optional<Statement> statement(const IndexQuery &query);

    // The rows of an endpoint's cursor stream (per row: int32 column count, the columns' int32
    // types, their int32 end offsets, then the NUL-separated values; a count of 0 ends it).
    // None when the stream is malformed.
    [[nodiscard]] static std::optional<QList<QStringList>> parseCursor(const QByteArray &stream);

    // The recursive folders the miner's setting names ("&DOCUMENTS", "$HOME/x", paths).
    [[nodiscard]] static QStringList resolveRoots(const QStringList &setting);

private:
    QDBusConnection m_bus;
    Roots m_roots;
};

// Asks each index in turn and takes the first answer.
class IndexChain final : public FileIndex
{
public:
    explicit IndexChain(QList<FileIndex *> indexes);
    std::optional<QStringList> candidates(const IndexQuery &query) override;

private:
    QList<FileIndex *> m_indexes;
};

} // namespace mivel
