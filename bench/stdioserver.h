#pragma once

// An MCP server started as a client starts one, for the benchmarks that talk to one over standard
// input and output: the reference server and `mivel --mcp`.

#include "lineio.h"
#include "toolsocketfixture.h"

#include <QJsonObject>

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace mivel::bench {

// A child whose standard input and output are ours.
class StdioServer
{
public:
    explicit StdioServer(const QList<QByteArray> &argv)
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            qFatal("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char *> args;
        for (const QByteArray &a : argv)
            args.push_back(const_cast<char *>(a.constData()));
        args.push_back(nullptr);
        if (posix_spawn(&m_child, args[0], &actions, nullptr, args.data(), environ) != 0)
            qFatal("can't start %s", args[0]);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
        m_lines = std::make_unique<Lines>(m_out);
    }
    ~StdioServer()
    {
        ::close(m_in); // the server's input ends: it ends
        ::close(m_out);
        for (int i = 0; i < 20 && ::waitpid(m_child, nullptr, WNOHANG) == 0; ++i)
            ::usleep(50 * 1000);
        if (::waitpid(m_child, nullptr, WNOHANG) == 0) {
            ::kill(m_child, SIGTERM);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    StdioServer(const StdioServer &) = delete;
    StdioServer &operator=(const StdioServer &) = delete;

    // Sends a line that gets no reply (a notification).
    void notify(const QByteArray &line) { writeAll(m_in, line); }
    // Sends `line` and answers the reply to request `id` (the server's other lines are skipped);
    // empty when the server ended first.
    QByteArray exchange(const QByteArray &line, int id)
    {
        writeAll(m_in, line);
        const QByteArray inner = "\"id\":" + QByteArray::number(id);
        for (;;) {
            QByteArray reply = m_lines->next();
            if (reply.isEmpty())
                return {};
            const qsizetype at = reply.indexOf(inner);
            if (at >= 0 && at + inner.size() < reply.size()
                && (reply[at + inner.size()] == ',' || reply[at + inner.size()] == '}'))
                return reply;
        }
    }

    // The MCP handshake, as the SDK's client does it.
    bool initialize()
    {
        const QByteArray reply = exchange(
            request(0, "initialize",
                    QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                                {QStringLiteral("capabilities"), QJsonObject{}},
                                {QStringLiteral("clientInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("bench-client")},
                                                                           {QStringLiteral("version"), QStringLiteral("1")}}}}),
            0);
        notify(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
        return reply.contains("\"serverInfo\"");
    }

private:
    pid_t m_child = 0;
    int m_in = -1;
    int m_out = -1;
    std::unique_ptr<Lines> m_lines;
};

} // namespace mivel::bench
