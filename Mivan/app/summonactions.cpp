#include "app/summonactions.h"

#include "app/settingsstore.h"


#include <QPointer>
#include <QRandomGenerator>

namespace mivel {
namespace {
const QString kSnapGreeting = QStringLiteral("snap.greeting");
const QString kVoiceEnabled = QStringLiteral("voice.enabled");

// A handler that holds the actions weakly: it does nothing once they are gone.
HotKeys::Handler weakHandler(SummonActions *actions, void (SummonActions::*method)())
{
    return [self = QPointer(actions), method] {
        if (self)
            (self.data()->*method)();
    };
}
} // namespace

SummonActions::SummonActions(SummonPorts ports, SettingsStore &settings, Timing timing, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_settings(settings)
    , m_timing(timing)
{
    Q_ASSERT(m_ports.panel && m_ports.chat && m_ports.voice);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    m_holdTimer.setInterval(m_timing.hold);
    connect(&m_holdTimer, &QTimer::timeout, this, &SummonActions::holdToTalk);
    m_watchTimer.setSingleShot(true);
    connect(&m_watchTimer, &QTimer::timeout, this, &SummonActions::followUpCheck);
}

SummonActions::SummonActions(SummonPorts ports, SettingsStore &settings, QObject *parent)
    : SummonActions(std::move(ports), settings, Timing{}, parent)
{
}

SummonActions::~SummonActions() = default;

QCoro::Task<void> SummonActions::registerHotKeys(HotKeys &keys)
{
    QPointer self(this);
    // Made outside the coroutine's own expressions: GCC 12 mishandles capturing lambdas there.
    const HotKeys::Handler pressed = weakHandler(this, &SummonActions::hotKeyPressed);
    const HotKeys::Handler released = weakHandler(this, &SummonActions::hotKeyReleased);
    const HotKeys::Handler selection = weakHandler(this, &SummonActions::selectionHotKeyPressed);
    auto main = co_await keys.registerMainHotKey(pressed, released);
    if (!self)
        co_return;
    m_hotKey = std::move(main.key);
    m_ports.panel->setShortcut(main.symbols);
    auto selectionKey = co_await keys.registerSelectionHotKey(selection);
    if (!self)
        co_return;
    m_selectionHotKey = std::move(selectionKey);
}

void SummonActions::hotKeyPressed()
{
    if (m_shortcutHeld)
        return; // key repeat
    m_shortcutHeld = true;
    m_stoppedSpeech = m_ports.voice->speaking();
    if (m_stoppedSpeech)
        m_ports.voice->stopSpeaking();
    m_talking = false;
    m_holdTimer.start(); // restarts any pending hold
}

void SummonActions::holdToTalk()
{
    // Voice off: nothing now; the release then acts as a tap.
    if (!storedFlag(kVoiceEnabled, m_settings))
        return;
    m_talking = true;
    m_ports.voice->stopSpeaking();
    m_ports.panel->show();
    talk();
}

QCoro::Task<void> SummonActions::talk()
{
    co_await m_ports.voice->startDictation(SummonVoice::DictationStart::Held);
}

void SummonActions::hotKeyReleased()
{
    m_shortcutHeld = false;
    m_holdTimer.stop();
    if (m_talking) {
        m_talking = false;
        if (m_ports.voice->listening())
            m_ports.voice->finishDictation();
        return;
    }
    if (m_stoppedSpeech)
        return; // this press only silenced the answer
    if (m_ports.panel->isVisible())
        m_ports.panel->hide();
    else
        m_ports.panel->show();
}

void SummonActions::selectionHotKeyPressed()
{
    askAboutSelection();
}

QCoro::Task<void> SummonActions::askAboutSelection()
{
    QPointer self(this);
    const std::optional<SelectedText> selection = co_await m_ports.voice->captureSelection();
    if (!self)
        co_return;
    m_ports.chat->resetArchiving();
    m_ports.chat->setSelection(selection);
    m_ports.panel->show();
}

QString SummonActions::greeting(const QString &name, std::optional<std::chrono::seconds> sinceLast, int pick)
{
    if (!sinceLast || *sinceLast > kGreetingGap)
        return QStringLiteral("Hi %1, I'm ready to take your request.").arg(name);
    switch (pick) {
    case 0:
        return QStringLiteral("Yes, %1?").arg(name);
    case 1:
        return QStringLiteral("I'm listening.");
    default:
        return QStringLiteral("Go ahead, %1.").arg(name);
    }
}

void SummonActions::snapHeard()
{
    SummonVoice &voice = *m_ports.voice;
    if (voice.listening() || m_ports.chat->isRunning())
        return;
    voice.pauseSnapListener();
    const QDateTime now = clock();
    m_snapWokeAt = now;
    m_snapShowedPanel = false;
    {
        QPointer self(this);
        voice.setOnNothingSaid([self] {
            if (self)
                self->snapNothingSaid();
        });
    }

    if (m_settings.boolValue(kSnapGreeting)) {
        if (!m_ports.panel->isVisible()) {
            m_snapShowedPanel = true;
            m_ports.panel->show();
        }
        const QString name = m_ports.userName ? m_ports.userName() : QString();
        std::optional<std::chrono::seconds> since;
        if (m_lastGreeting.isValid())
            since = std::chrono::seconds(m_lastGreeting.secsTo(now));
        m_lastGreeting = now;
        QPointer self(this);
        voice.speak(greeting(name, since, int(QRandomGenerator::global()->bounded(3))), [self] {
            if (self)
                self->startSnapListening();
        });
        return;
    }

    if (!m_ports.panel->isVisible()) {
        voice.showSnapCue(m_ports.panel->anchor());
        QPointer self(this);
        voice.setOnFirstWords([self] {
            if (self)
                self->snapFirstWords();
        });
    }
    voice.playCueSound();
    QTimer::singleShot(m_timing.cueToListening, this, &SummonActions::startSnapListening);
}

void SummonActions::startSnapListening()
{
    listenAfterSnap();
}

QCoro::Task<void> SummonActions::listenAfterSnap()
{
    QPointer self(this);
    co_await m_ports.voice->startDictation(SummonVoice::DictationStart::Woke);
    if (!self)
        co_return;
    followUpWatch();
}

// A snap with nothing said after it: what it put on screen goes again, unless a conversation
// holds turns worth keeping in view.
void SummonActions::snapNothingSaid()
{
    m_ports.voice->hideSnapCue();
    if (m_snapShowedPanel && !m_ports.chat->hasTurns())
        m_ports.panel->hide();
}

void SummonActions::snapFirstWords()
{
    m_ports.voice->hideSnapCue();
    if (!m_ports.panel->isVisible()) {
        m_snapShowedPanel = true;
        m_ports.panel->show();
    }
}

// Wait while the exchange goes on: listening, the answer running, the answer spoken. The snap
// listener stays paused all that time, so a second snap isn't heard mid-exchange.
void SummonActions::followUpWatch()
{
    m_watchCheck = 0;
    m_watchLastLook = false;
    m_watchTimer.start(m_timing.watchStep);
}

void SummonActions::followUpCheck()
{
    const bool busy = m_ports.voice->listening() || m_ports.chat->isRunning() || m_ports.voice->speaking();
    const bool last = m_watchCheck >= m_timing.watchChecks - 1;
    if (busy && !last) {
        // A moment between two parts of the exchange is no end of it: a microphone started again
        // after digital silence, the reply listened for after the answer was read.
        ++m_watchCheck;
        m_watchLastLook = false;
        m_watchTimer.start(m_timing.watchStep);
        return;
    }
    if (!m_watchLastLook) {
        m_watchLastLook = true;
        m_watchTimer.start(m_timing.afterWatch);
        return;
    }
    followUpEnded();
}

void SummonActions::followUpEnded()
{
    m_ports.voice->setOnFirstWords({});
    m_ports.voice->setOnNothingSaid({});
    if (m_ports.voice->snapListenerPaused())
        m_ports.voice->resumeSnapListener();
    Q_EMIT snapExchangeEnded();
}

} // namespace mivel
