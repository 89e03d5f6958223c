#pragma once

// A real dev server for tests, and a view of /proc that sees only some processes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace mivel::test {

// `python3 -m http.server` on a free port of 127.0.0.1 in `folder`; killed when it goes. With
// `ignoreTerm` it ignores SIGTERM (as some servers do), so only SIGKILL ends it.
struct PythonServer {
    explicit PythonServer(const QString &folder, bool ignoreTerm = false)
    {
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList server{QStringLiteral("/usr/bin/python3"), QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                 QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")};
        if (ignoreTerm) // an ignored signal stays ignored across exec
            process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$@\""), QStringLiteral("sh")} + server);
        else
            process.start(server.first(), server.mid(1));
        QByteArray seen;
        for (int i = 0; i < 100 && port == 0; ++i) {
            process.waitForReadyRead(100);
            seen += process.readAll();
            const qsizetype at = seen.indexOf("port ");
            if (at >= 0 && seen.indexOf(' ', at + 5) > 0)
                port = seen.mid(at + 5, seen.indexOf(' ', at + 5) - at - 5).toInt();
        }
    }
    ~PythonServer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    PythonServer(const PythonServer &) = delete;
    PythonServer &operator=(const PythonServer &) = delete;
    QProcess process;
    int port = 0;
};

// /proc with every system file but, of the processes, only `pids`: other programs of this user
// listening on ports (tests running beside this one) stay out of what a scan sees.
struct ProcView {
    explicit ProcView(const QList<qint64> &pids)
    {
        for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = name.toLongLong(&number);
            if (!number || pids.contains(pid))
                QFile::link(QStringLiteral("/proc/") + name, dir.path() + QLatin1Char('/') + name);
        }
    }
    QTemporaryDir dir;
};

} // namespace mivel::test
