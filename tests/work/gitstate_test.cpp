// The git state of real repositories made with git in temporary folders (clean, dirty with a
// rename, detached, without commits, a worktree, a latin-1 commit), one whose own config names
// a filter, a text conversion and a file-system monitor that would touch a canary file, a git
// that never answers, and git's output as read.
#include "work/gitstate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace mivel::work;

namespace {

const QString kGit = QStringLiteral("/usr/bin/git");

void git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GIT_AUTHOR_NAME", "T");
    environment.insert("GIT_AUTHOR_EMAIL", "t@example.org");
    environment.insert("GIT_COMMITTER_NAME", "T");
    environment.insert("GIT_COMMITTER_EMAIL", "t@example.org");
    environment.insert("GIT_COMMITTER_DATE", "1760000000 +0000");
    environment.insert("GIT_AUTHOR_DATE", "1760000000 +0000");
    process.setProcessEnvironment(environment);
    process.start(kGit, QStringList{"-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false"} + arguments);
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString() << process.readAllStandardError().toStdString();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString repo(QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    git(path, {"init", "-q"});
    return path;
}

void commit(const QString &path, const QString &message, const QStringList &extra = {})
{
    write(path + "/a.txt", "one\n");
    write(path + "/b.txt", "two\n");
    git(path, {"add", "-A"});
    git(path, QStringList{"commit", "-q", "-m", message} + extra);
}

} // namespace

TEST(GitState, RealRepositories)
{
    if (!QFile::exists(kGit))
        GTEST_FAIL() << "git isn't installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString clean = repo(dir, "clean");
    commit(clean, "First words");
    const auto cleanState = readGitState(clean, kGit);
    ASSERT_TRUE(cleanState);
    EXPECT_EQ(cleanState->branch, QStringLiteral("main"));
    EXPECT_EQ(cleanState->changed, 0);
    EXPECT_EQ(cleanState->subject, QStringLiteral("First words"));
    EXPECT_EQ(cleanState->committed, QDateTime::fromSecsSinceEpoch(1760000000, Qt::UTC));

    // Dirty: one changed, one renamed (staged), one untracked: three paths.
    const QString dirty = repo(dir, "dirty");
    commit(dirty, QString(100, QLatin1Char('s')));
    write(dirty + "/a.txt", "changed\n");
    git(dirty, {"mv", "b.txt", "c.txt"});
    write(dirty + "/new.txt", "new\n");
    const auto dirtyState = readGitState(dirty, kGit);
    ASSERT_TRUE(dirtyState);
    EXPECT_EQ(dirtyState->changed, 3);
    // A long subject is kept to its first 80 characters.
    EXPECT_EQ(*dirtyState->subject, QString(80, QLatin1Char('s')));

    const QString detached = repo(dir, "detached");
    commit(detached, "one");
    git(detached, {"checkout", "-q", "--detach"});
    const auto detachedState = readGitState(detached, kGit);
    ASSERT_TRUE(detachedState);
    EXPECT_TRUE(detachedState->branch.startsWith(QStringLiteral("detached at "))) << detachedState->branch.toStdString();

    const QString empty = repo(dir, "empty");
    write(empty + "/x", "x");
    const auto emptyState = readGitState(empty, kGit);
    ASSERT_TRUE(emptyState);
    EXPECT_EQ(emptyState->changed, 1);
    EXPECT_FALSE(emptyState->subject);
    EXPECT_FALSE(emptyState->committed);

    // A worktree: ".git" is a file; the walk from a folder inside finds it.
    git(clean, {"worktree", "add", "-q", dir.path() + "/tree", "-b", "side"});
    QDir().mkpath(dir.path() + "/tree/deep/er");
    EXPECT_EQ(gitRoot(dir.path() + "/tree/deep/er"), dir.path() + "/tree");
    const auto treeState = readGitState(dir.path() + "/tree", kGit);
    ASSERT_TRUE(treeState);
    EXPECT_EQ(treeState->branch, QStringLiteral("side"));

}

