#include "app/entry.h"
#include "app/environment.h"
#include "app/log.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// Qt aborts with its own text when no display can be opened; say it plainly first.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    mivel::installLogFormat();
    const QStringList arguments = argumentsOf(argc, argv);
    mivel::setProcessArguments(arguments);

    const mivel::EntryChoice choice = mivel::chooseEntry(arguments);
    if (choice.kind != mivel::EntryChoice::Kind::Application) {
        std::fputs("Mivel: the tool bridge isn't part of this build yet.\n", stderr);
        return 2;
    }

    if (!displayAvailable()) {
        std::fputs("Mivel needs a graphical desktop session: run it from your desktop, or set DISPLAY "
                   "(for example under Xvfb: xvfb-run mivel).\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mivel"));
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
