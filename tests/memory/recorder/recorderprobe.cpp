// The app's recorder on its own, for the desktop test: records the X display it is given into the
// memory database at the path given, until "quit" arrives on its standard input.
//
//   mivel-recorder-probe <memory.sqlite>     (prints "ready" once recording)
#include "app/settingsstore.h"
#include "memory/memorysettings.h"
#include "memory/memorystore.h"
#include "memory/recorderservices.h"
#include "app/frontapp.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/x11frontwindow.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: mivel-recorder-probe <memory.sqlite>\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("mivel"));
    const QString database = QString::fromLocal8Bit(argv[1]);
    mivel::SettingsStore settingsStore(QFileInfo(database).absolutePath(), QStringLiteral("probe"));
    mivel::MemorySettings settings(settingsStore);
    auto store = std::make_unique<mivel::MemoryStore>(database);
    const auto opened = store->opened().result();
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().message));
        return 1;
    }
    // What the app's composition root makes once and hands the recorder.
    mivel::DesktopEntries entries;
    std::unique_ptr<mivel::X11FrontWindow> windows = mivel::X11FrontWindow::open();
    mivel::AtspiAccessibility accessibility(QDBusConnection::sessionBus());
    mivel::FrontAppReader front({windows.get(), windows ? nullptr : &accessibility, &entries, {}},
                                qint32(QCoreApplication::applicationPid()), QGuiApplication::desktopFileName());
    auto recorder = std::make_unique<mivel::RecorderServices>(*store, settings, settingsStore,
                                                              mivel::RecorderServices::Desktop{&front, &accessibility, &entries});
    recorder->start();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit"))
            app.quit();
    });
    std::puts("ready");
    std::fflush(stdout);
    const int code = QGuiApplication::exec();
    // The recorder writes its last end time before the database closes.
    recorder.reset();
    store.reset();
    return code;
}
