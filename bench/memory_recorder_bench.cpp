// The screen-memory recorder's costly steps: reading a window's text with Tesseract (the whole
// window against one changed band), cutting a picture into bands, the fingerprint of a window
// picture, watching a home folder of 100,000 files with inotify, and the recorder itself on a
// scripted desktop.
//
// BM_RecorderOnAScriptedDesktop: the app's recorder (a child process made as the app makes it)
// records a private Xvfb with openbox where two windows of prose take turns in front (every 30 s)
// and the front one changes a line of its text every 5 s while the pointer moves, as a user
// reading and typing. It reports the recorder's processor time as a share of one core.
//   MIVEL_BENCH_RECORDER_SECONDS  how long the desktop runs (default 600; less for a quick look)
#include "guibench.h"
#include "app/frontapp.h"
#include "app/settingsstore.h"
#include "memory/capturefingerprint.h"
#include "memory/memorysettings.h"
#include "memory/memorystore.h"
#include "memory/recorderservices.h"
#include "memory/screentiles.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/inotifywatcher.h"
#include "platform/tesseracttextrecognizer.h"
#include "platform/x11frontwindow.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include <unistd.h>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A 1600 by 1000 window of prose, as a document or a web page shows it.
QImage windowPicture()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString line = QStringLiteral("The quarterly report shows revenue grew by twelve percent while costs held %1");
    for (int row = 0; row < 40; ++row)
        painter.drawText(40, 30 + row * 24, line.arg(row));
    return image;
}

void recognition(benchmark::State &state, double bandShare)
{
    static mivel::TesseractTextRecognizer recognizer;
    const QImage whole = windowPicture();
    const QImage picture = bandShare >= 1 ? whole : whole.copy(0, 300, whole.width(), int(whole.height() * bandShare));
    (void)recognizer.recognize(picture); // loads the model outside the measurement
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const auto text = recognizer.recognize(picture);
        cpu += processCpuSeconds() - before;
        benchmark::DoNotOptimize(text);
    }
    state.counters["cpu_s_per_capture"] = benchmark::Counter(cpu / double(state.iterations()));
}

void BM_RecognizeWholeWindow(benchmark::State &state)
{
    recognition(state, 1.0);
}
BENCHMARK(BM_RecognizeWholeWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One band of the window's height, as a capture after a changed line reads it.
void BM_RecognizeChangedBand(benchmark::State &state)
{
    recognition(state, double(mivel::ScreenTileTexts::kTallest) / 1000.0);
}
BENCHMARK(BM_RecognizeChangedBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CutIntoBands(benchmark::State &state)
{
    const QImage picture = windowPicture();
    qsizetype bands = 0;
    for (auto _ : state)
        bands = mivel::screenTiles(picture).size();
    state.counters["bands"] = double(bands);
}
BENCHMARK(BM_CutIntoBands)->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State &state)
{
    const QImage picture = windowPicture().scaledToWidth(1800);
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::fingerprint::of(picture));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

// 100,000 files in 2,000 folders of 50, four levels deep.
void BM_WatchHomeOf100kFiles(benchmark::State &state)
{
    QTemporaryDir home;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString folder = home.filePath(QStringLiteral("Documents/p%1/q%2/r%3").arg(a).arg(b).arg(c));
                QDir().mkpath(folder);
                for (int f = 0; f < 50; ++f)
                    QFile(folder + QStringLiteral("/f%1.txt").arg(f)).open(QIODevice::WriteOnly);
            }
    int watches = 0;
    for (auto _ : state) {
        mivel::InotifyWatcher watcher({home.filePath(QStringLiteral("Documents"))}, {}, std::chrono::milliseconds(2000));
        watcher.start();
        watches = watcher.watchCount();
    }
    state.counters["folders_watched"] = watches;
}
BENCHMARK(BM_WatchHomeOf100kFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- the scripted desktop ---------------------------------------------------------------------

// A window of 30 lines of prose; "change" on standard input rewrites the next line.
class ProseWindow final : public QRasterWindow
{
public:
    explicit ProseWindow(QString name)
        : m_name(std::move(name))
    {
        for (int i = 0; i < 30; ++i)
            m_lines << QStringLiteral("%1 line %2: the quarterly report shows revenue grew while costs held")
                           .arg(m_name)
                           .arg(i + 1);
    }
    void change()
    {
        ++m_changes;
        m_lines[m_changes % m_lines.size()] = QStringLiteral("%1 note %2 written at change %3 about the harbour plans")
                                                  .arg(m_name)
                                                  .arg(m_changes % m_lines.size())
                                                  .arg(m_changes);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            painter.drawText(20, 24 + int(i) * 22, m_lines[i]);
    }

private:
    QString m_name;
    QStringList m_lines;
    int m_changes = 0;
};

int runWindow(int argc, char **argv)
{
    const QString name = QString::fromLocal8Bit(argv[2]);
    // The window's class, as an installed app's windows carry it (see the desktop files).
    QCoreApplication::setApplicationName(name.toLower() + QStringLiteral("-notes"));
    QGuiApplication app(argc, argv);
    ProseWindow window(name);
    window.setTitle(name + QStringLiteral(" report"));
    window.resize(900, 700);
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &window] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            app.quit();
        else
            for (qsizetype i = 0, count = QByteArray(buffer, int(n)).count("change"); i < count; ++i)
                window.change();
    });
    return QGuiApplication::exec();
}

