#pragma once

#include <QString>
#include <QStringList>

// Process-wide values every part of the app reads: whether this is a test run,
// and which folders hold the app's files.
namespace mivel {

// The environment variable a unit-test host sets when it loads the app: the app then runs as a
// test run, and its launch does nothing at all.
inline constexpr char kTestHostVariable[] = "MIVEL_TEST_HOST";

// True for "--snapshot", or an argument starting with "--design", "--selftest" or
// "--record", or under a unit-test host (MIVEL_TEST_HOST set in the environment).
[[nodiscard]] bool isTestRunFor(const QStringList &arguments, bool underTestHost);

// Computed once from the process arguments and environment.
[[nodiscard]] bool isTestRun();

// MIVEL_TEST_HOST is set in the environment.
[[nodiscard]] bool underTestHost();

// $XDG_DATA_HOME/Mivan (default ~/.local/share/Mivan), created 0700 on first use.
[[nodiscard]] QString appFolder();

// A private folder for test runs: $XDG_RUNTIME_DIR/mivan-test-run when a runtime folder
// exists, otherwise a fresh 0700 folder under the temporary folder. Never a shared fixed
// name that another user could have made first.
[[nodiscard]] QString testRunFolder();

// testRunFolder() in a test run, appFolder() otherwise. Stores keep their files here.
[[nodiscard]] QString dataFolder();

// A private folder (0700, owned by us, not a link) for temporary items such as prompt
// files: <runtime folder>/<name>, or a fresh folder under the temporary folder.
[[nodiscard]] QString privateTempFolder(const QString &name);

// Creates `path` (and parents) and makes it 0700; returns false when it can't, or when it
// exists as something we must not use (a link, another owner's folder).
bool ensurePrivateFolder(const QString &path);

// The process arguments as given to main (set by the entry before anything else runs).
void setProcessArguments(const QStringList &arguments);
[[nodiscard]] QStringList processArguments();

} // namespace mivel
