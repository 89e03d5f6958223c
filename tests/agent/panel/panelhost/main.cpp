// The panel alone in a program of its own, for the test that runs it on a real X server with a
// window manager. It takes one command per line on standard input and answers on standard
// output: "show" (answers "shown <window id>"), "send" (a request the scripted engine answers
// in many lines), "state" ("state <visible 0|1> <turns> <running 0|1> <x> <y> <width> <height>"),
// "standalone" (the panel as the app's window, as on a desktop without status icons), "window"
// (another window of the app opens over the panel's place and comes forward, as the dashboard
// does; answers "window <window id>") and "front" (that window is brought forward again).
#include "panelfixture.h"

#include <QApplication>
#include <QColor>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString story()
{
    QString text = QStringLiteral("Here is a short story, line by line:\n\n");
    for (int i = 1; i <= 30; ++i)
        text += QStringLiteral("- Line %1 of the story, with **some** words.\n").arg(i);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    PanelFixture fx;
    fx.accessibility.isEnabled = true; // no permissions card: the panel fits the 600-high screen
    QList<ScriptStep> steps = streamed(story(), 40);
    steps << EngineEvent::finished(std::nullopt);
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(steps));
    PanelController panel(*chat, fx.services());
    // The status icon sits at 490-510 along the top of an 800-wide screen.
    panel.anchor = [] { return std::optional<QRect>(QRect(490, 0, 20, 20)); };

    // Another window of the app, made by "window".
    std::unique_ptr<QQuickWindow> other;
    auto bringForward = [](QQuickWindow *window) {
        window->show();
        window->raise();
        window->requestActivate();
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        buffer[n] = 0;
        for (const QString &command : QString::fromUtf8(buffer).split(u'\n', Qt::SkipEmptyParts)) {
            if (command == QLatin1String("show")) {
                panel.show();
                say(QStringLiteral("shown %1").arg(panel.window() ? panel.window()->winId() : 0));
            } else if (command == QLatin1String("standalone")) {
                panel.setPresentation(PanelController::Presentation::Standalone);
                say(QStringLiteral("standalone"));
            } else if (command == QLatin1String("window")) {
                other = std::make_unique<QQuickWindow>();
                other->setTitle(QStringLiteral("Dashboard"));
                other->setColor(QColor(0x30, 0x30, 0x40));
                other->setGeometry(100, 0, 600, 500);
                bringForward(other.get());
                say(QStringLiteral("window %1").arg(other->winId()));
            } else if (command == QLatin1String("front")) {
                if (other)
                    bringForward(other.get());
                say(QStringLiteral("front"));
            } else if (command == QLatin1String("toggle")) {
                panel.toggle();
                say(QStringLiteral("toggled"));
            } else if (command == QLatin1String("send")) {
                chat->send(QStringLiteral("Tell me a story"));
            } else if (command == QLatin1String("state")) {
                const QRect g = panel.window() ? panel.window()->geometry() : QRect();
                say(QStringLiteral("state %1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(int(panel.isVisible()))
                        .arg(chat->turns().size())
                        .arg(int(chat->isRunning()))
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height())
                        .arg(int(panel.isInFront())));
            }
        }
    });
    say(QStringLiteral("ready"));
    return QApplication::exec();
}
