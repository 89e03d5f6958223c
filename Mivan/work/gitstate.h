#pragma once

// The git state of a project folder: its branch, how many paths are changed or untracked and
// the newest commit. Repositories come from folders found on the computer (agents' and servers'
// working folders, token logs), so they are not trusted: git runs with its file-system monitor,
// hooks, pager and optional locks off, without a terminal, and a repository whose own config
// names a program (filters, diff text conversion, pagers, includes, ssh or editor commands) gets
// no state at all. Blocking (each git run up to its time-out): for worker threads.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace mivel::work {

struct GitState {
    QString branch; // the branch, or "detached at <short hash>"
    int changed = 0; // changed and untracked paths, from git's standard output only
    std::optional<QString> subject; // the newest commit's subject; none in a repository without commits
    std::optional<QDateTime> committed;
    bool operator==(const GitState &) const = default;
};

// The nearest folder from `folder` up that holds ".git" (a folder, or a file as in a worktree);
// none when there is none. Stops at "/".
[[nodiscard]] std::optional<QString> gitRoot(const QString &folder);

// The arguments that go before every git command: the repository and the switches that keep a
// repository's own settings from running anything.
[[nodiscard]] QStringList safeGitArguments(const QString &root);

// ---- git's output (pure) ----
// `config --list -z --show-scope`: whether a key of the repository's own config ("local" or
// "worktree" scope) names a program or another file to read.
[[nodiscard]] bool namesProgram(const QByteArray &configList);
// Whether one config key (lower case as git lists it) names a program or a file to include.
[[nodiscard]] bool isProgramKey(const QString &key);
// `status --porcelain=v1 -z`: the number of paths (a rename or copy counts once).
[[nodiscard]] int countChanged(const QByteArray &porcelain);
// `log -1 --format=%ct%x00%s`: the commit time and subject (plain text, at most 200
// characters, without control characters); none when it isn't that.
struct Commit {
    QDateTime at;
    QString subject;
    bool operator==(const Commit &) const = default;
};
[[nodiscard]] std::optional<Commit> parseLastCommit(const QByteArray &output);

// Reads the state of the repository at `root` with the git at `git` (absolute), each run within
// `timeout`. None when git isn't there, `root` isn't a repository, its config names a program,
// or the status run didn't finish in time.
[[nodiscard]] std::optional<GitState> readGitState(const QString &root, const QString &git = QStringLiteral("/usr/bin/git"),
                                                   std::chrono::milliseconds timeout = std::chrono::seconds(4));

} // namespace mivel::work
