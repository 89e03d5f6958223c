#pragma once

// A recorder on a real memory database with the desktop faked: the window in front, idle time,
// lock and sleep, the clipboard, screen pictures and their text, and browser answers. Clocks
// are the test's: ticks happen when the test calls them, at the times it sets.

#include "app/frontapp.h"
#include "app/settingsstore.h"
#include "memory/browsercapture.h"
#include "memory/capturescreen.h"
#include "memory/memorysettings.h"
#include "memory/memorystore.h"
#include "memory/recorder.h"
#include "platform/desktopentries.h"
#include "platform/fakeclipboardsource.h"
#include "platform/fakefrontwindow.h"
#include "platform/fakeidletime.h"
#include "platform/fakesessionwatch.h"
#include "support/coro.h"

#include "../memorytesting.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mivel::test {

// Opens at once unless held; a held answer waits for release() (or never comes).
class Hold : public QObject
{
    Q_OBJECT
public:
    bool held = false;
    void release()
    {
        held = false;
        Q_EMIT released();
    }
    QCoro::Task<void> pass()
    {
        if (held)
            co_await qCoro(this, &Hold::released);
    }
Q_SIGNALS:
    void released();
};

class FakeBrowserPages final : public BrowserPages
{
public:
    QHash<QString, BrowserPage> pages; // by window title
    Hold hold;
    QStringList asked;

    QCoro::Task<BrowserPage> page(QString desktopId, QString windowTitle) override
    {
        asked << desktopId + QLatin1Char('|') + windowTitle;
        co_await hold.pass();
        co_return pages.value(windowTitle);
    }
};

class FakeScreenReader final : public ScreenTextReader
{
public:
    QHash<qint32, QImage> images; // by pid
    QString text;
    // Where `text`'s lines are in the picture (one box per line); none: spread over the first
    // region read. Lines outside every region read are not found.
    QList<QRectF> lineBoxes;
    std::optional<QString> failure;
    double cpuSeconds = 0;
    Hold holdRecognition;
    Hold holdPicture;
    bool captureAllowed = true;
    int pictures = 0;
    QList<QSize> recognized; // the sizes of the regions read
    int inFlight = 0;

    bool allowed() override { return captureAllowed; }
    bool busy() const override { return inFlight > 0; }
    QCoro::Task<std::optional<QImage>> windowImage(qint32 pid) override
    {
        ++pictures;
        co_await holdPicture.pass();
        if (!images.contains(pid))
            co_return std::nullopt;
        co_return images.value(pid);
    }
    // `text`'s lines, spread over the first region from top to bottom.
    QCoro::Task<std::expected<ScreenReading, QString>> recognize(QImage, QList<QRect> regions) override
    {
        for (const QRect &region : regions)
            recognized << region.size();
        ++inFlight;
        co_await holdRecognition.pass();
        --inFlight;
        if (failure)
            co_return std::unexpected(*failure);
        ScreenReading reading{{}, cpuSeconds};
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QRect first = regions.value(0);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double step = double(first.height()) / double(lines.size());
            const QRectF box = i < lineBoxes.size() ? lineBoxes[i]
                                                    : QRectF(0, first.top() + double(i) * step, first.width(), step);
            for (const QRect &region : regions)
                if (region.contains(box.center().toPoint())) {
                    reading.lines << RecognizedLine{lines[i], box};
                    break;
                }
        }
        co_return reading;
    }
};

// A white 600 by 400 picture with a black bar whose top is at `barTop` pixels.
inline QImage pictureWithBar(int barTop)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, barTop, 600, 20, Qt::black);
    return image;
}

class RecorderTest : public ::testing::Test
{
protected:
    TempFolder folder;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<MemorySettings> settings;
    std::unique_ptr<MemoryStore> store;
    FakeFrontWindow windows;
    std::unique_ptr<DesktopEntries> entries;
    std::unique_ptr<FrontAppReader> front;
    FakeIdleTime idle;
    FakeSessionWatch session;
    FakeClipboardSource clipboard;
    FakeScreenReader screen;
    FakeBrowserPages browser;
    QDateTime wall = at("2025-03-14T09:00:00");
    qint64 monotonic = 10'000'000;
    bool battery = false;
    std::unique_ptr<MemoryRecorder> recorder;
    QList<bool> recordingChanges;

    void SetUp() override
    {
        settingsStore = std::make_unique<SettingsStore>(folder.file(QStringLiteral("config")), QStringLiteral("test"));
        settings = std::make_unique<MemorySettings>(*settingsStore);
        store = std::make_unique<MemoryStore>(folder.file(QStringLiteral("memory.sqlite")));
        ASSERT_TRUE(wait(store->opened()).has_value());
        entries = std::make_unique<DesktopEntries>(QStringList{folder.file(QStringLiteral("no-apps"))});
        front = std::make_unique<FrontAppReader>(FrontAppReader::Sources{&windows, nullptr, entries.get(), {}}, 1,
                                                 QStringLiteral("mivel"));
        idle.seconds = 0;
        make();
    }

    void TearDown() override
    {
        recorder.reset();
        store.reset();
    }

    virtual MemoryRecorder::Ports ports()
    {
        MemoryRecorder::Ports p;
        p.front = front.get();
        p.idle = &idle;
        p.session = &session;
        p.clipboard = &clipboard;
        p.screen = &screen;
        p.browser = &browser;
        p.onBattery = [this] { return battery; };
        p.now = [this] { return wall; };
        p.monotonicMs = [this] { return monotonic; };
        return p;
    }

    void make()
    {
        recorder.reset();
        // Timers that never fire within a test: the test ticks.
        RecorderTiming timing;
        timing.tick = timing.clipboard = timing.screenText = std::chrono::hours(1);
        timing.retention = std::chrono::hours(24);
        timing.browserLimit = std::chrono::milliseconds(200);
        timing.captureLimit = std::chrono::milliseconds(300);
        recorder = std::make_unique<MemoryRecorder>(*store, *settings, ports(), timing);
        recorder->onRecordingChange = [this](bool on) { recordingChanges << on; };
    }

    // The window in front: an app by desktop id and name, a title and a process.
    void show(const QString &id, const QString &name, const QString &title, qint32 pid = 100)
    {
        windows.active = FrontWindow{quint64(pid), pid, title, id, name, id};
    }
    void showNothing() { windows.active.reset(); }

    void advance(double seconds)
    {
        wall = wall.addMSecs(qint64(seconds * 1000));
        monotonic += qint64(seconds * 1000);
    }
    void tick() { await(recorder->tick()); }
    void tickAfter(double seconds)
    {
        advance(seconds);
        tick();
    }

    [[nodiscard]] QList<MemorySession> sessions()
    {
        return fetched(store->sessions(at("2000-01-01T00:00:00"), at("2100-01-01T00:00:00"), 0));
    }
    [[nodiscard]] QString cli(const QString &sql) { return sqliteCli(store->path(), sql); }
    // Waits for what the recorder queued on the store to be written.
    void settle() { (void)fetched(store->stats()); }

    // A screen-text capture run to its end; whether it stored a row.
    bool capture()
    {
        QSignalSpy done(recorder.get(), &MemoryRecorder::screenTextDone);
        await(recorder->captureScreenText());
        if (!recorder->ocrBusy())
            return !done.isEmpty() && done.constLast().at(0).toBool();
        if (!done.wait(3000))
            return false;
        return done.constLast().at(0).toBool();
    }
};

} // namespace mivel::test
