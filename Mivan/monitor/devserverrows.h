#pragma once

// The development servers and containers the computer page lists, and the pure readers of the
// outside text they come from: lsof's field output ("-F pcn") and docker's "{{json .}}" rows of
// "ps" and "stats". Names from outside lose their control characters here, so every view and
// reply gets plain text. Pure; any thread.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <utility>

namespace mivel {

// A TCP server of the user's own account.
struct DevServer {
    std::int32_t pid = 0;
    QString command;             // the process's name (its comm), plain text
    QList<int> ports;            // listening ports, each once, ascending; may be empty
    std::optional<QString> folder; // its working folder; none when unreadable, empty or "/"
    QString project;             // the enclosing git repository's name, else the folder's, else `command`
    double cpu = 0;              // percent of one core since the previous scan of this process (0 at its first)
    bool connected = false;      // holds an established TCP connection
    std::optional<double> idleSince; // seconds since 1970; none while in use
    bool service = false;        // kept running by systemd (it runs in a service unit)
    // The process's start (clock ticks after boot): a stop is sent only while the pid is still
    // this process. Not part of equality.
    std::uint64_t startTime = 0;
    bool operator==(const DevServer &o) const
    {
        return pid == o.pid && command == o.command && ports == o.ports && folder == o.folder && project == o.project &&
               cpu == o.cpu && connected == o.connected && idleSince == o.idleSince && service == o.service;
    }
};

// A running Docker container, as docker describes it.
struct Container {
    QString id;     // 12 to 64 hex digits
    QString name;   // "Names", else the id
    QString image;
    double cpu = 0; // percent, from the matching stats row
    QString memory; // in use, as docker writes it ("120MiB")
    QString ports;
    QString status;
    bool operator==(const Container &) const = default;
};

// One socket of lsof's field output.
struct LsofSocket {
    std::int32_t pid = 0;
    QString command;
    std::optional<int> port; // the local port; none when the address has no number
    bool operator==(const LsofSocket &) const = default;
};

// lsof "-F pcn": "p<pid>", "c<command>", "n<address>" lines (others ignored); each "n" line of a
// valid pid gives one record, its port the local side's last ":" piece.
[[nodiscard]] QList<LsofSocket> parseLsofFields(const QString &text);

// The "stats" rows by container id, in the order docker wrote them (the first of an id wins).
using DockerStats = QList<std::pair<QString, QHash<QString, QString>>>;
[[nodiscard]] DockerStats parseDockerStats(const QString &text);
// One "ps" row with its stats (matched by either id being a prefix of the other); none when the
// line isn't an object of strings with a container id of 12 to 64 hex digits.
[[nodiscard]] std::optional<Container> parseDockerRow(const QString &line, const DockerStats &stats);
// Every "ps" row, in docker's order.
[[nodiscard]] QList<Container> parseDockerRows(const QString &psText, const DockerStats &stats);
// "12.34%" → 12.34; anything that isn't wholly a finite number once "%" is removed → 0.
[[nodiscard]] double dockerPercent(const QString &text);
// A container id docker can be asked to stop: 12 to 64 hex digits, nothing else.
[[nodiscard]] bool isContainerId(const QString &id);

// A name from outside as plain text: control characters, line and paragraph separators and
// direction overrides taken out, at most 200 characters.
[[nodiscard]] QString plainName(const QString &name);

// Rows kept where they were shown while the pointer is over their list (or a confirmation about
// one of them is open), so a click lands on the row aimed at: each row of `shown` (the rows as
// they were shown when the hold began) keeps its place, as it is now, or, when it has gone since,
// as it was shown with "gone" set, for the view to draw greyed with its buttons off; new rows
// follow in their own order. Rows are told apart by `key`. With `inner`, the list each row holds
// under that name (a project's servers) is held the same way, its rows told apart by `innerKey`.
[[nodiscard]] QVariantList heldOrder(const QVariantList &rows, const QVariantList &shown, const QString &key,
                                     const QString &inner = {}, const QString &innerKey = {});

} // namespace mivel
