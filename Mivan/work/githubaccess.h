#pragma once

// The code feed read through GitHub's own command-line program `gh`, which the user installs and
// signs in to: one read-only GraphQL query run as a child process (no shell, no prompts, no
// update notices, no colour; its standard error apart from the answer), the answer kept for five
// minutes. `gh` keeps its own sign-in: the app never reads, copies or logs it. Found at fixed
// places only, never through PATH. Loads may come from any thread; the answer's slot is locked.

#include "work/githubfeed.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace mivel::work {

class GitHubAccess
{
public:
    struct Setup {
        QStringList candidates;          // where `gh` may be, in order
        std::chrono::milliseconds timeout{30000};
        QStringList environment;         // "NAME=value" beyond the quiet ones
    };

    // The places `gh` is installed: Debian's, /usr/local's, Homebrew on Linux's, the user's own
    // and the snap's.
    [[nodiscard]] static QStringList candidates(const QString &home);
    // The first candidate that is an executable file; it is never run here.
    [[nodiscard]] static std::optional<QString> ghPath(const QStringList &candidates);
    // The one argument after "api graphql -f": "query=" and the query document.
    [[nodiscard]] static QString queryArgument();
    // What `gh` is told besides: no prompts, no update notices, no colour, no pager.
    [[nodiscard]] static QStringList quietEnvironment();

    explicit GitHubAccess(Setup setup);

    // The feed, or why not: within five minutes of a good answer that answer (also with the clock
    // set back); else one run of `gh`. A failure is never kept, and never replaces a good answer.
    // `access` is kept while `gh` runs.
    [[nodiscard]] static QCoro::Task<GitHubFeed::Result> load(std::shared_ptr<GitHubAccess> access, QDateTime now);
    // What `gh` ended with, turned into the feed or the problem (the answer on standard output,
    // the complaints on standard error).
    [[nodiscard]] static GitHubFeed::Result interpret(int status, const QByteArray &output, const QByteArray &error);

    // How many times `gh` was run (tests).
    [[nodiscard]] int runs() const;

private:
    Setup m_setup;
    mutable QMutex m_lock; // guards the two below
    std::optional<std::pair<QDateTime, GitHubFeed::Feed>> m_last;
    int m_runs = 0;
};

} // namespace mivel::work
