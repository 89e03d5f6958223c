#pragma once

// The one list of secret places: the folders and files that hold keys, passwords, sign-in
// tokens, saved browser and mail profiles, shell histories and Mivel's own data. Every tool that
// reads, moves, copies or archives files asks the user every time it would reach one, and the
// screen memory never records file events inside one.
//
// Places are matched by real path: the path given and the place are both resolved (links
// followed for the part that exists, "." and ".." removed), so a link into a secret folder,
// or a home folder reached through a link, can't get round the list.

#include <QList>
#include <QString>

#include <optional>

namespace mivel {

struct SecretPlace {
    QString shown; // the place as the user knows it: "~/.ssh", "/etc/shadow"
    QString what;  // what it holds, to name in a question: "your SSH keys"
    bool operator==(const SecretPlace &) const = default;
};

class SecretPlaces
{
public:
    // One entry of the list: a path below the home folder ("~/.ssh") or an absolute one
    // ("/etc/shadow"); its last part may hold "*" for any run of characters ("/etc/ssh/*_key").
    struct Entry {
        const char *path;
        const char *what;
    };
    [[nodiscard]] static const QList<Entry> &entries();

    // Mivel's own data folders: the app's and, in a test run, the test run's.
    [[nodiscard]] static QStringList dataFolders();

    // Against the user's home folder and Mivel's own data folders.
    SecretPlaces();
    // Against a given home folder (empty: the user's) and data folders.
    SecretPlaces(QString home, QStringList dataFolders = SecretPlaces::dataFolders());

    // The secret place `path` (absolute) is or lies in; none when it's in none.
    [[nodiscard]] std::optional<SecretPlace> placeOf(const QString &path) const;
    // placeOf for a path known to be real already (a walk that follows no links): no look-up on disk.
    [[nodiscard]] std::optional<SecretPlace> placeOfRealPath(const QString &real) const { return match(real, false); }
    // The secret place `path` is or lies in, or else one lying inside the folder `path`
    // (archiving or moving a folder takes what it holds); none when it touches none.
    [[nodiscard]] std::optional<SecretPlace> touchedBy(const QString &path) const;

    // The must-ask reason for a tool that `verb`s the place: "it reads ~/.ssh (your SSH keys)".
    [[nodiscard]] static QString reason(const QString &verb, const SecretPlace &place);

private:
    struct Resolved {
        QString pattern; // a real path; "*" in the last part
        SecretPlace place;
    };
    [[nodiscard]] std::optional<SecretPlace> match(const QString &real, bool inside) const;

    QList<Resolved> m_places;
};

} // namespace mivel
