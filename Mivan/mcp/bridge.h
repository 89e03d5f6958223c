#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>

// The command-line bridges. Started with "--mcp-bridge" or "--mcp", the executable never opens
// its user interface: it connects to the running app's tool socket and sends the one line that
// says who calls. When its standard input and output are pipes or sockets (as an MCP client
// starts it), it hands them to the app with that line and waits for the app to end the
// connection: the app reads the client's requests and writes its replies itself, with no copy in
// between. Otherwise it copies bytes unchanged between its standard input and output and the
// socket until either side ends, reading only the ids of requests, so that the replies to those
// sent before input ends still reach the client. All MCP work happens in the app.
namespace mivel {

// "--mcp-bridge <socket> <token>": a coding-agent run of the app's own chat. Requires the app to
// be running; ends the process.
[[noreturn]] void runBridge(const QString &socketPath, const QString &runToken);

// "--mcp": an outside AI app. Starts the app when it isn't running; ends the process.
[[noreturn]] void runExternalBridge();

// {"mivan_run":"<token>"}: the token JSON-escaped, so no token can add keys of its own.
[[nodiscard]] QByteArray runFirstLine(const QString &runToken);
// {"mivan_client":"external"}
[[nodiscard]] QByteArray outsideClientFirstLine();

struct ConnectAttempts {
    int count = 40;
    std::chrono::milliseconds interval{250};
};

// Connects to the tool socket at `path`. When nothing answers there, calls `startApp` once and
// tries again up to `attempts.count` times, `attempts.interval` apart. Error: the last errno.
// Bridges doing this at once start one app: the first starts it while the others wait on
// "mcp-start.lock" beside the socket, then connect to the app it started.
[[nodiscard]] std::expected<int, int> connectOrStart(const QString &path, const std::function<void()> &startApp,
                                                     ConnectAttempts attempts = {});

// Starts `program` detached: in a session of its own, in the home folder, with standard input,
// output and error on the null device (never the bridge's pipes, which belong to the MCP client).
// False when it couldn't be started.
bool startDetached(const QString &program, const QStringList &arguments);

// The executable to start the app with: the AppImage this copy runs from, else this executable.
[[nodiscard]] QString appExecutable();

// The arguments "--mcp" starts the app with: in the background (no panel comes forward, and it
// quits when its last client leaves), and a test run when this bridge is one, so that both use
// the same folder.
[[nodiscard]] QStringList appStartArguments(const QStringList &bridgeArguments);

// Sends `firstLine` and a line feed to `socket` with `input` and `output` passed along (the app
// then reads and writes them itself), when both are pipes or sockets; false when they aren't or
// the line couldn't be sent.
[[nodiscard]] bool handOverStdio(int socket, const QByteArray &firstLine, int input, int output);

// Reads `socket` until the app ends it.
void waitForAppToEnd(int socket);

// Sends `firstLine` and a line feed to `socket`, then copies `input` to the socket and the socket
// to `output`. Ends when the socket side ends, or once `input` has ended and every request sent
// (a message with a method and an id) has its reply, or `replyWait` after `input` ended. Answers
// the exit status: 0.
int relay(int socket, const QByteArray &firstLine, int input, int output,
          std::chrono::milliseconds replyWait = std::chrono::seconds(60));

} // namespace mivel