// The recorder as the app's composition root makes it, on the display and database given.
int runRecorder(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("mivel"));
    const QString database = QString::fromLocal8Bit(argv[2]);
    mivel::SettingsStore settingsStore(QFileInfo(database).absolutePath(), QStringLiteral("bench"));
    mivel::MemorySettings settings(settingsStore);
    auto store = std::make_unique<mivel::MemoryStore>(database);
    if (!store->opened().result())
        return 1;
    mivel::DesktopEntries entries;
    std::unique_ptr<mivel::X11FrontWindow> windows = mivel::X11FrontWindow::open();
    mivel::AtspiAccessibility accessibility(QDBusConnection::sessionBus());
    mivel::FrontAppReader front({windows.get(), nullptr, &entries, {}}, qint32(QCoreApplication::applicationPid()),
                                QGuiApplication::desktopFileName());
    auto recorder = std::make_unique<mivel::RecorderServices>(
        *store, settings, settingsStore, mivel::RecorderServices::Desktop{&front, &accessibility, &entries});
    recorder->start();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || QByteArray(buffer, 4) == "quit")
            app.quit();
    });
    std::puts("ready");
    std::fflush(stdout);
    const int code = QGuiApplication::exec();
    recorder.reset();
    store.reset();
    return code;
}

// User and system processor seconds of a process so far.
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

void endChild(QProcess &child)
{
    if (child.state() == QProcess::NotRunning)
        return;
    child.closeWriteChannel();
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(5000);
    }
}

void BM_RecorderOnAScriptedDesktop(benchmark::State &state)
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            state.SkipWithError((QByteArray(tool) + " isn't installed").constData());
            return;
        }
    const int seconds = qEnvironmentVariableIsSet("MIVEL_BENCH_RECORDER_SECONDS")
        ? qEnvironmentVariableIntValue("MIVEL_BENCH_RECORDER_SECONDS")
        : 600;
    const QString self = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess server;
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
            state.SkipWithError("Xvfb didn't start");
            return;
        }
        const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("disabled:"));
        const auto xdotool = [&env](const QStringList &arguments) {
            QProcess tool;
            tool.setProcessEnvironment(env);
            tool.start(QStringLiteral("xdotool"), arguments);
            return tool.waitForFinished(10000) && tool.exitCode() == 0;
        };

        // The two windows are two installed apps, each with its desktop file, as on a desktop.
        const QString names[2] = {QStringLiteral("Harbour"), QStringLiteral("Garden")};
        QDir().mkpath(home.filePath(QStringLiteral("data/applications")));
        for (const QString &name : names) {
            const QString id = name.toLower() + QStringLiteral("-notes");
            QFile entry(home.filePath(QStringLiteral("data/applications/") + id + QStringLiteral(".desktop")));
            if (!entry.open(QIODevice::WriteOnly)) {
                state.SkipWithError("the desktop files couldn't be written");
                return;
            }
            entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1 Notes\nExec=%2 --window %1\n"
                                       "StartupWMClass=%3\n")
                            .arg(name, self, id)
                            .toUtf8());
        }

        QProcess manager;
        manager.setProcessEnvironment(env);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QThread::msleep(1500);
        QProcess windows[2];
        for (int i = 0; i < 2; ++i) {
            windows[i].setProcessEnvironment(env);
            windows[i].start(self, {QStringLiteral("--window"), names[i]});
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                     QLatin1Char('^') + names[i] + QStringLiteral(" report$")});
        }
        const auto activate = [&](int i) {
            return xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                            QLatin1Char('^') + names[i] + QStringLiteral(" report$"), QStringLiteral("windowactivate"),
                            QStringLiteral("--sync")});
        };
        activate(0);

        const QString database = home.filePath(QStringLiteral("memory.sqlite"));
        QProcess recorder;
        recorder.setProcessEnvironment(env);
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(self, {QStringLiteral("--recorder"), database});
        if (!recorder.waitForStarted(5000) || !recorder.waitForReadyRead(20000)) {
            state.SkipWithError("the recorder didn't start");
            return;
        }
        const double cpuBefore = processSeconds(recorder.processId());
        QElapsedTimer wall;
        wall.start();
        int front = 0;
        double cpuAfterAMinute = -1;
        for (int second = 1; second <= seconds; ++second) {
            QThread::msleep(std::max<qint64>(0, qint64(second) * 1000 - wall.elapsed()));
            // A key press (through XTest, so the X server's idle time starts again) and a pointer
            // movement every second: someone at the keyboard.
            xdotool({QStringLiteral("key"), QStringLiteral("shift")});
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("3"),
                     second % 2 ? QStringLiteral("1") : QStringLiteral("-1")});
            if (second == 60)
                cpuAfterAMinute = processSeconds(recorder.processId());
            if (second % 5 == 0)
                windows[front].write("change\n");
            if (second % 30 == 0) {
                front = 1 - front;
                activate(front);
            }
        }
        const double cpu = processSeconds(recorder.processId()) - cpuBefore;
        const double elapsed = double(wall.elapsed()) / 1000.0;
        recorder.write("quit\n");
        endChild(recorder);
        for (QProcess &window : windows)
            endChild(window);
        endChild(manager);
        endChild(server);

        mivel::MemoryStore store(database);
        const auto stats = store.stats().result();
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / elapsed;
        state.counters["cpu_seconds"] = cpu;
        // After the first minute: the model loaded and both windows read whole once.
        if (cpuAfterAMinute >= 0 && elapsed > 60)
            state.counters["cpu_percent_after_first_minute"] =
                100.0 * (cpu + cpuBefore - cpuAfterAMinute) / (elapsed - 60.0);
        state.counters["seconds"] = elapsed;
        state.counters["screen_rows"] = stats ? double(stats->screens) : -1;
        state.counters["sessions"] = stats ? double(stats->sessions) : -1;
    }
}
BENCHMARK(BM_RecorderOnAScriptedDesktop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--recorder") == 0) {
        mivel::limitRecognitionThreads(argv); // as the app's main does
        return runRecorder(argc, argv);
    }
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
