// The Claude Code account's limits through its status line: reading the limits file, the
// script run by the real shells (dash and bash, `sh -n`, shellcheck) on the input Claude Code
// gives it, and install and remove against the user's own settings.json kept byte for byte.
#include "codingagents/claudelimits.h"

#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace mivel::test {
namespace {

using Limit = ClaudeLimits::Limit;

QDateTime secs(qint64 s)
{
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct Ran {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Ran run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The status-line command of settings.json as Claude Code runs it: through the shell, with its
// input on standard input.
Ran runStatusLine(const QString &shell, const QString &folder, const QByteArray &input)
{
    const QJsonObject settings = QJsonDocument::fromJson(readAll(folder + "/settings.json")).object();
    const QString command = settings.value("statusLine").toObject().value("command").toString();
    return run(shell, {"-c", command}, input);
}

// ---- reading -------------------------------------------------------------------------------

struct ParseCase {
    const char *name;
    QByteArray file;
    std::optional<Limit> session;
    std::optional<Limit> week;
    bool none = false;
};

TEST(ClaudeLimitsRead, TakesEachWindowAsTheStatusLineGivesIt)
{
    const QDateTime now = secs(1'700'000'000);
    const QDateTime at = secs(1'699'999'000);
    const std::vector<ParseCase> cases = {
        {"both windows",
         R"({"rate_limits":{"five_hour":{"used_percentage":14.5,"resets_at":1700003600},"seven_day":{"used_percentage":3,"resets_at":1700500000}}})",
         Limit{14.5, secs(1'700'003'600)}, Limit{3, secs(1'700'500'000)}},
        {"milliseconds",
         R"({"rate_limits":{"seven_day":{"used_percentage":50,"resets_at":1800000000000}}})", std::nullopt,
         Limit{50, secs(1'800'000'000)}},
        {"over 100 and under 0 are clamped",
         R"({"rate_limits":{"five_hour":{"used_percentage":130,"resets_at":1700003600},"seven_day":{"used_percentage":-5,"resets_at":1700500000}}})",
         Limit{100, secs(1'700'003'600)}, Limit{0, secs(1'700'500'000)}},
        {"the session window has reset, the week has not",
         R"({"rate_limits":{"five_hour":{"used_percentage":90,"resets_at":1699990000},"seven_day":{"used_percentage":40,"resets_at":1700500000}}})",
         std::nullopt, Limit{40, secs(1'700'500'000)}},
        {"a reset at this very moment no longer holds",
         R"({"rate_limits":{"five_hour":{"used_percentage":90,"resets_at":1700000000},"seven_day":{"used_percentage":40,"resets_at":1700500000}}})",
         std::nullopt, Limit{40, secs(1'700'500'000)}},
        {"both windows have reset",
         R"({"rate_limits":{"five_hour":{"used_percentage":90,"resets_at":1699990000},"seven_day":{"used_percentage":40,"resets_at":1699000000}}})",
         std::nullopt, std::nullopt, true},
        {"no rate_limits", R"({"model":{"id":"claude-opus-4-1"}})", std::nullopt, std::nullopt, true},
        {"rate_limits not an object", R"({"rate_limits":[1,2]})", std::nullopt, std::nullopt, true},
        {"not JSON", "rate limits: 14%", std::nullopt, std::nullopt, true},
        {"a top-level array", R"([{"rate_limits":{}}])", std::nullopt, std::nullopt, true},
        {"empty", "", std::nullopt, std::nullopt, true},
        {"figures as text",
         R"({"rate_limits":{"five_hour":{"used_percentage":"14","resets_at":1700003600},"seven_day":{"used_percentage":3,"resets_at":"1700500000"}}})",
         std::nullopt, std::nullopt, true},
        {"a reset beyond any calendar",
         R"({"rate_limits":{"five_hour":{"used_percentage":1,"resets_at":1e300},"seven_day":{"used_percentage":2,"resets_at":1700500000}}})",
         std::nullopt, Limit{2, secs(1'700'500'000)}},
        {"a window without its figures",
         R"({"rate_limits":{"five_hour":{"used_percentage":1},"seven_day":{"used_percentage":2,"resets_at":1700500000}}})",
         std::nullopt, Limit{2, secs(1'700'500'000)}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = ClaudeLimits::parse(c.file, at, now);
        if (c.none) {
            EXPECT_FALSE(snapshot.has_value());
            continue;
        }
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->session, c.session);
        EXPECT_EQ(snapshot->week, c.week);
        EXPECT_EQ(snapshot->at, at);
    }
}

TEST(ClaudeLimitsRead, TheFileGivesItsModificationTimeAndNothingWhenUnusable)
{
    TempFolder home;
    const QString folder = home.file(".claude");
    const QDateTime now = secs(1'700'000'000);
    EXPECT_FALSE(ClaudeLimits::read(folder, now)) << "no limits file";

    const QString limits = folder + "/mivel-limits.json";
    writeFile(limits, R"({"rate_limits":{"five_hour":{"used_percentage":20,"resets_at":1700003600}}})");
    ASSERT_TRUE(ClaudeLimits::read(folder, now));
    EXPECT_EQ(ClaudeLimits::read(folder, now)->session, (Limit{20, secs(1'700'003'600)}));
    // Replaced as the script replaces it, within the same second and with the same size: the
    // new figures, not those read before.
    const QString next = limits + ".next";
    writeFile(next, R"({"rate_limits":{"five_hour":{"used_percentage":21,"resets_at":1700003600}}})");
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(limits).constData()), 0);
    ASSERT_TRUE(ClaudeLimits::read(folder, now));
    EXPECT_EQ(ClaudeLimits::read(folder, now)->session->used, 21);
    EXPECT_FALSE(ClaudeLimits::read(folder, secs(1'700'003'600))) << "the window reset since";

    QFile file(limits);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(secs(1'699'998'000), QFileDevice::FileModificationTime));
    file.close();
    const auto snapshot = ClaudeLimits::read(folder, now);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at, secs(1'699'998'000)) << "the time of the figures, not of reading";

    // Garbage, a file far larger than Claude Code's object, and a FIFO nobody writes to.
    writeFile(limits, "\x00\xff{{{");
    EXPECT_FALSE(ClaudeLimits::read(folder, now));
    writeFile(limits, R"({"rate_limits":{"five_hour":{"used_percentage":20,"resets_at":1700003600}},"pad":")"
                          + QByteArray(ClaudeLimits::maxLimitsBytes, 'x') + "\"}");
    EXPECT_FALSE(ClaudeLimits::read(folder, now));
    ASSERT_TRUE(QFile::remove(limits));
    ASSERT_EQ(::mkfifo(QFile::encodeName(limits).constData(), 0600), 0);
    EXPECT_FALSE(ClaudeLimits::read(folder, now)) << "returns at once, without waiting for a writer";
}

// ---- the script ------------------------------------------------------------------------------

TEST(ClaudeLimitsScript, QuotesThePreviousCommandAndNeverRunsItself)
{
    const QString folder = "/home/me/.claude";
    const QString withQuote = "printf '%s' \"it's mine\"";
    const QString text = ClaudeLimits::script(folder, withQuote);
    EXPECT_TRUE(text.endsWith("| sh -c 'printf '\\''%s'\\'' \"it'\\''s mine\"'\n")) << qPrintable(text);
    EXPECT_TRUE(text.startsWith("#!/bin/sh\n"));
    EXPECT_FALSE(ClaudeLimits::script(folder, std::nullopt).contains("sh -c"));
    // A saved command that names the script would make each redraw start it again without end.
    EXPECT_FALSE(ClaudeLimits::script(folder, "bash ~/.claude/mivel-statusline.sh | cat").contains("sh -c"));

    EXPECT_EQ(ClaudeLimits::command(folder), "/home/me/.claude/mivel-statusline.sh");
    EXPECT_EQ(ClaudeLimits::command("/home/my name/it's/.claude"),
              "'/home/my name/it'\\''s/.claude/mivel-statusline.sh'");
}

TEST(ClaudeLimitsScript, PassesShellChecks)
{
    TempFolder dir;
    const QString shellcheck = QStandardPaths::findExecutable("shellcheck");
    for (const auto &previous : {std::optional<QString>(), std::optional<QString>("jq -r '.model.display_name'")}) {
        SCOPED_TRACE(previous ? "with the user's command" : "alone");
        const QString path =
            dir.write("mivel-statusline.sh", ClaudeLimits::script("/home/my name/it's/.claude", previous).toUtf8());
        for (const QString &shell : {QStringLiteral("/bin/sh"), QStringLiteral("/bin/dash"), QStringLiteral("/bin/bash")}) {
            const Ran checked = run(shell, {"-n", path});
            EXPECT_EQ(checked.exitCode, 0) << qPrintable(shell) << checked.err.constData();
        }
        if (!shellcheck.isEmpty()) {
            const Ran checked = run(shellcheck, {"-s", "sh", path});
            EXPECT_EQ(checked.exitCode, 0) << checked.out.constData();
        }
    }
}

// Installed in a home folder with a space and a quote in its name, over a status line of the
// user's that reads the same input: the real shells run the command settings.json names, the
// limits file holds the input whole and reads back, and the user's status line still shows.
TEST(ClaudeLimitsScript, RunByTheShellKeepsTheFiguresAndShowsTheUsersStatusLine)
{
    TempFolder root;
    const QString folder = root.file("my home/it's/.claude");
    writeFile(folder + "/settings.json", R"({
  "statusLine": {
    "type": "command",
    "command": "printf '%s' \"it's \"; jq -r '.model.display_name'"
  }
}
)");
    ASSERT_TRUE(ClaudeLimits::install(folder)) << "install";
    const QByteArray input = readFixture("codingagents/statusline-input.json").trimmed();
    ASSERT_TRUE(input.contains("rate_limits"));
    for (const QString &shell : {QStringLiteral("/bin/dash"), QStringLiteral("/bin/bash")}) {
        SCOPED_TRACE(qPrintable(shell));
        QFile::remove(folder + "/mivel-limits.json");
        const Ran shown = runStatusLine(shell, folder, input);
        EXPECT_EQ(shown.exitCode, 0) << shown.err.constData();
        EXPECT_EQ(shown.out, "it's Opus\n");
        EXPECT_EQ(readAll(folder + "/mivel-limits.json"), input);
        EXPECT_EQ(QFileInfo(folder + "/mivel-limits.json").permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
            << "the session facts are the user's own";
        const auto snapshot = ClaudeLimits::read(folder, secs(1'785'680'000));
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->session, (Limit{14, secs(1'785'689'400)}));
        EXPECT_EQ(snapshot->week, (Limit{3, secs(1'786'273'200)}));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/mivel-statusline.sh").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "run by the user's own Claude Code only";
    EXPECT_TRUE(QFileInfo(folder + "/mivel-statusline.sh").isExecutable());
    // Nothing is left beside the limits file.
    EXPECT_EQ(QDir(folder).entryList({"mivel-limits.json.*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Many sessions redraw at once: a reader only ever sees one input whole.
TEST(ClaudeLimitsScript, SessionsRedrawingAtOnceNeverShowAHalfFile)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    ASSERT_TRUE(ClaudeLimits::install(folder));
    QList<QByteArray> inputs;
    for (int i = 0; i < 24; ++i) {
        inputs << R"({"n":)" + QByteArray::number(i) + R"(,"pad":")" + QByteArray(1'000'000, char('a' + i)) + "\"}";
        root.write(QString("in%1.json").arg(i), inputs.last());
    }
    QProcess sessions;
    sessions.setWorkingDirectory(root.path());
    sessions.start("/bin/dash", {"-c", "for round in 1 2 3; do for i in $(seq 0 23); do /bin/dash \"$1\" < in$i.json & "
                                       "done; wait; done",
                                 "sessions", folder + "/mivel-statusline.sh"});
    ASSERT_TRUE(sessions.waitForStarted());
    int seen = 0;
    while (sessions.state() != QProcess::NotRunning) {
        const QByteArray now = readAll(folder + "/mivel-limits.json");
        if (now != "<missing>") {
            ASSERT_TRUE(inputs.contains(now)) << "a half-written file of " << now.size() << " bytes";
            ++seen;
        }
        sessions.waitForFinished(1);
    }
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(inputs.contains(readAll(folder + "/mivel-limits.json")));
    EXPECT_EQ(QDir(folder).entryList({"mivel-limits.json.*"}, QDir::Files | QDir::Hidden), QStringList());
}

// ---- install and remove ----------------------------------------------------------------------

// The user's settings as they wrote them: their order, a number beyond double precision, an
// escaped slash and letter, a key given twice, a nested object on one line.
const QByteArray userSettings = R"json({
  "model": "opus",
  "cleanupPeriodDays": 12345678901234567890,
  "price": 1.50,
  "env": {"PATH_HINT": "a\/b", "NAME": "Ren\u00e9e"},
  "model": "sonnet",
  "permissions": {
    "allow": ["Bash(npm test)"]
  }
})json";

TEST(ClaudeLimitsInstall, AddsTheStatusLineAndKeepsEveryOtherByte)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    writeFile(folder + "/settings.json", userSettings + "\n");
    ASSERT_TRUE(ClaudeLimits::install(folder));

    const QString command = ClaudeLimits::command(folder);
    QByteArray expected = userSettings;
    expected.chop(2); // "\n}"
    expected += ",\n  \"statusLine\": {\n    \"type\": \"command\",\n    \"command\": \"" + command.toUtf8() + "\"\n  }\n}\n";
    EXPECT_EQ(readAll(folder + "/settings.json"), expected);
    EXPECT_FALSE(QFileInfo::exists(folder + "/mivel-statusline-previous.json")) << "the user had no status line";
    EXPECT_TRUE(ClaudeLimits::isInstalled(folder));

    // An outside reader agrees: still the user's values, and the status line is the script.
    const Ran jq = run("jq", {"-c", "[.model, .cleanupPeriodDays > 1e19, .env, .statusLine]", folder + "/settings.json"});
    EXPECT_EQ(jq.out, R"(["sonnet",true,{"PATH_HINT":"a/b","NAME":"Renée"},{"type":"command","command":")"
                          + command.toUtf8() + "\"}]\n");

    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), userSettings + "\n") << "exactly the user's file again";
    EXPECT_FALSE(ClaudeLimits::isInstalled(folder));
    for (const char *name : {"mivel-statusline.sh", "mivel-limits.json", "mivel-statusline-previous.json"})
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + name)) << name;
}

TEST(ClaudeLimitsInstall, WithoutSettingsMakesThemAndRemoveTakesTheKeyOut)
{
    TempFolder root;
    const QString folder = root.file("new/.claude");
    ASSERT_TRUE(ClaudeLimits::install(folder));
    const QJsonObject made = QJsonDocument::fromJson(readAll(folder + "/settings.json")).object();
    EXPECT_EQ(made.keys(), QStringList{"statusLine"});
    EXPECT_EQ(made.value("statusLine").toObject(),
              (QJsonObject{{"type", "command"}, {"command", ClaudeLimits::command(folder)}}));
    EXPECT_FALSE(QFileInfo::exists(folder + "/mivel-statusline-previous.json"));
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(QJsonDocument::fromJson(readAll(folder + "/settings.json")).object(), QJsonObject());
}

const QByteArray ownStatusLine = R"({
  "theme": "dark",
  "statusLine": {"type": "command", "command": "~/bin/line.sh 'it''s'", "padding": 2},
  "verbose": true
}
)";

TEST(ClaudeLimitsInstall, KeepsTheUsersStatusLineAndTwiceKeepsIt)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    writeFile(folder + "/settings.json", ownStatusLine);
    ASSERT_TRUE(ClaudeLimits::install(folder));
    const QByteArray previous = readAll(folder + "/mivel-statusline-previous.json");
    EXPECT_EQ(previous, "{\"type\": \"command\", \"command\": \"~/bin/line.sh 'it''s'\", \"padding\": 2}\n");
    const QJsonObject set = QJsonDocument::fromJson(readAll(folder + "/settings.json")).object();
    EXPECT_EQ(set.value("statusLine").toObject(),
              (QJsonObject{{"type", "command"}, {"command", ClaudeLimits::command(folder)}, {"padding", 2}}));
    EXPECT_EQ(set.value("theme"), "dark");
    EXPECT_EQ(set.value("verbose"), true);
    const QByteArray script = readAll(folder + "/mivel-statusline.sh");
    EXPECT_TRUE(script.contains("| sh -c '~/bin/line.sh '\\''it'\\'''\\''s'\\'''\n"));

    // Again, while the script is the status line: the user's own stays the one kept and run.
    ASSERT_TRUE(ClaudeLimits::install(folder));
    EXPECT_EQ(readAll(folder + "/mivel-statusline-previous.json"), previous);
    EXPECT_EQ(readAll(folder + "/mivel-statusline.sh"), script);

    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), ownStatusLine) << "the user's status line exactly as it was";
}

TEST(ClaudeLimitsInstall, AStatusLineOfAnotherKindComesBackToo)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    const QByteArray settings = R"({"statusLine": {"type": "static", "text": "hi"}, "a": 1})";
    writeFile(folder + "/settings.json", settings);
    ASSERT_TRUE(ClaudeLimits::install(folder));
    EXPECT_FALSE(readAll(folder + "/mivel-statusline.sh").contains("sh -c")) << "no command to run";
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), settings);
}

TEST(ClaudeLimitsInstall, AnOldPreviousFileIsNotBroughtBack)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    writeFile(folder + "/settings.json", "{\n  \"a\": 1\n}\n");
    // Left by an install whose status line the user has since taken out by hand.
    writeFile(folder + "/mivel-statusline-previous.json", R"({"type":"command","command":"old-line"})");
    ASSERT_TRUE(ClaudeLimits::install(folder));
    EXPECT_FALSE(readAll(folder + "/mivel-statusline.sh").contains("old-line"));
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), "{\n  \"a\": 1\n}\n");
}

TEST(ClaudeLimitsRemove, LeavesAStatusLineThatIsNoLongerTheScript)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    writeFile(folder + "/settings.json", ownStatusLine);
    ASSERT_TRUE(ClaudeLimits::install(folder));

    // The user set a new status line since.
    const QByteArray changed = R"({"statusLine": {"type": "command", "command": "starship prompt"}})";
    writeFile(folder + "/settings.json", changed);
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), changed);
    EXPECT_FALSE(QFileInfo::exists(folder + "/mivel-statusline.sh"));

    // One that runs the script inside a longer command: installed, and not Mivel's to undo.
    ASSERT_TRUE(ClaudeLimits::install(folder));
    const QByteArray wrapped = R"({"statusLine": {"type": "command", "command": "~/.claude/mivel-statusline.sh | lolcat"}})";
    writeFile(folder + "/settings.json", wrapped);
    EXPECT_TRUE(ClaudeLimits::isInstalled(folder));
    const auto removed = ClaudeLimits::remove(folder);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), "Claude Code's status line has changed since Mivel set it, so Mivel left it as it is.");
    EXPECT_EQ(readAll(folder + "/settings.json"), wrapped);
    EXPECT_TRUE(QFileInfo::exists(folder + "/mivel-statusline.sh")) << "the wrapping command still runs it";
}

TEST(ClaudeLimitsInstall, RefusesSettingsThatArentAJsonObject)
{
    const QList<QByteArray> files = {
        "[1, 2]", "\"statusLine\"", "{\"a\": 1,}", "{\"a\": 1} {}", "{\"a\": ", "// mine\n{\"a\": 1}",
        "{\"a\": \"\xff\"}", "{\"a\": 01}", "{'a': 1}", "{\"a\": tru}", "{\"a\": \"tab\there\"}",
        QByteArray(600, '[') + QByteArray(600, ']'),
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.left(40).constData());
        TempFolder root;
        const QString folder = root.file(".claude");
        writeFile(folder + "/settings.json", bytes);
        const auto installed = ClaudeLimits::install(folder);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "Claude Code's settings.json isn't a JSON object, so Mivel left it as it is.");
        const auto removed = ClaudeLimits::remove(folder);
        ASSERT_FALSE(removed);
        EXPECT_EQ(readAll(folder + "/settings.json"), bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
        EXPECT_FALSE(ClaudeLimits::isInstalled(folder));
    }
}

// Claude Code saves its settings while Mivel is installing: that save is not written over. The
// user's status line is large, so the install's own writes take far longer than the other save.
TEST(ClaudeLimitsInstall, ASaveMadeMeanwhileIsKept)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    const QByteArray settings = R"({
  "statusLine": {"type": "command", "command": "~/bin/line.sh", "note": ")" + QByteArray(8 << 20, 'n') + R"("},
  "a": 1
}
)";
    writeFile(folder + "/settings.json", settings);
    QByteArray saved = settings;
    saved.replace(settings.lastIndexOf("\"a\": 1"), 6, "\"a\": 1,\n  \"theme\": \"light\"");

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE), 0);
    std::thread claudeCode([&] {
        // Once Mivel has read the file, Claude Code writes it.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, "settings.json") == 0) {
                    QFile file(folder + "/.settings.json.saving");
                    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        file.write(saved);
                    file.close();
                    ::rename(QFile::encodeName(file.fileName()).constData(),
                             QFile::encodeName(folder + "/settings.json").constData());
                    return;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    });
    const auto installed = ClaudeLimits::install(folder);
    claudeCode.join();
    ::close(watch);
    ASSERT_TRUE(installed) << qPrintable(installed.error());
    const QJsonObject now = QJsonDocument::fromJson(readAll(folder + "/settings.json")).object();
    EXPECT_EQ(now.value("theme"), "light") << "Claude Code's save was written over";
    EXPECT_EQ(now.value("statusLine").toObject().value("command"), ClaudeLimits::command(folder));
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_EQ(readAll(folder + "/settings.json"), saved);
}

TEST(ClaudeLimitsInstall, WritesThroughALinkedSettingsFile)
{
    TempFolder root;
    const QString folder = root.file(".claude");
    const QString kept = root.file("dotfiles/claude-settings.json");
    writeFile(kept, "{\n  \"a\": 1\n}\n");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link("../dotfiles/claude-settings.json", folder + "/settings.json"));
    ASSERT_TRUE(ClaudeLimits::install(folder));
    EXPECT_TRUE(QFileInfo(folder + "/settings.json").isSymLink()) << "the user's link stays a link";
    EXPECT_TRUE(readAll(kept).contains("mivel-statusline.sh"));
    ASSERT_TRUE(ClaudeLimits::remove(folder));
    EXPECT_TRUE(QFileInfo(folder + "/settings.json").isSymLink());
    EXPECT_EQ(readAll(kept), "{\n  \"a\": 1\n}\n");

    // A link to nothing is left as it is.
    ASSERT_TRUE(QFile::remove(kept));
    const auto installed = ClaudeLimits::install(folder);
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().contains("which doesn't exist")) << qPrintable(installed.error());
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo(folder + "/settings.json").isSymLink());
}

TEST(ClaudeLimitsObjectText, ChangesOneMemberInTheFilesOwnLayout)
{
    struct Case {
        QByteArray text;
        QByteArray with;    // with "k": 1
        QByteArray without; // without "k"
    };
    const std::vector<Case> cases = {
        {"{}", "{\n  \"k\": 1\n}", "{}"},
        {"{\"a\":true}", "{\"a\":true,\"k\":1}", "{\"a\":true}"},
        {"{\n\t\"a\": true\n}", "{\n\t\"a\": true,\n\t\"k\": 1\n}", "{\n\t\"a\": true\n}"},
        {"{\"k\": 0, \"a\": 2}", "{\"k\": 1, \"a\": 2}", "{\"a\": 2}"},
        {"{\"a\": 2, \"k\": 0}", "{\"a\": 2, \"k\": 1}", "{\"a\": 2}"},
        {"{\"k\": 0, \"a\": 2, \"k\": 3}", "{\"k\": 0, \"a\": 2, \"k\": 1}", "{\"a\": 2}"}, // JSON readers keep the last
        {"{\"\\u006b\": 0}", "{\"\\u006b\": 1}", "{}"},
        {"\xEF\xBB\xBF{\"a\": 2}", "\xEF\xBB\xBF{\"a\": 2,\"k\": 1}", "\xEF\xBB\xBF{\"a\": 2}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.constData());
        const auto object = ClaudeLimits::ObjectText::scan(c.text);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->with("k", "1"), c.with);
        EXPECT_EQ(object->without("k"), c.without);
    }
}

} // namespace
} // namespace mivel::test