TEST(GitState, LatinOneSubject)
{
    if (!QFile::exists(kGit))
        GTEST_FAIL() << "git isn't installed";
    QTemporaryDir dir;
    const QString latin = dir.path() + "/latin";
    QDir().mkpath(latin);
    git(latin, {"init", "-q"});
    write(latin + "/a.txt", "a");
    write(dir.path() + "/msg", "Caf\xe9 fix\n");
    git(latin, {"add", "a.txt"});
    git(latin, {"-c", "i18n.commitEncoding=ISO-8859-1", "commit", "-q", "-F", dir.path() + "/msg"});
    const auto state = readGitState(latin, kGit);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->subject, QStringLiteral("Café fix"));
}

TEST(GitState, ARepositoryWhoseConfigNamesAProgramGetsNoStateAndRunsNothing)
{
    if (!QFile::exists(kGit))
        GTEST_FAIL() << "git isn't installed";
    QTemporaryDir dir;
    const QString canary = dir.path() + "/canary";
    const QString script = dir.path() + "/touch.sh";
    write(script, "#!/bin/sh\ntouch " + canary.toUtf8() + "\ncat\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        const char *name;
        QStringList config;
    };
    const std::vector<Case> cases = {
        {"a clean filter", {"filter.lfs.clean", script}},
        {"a text conversion", {"diff.bin.textconv", script}},
        {"a pager", {"core.pager", script}},
        {"an include", {"include.path", dir.path() + "/other.cfg"}},
        {"a file-system monitor program", {"core.fsmonitor", script}},
    };
    for (const Case &c : cases) {
        const QString path = dir.path() + "/" + QString::fromUtf8(c.name).replace(' ', '-');
        QDir().mkpath(path);
        git(path, {"init", "-q"});
        commit(path, "one");
        write(path + "/.gitattributes", "* filter=lfs diff=bin\n");
        write(path + "/a.txt", "changed\n");
        git(path, QStringList{"config"} + c.config);
        QFile::remove(canary);
        EXPECT_FALSE(readGitState(path, kGit)) << c.name;
        EXPECT_FALSE(QFile::exists(canary)) << c.name;
    }
    // A monitor switched on as a plain boolean is overridden, not refused.
    const QString on = dir.path() + "/on";
    QDir().mkpath(on);
    git(on, {"init", "-q"});
    commit(on, "one");
    git(on, {"config", "core.fsmonitor", "true"});
    EXPECT_TRUE(readGitState(on, kGit));
}

TEST(GitState, AGitThatNeverAnswersEndsAtTheTimeOut)
{
    QTemporaryDir dir;
    const QString fake = dir.path() + "/git";
    write(fake, "#!/bin/sh\ntrap '' TERM\nsleep 30\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(readGitState(dir.path(), fake, std::chrono::milliseconds(300)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(GitOutput, WhatIsRead)
{
    EXPECT_EQ(countChanged(QByteArray(" M a\0R  new\0old\0?? x\0", 21)), 3);
    EXPECT_EQ(countChanged(QByteArray()), 0);
    EXPECT_EQ(countChanged(QByteArray("garbage")), 0);
    const auto commit = parseLastCommit(QByteArray("1760000000\0Fix \x1b[31mred\x1b[0m\n", 28));
    ASSERT_TRUE(commit);
    EXPECT_FALSE(commit->subject.contains(QChar(0x1b)));
    // The cut counts characters as the user sees them: an accent is never cut off its letter.
    const QString accented = QString(79, QLatin1Char('a')) + QStringLiteral("e\u0301") + QStringLiteral("tail");
    const auto cut = parseLastCommit(QByteArray("1760000000", 10) + '\0' + accented.toUtf8());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->subject, QString(79, QLatin1Char('a')) + QStringLiteral("e\u0301"));
    EXPECT_FALSE(parseLastCommit("no time"));
    EXPECT_FALSE(parseLastCommit(QByteArray("-5\0x", 4)));
    EXPECT_TRUE(namesProgram(QByteArray("local\0filter.x.smudge\ncat\0", 26)));
    EXPECT_FALSE(namesProgram(QByteArray("global\0core.pager\nless\0", 23))); // the user's own
    EXPECT_FALSE(namesProgram(QByteArray("local\0core.bare\nfalse\0", 22)));
    EXPECT_TRUE(namesProgram(QByteArray("worktree\0includeif.gitdir:/x.path\n/y\0", 37)));
    EXPECT_EQ(gitRoot(QStringLiteral("/")), std::nullopt);
    EXPECT_EQ(gitRoot(QStringLiteral("relative/path")), std::nullopt);
}
