#pragma once

#include "app/hotkeys.h"
#include "app/summonports.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace mivel {

class SettingsStore;

// What the main hot key, the selection hot key and a double finger snap do.
//
// The main hot key is one key with two gestures: a tap shows or hides the panel; holding it for
// 0.35 s talks (push-to-talk) and letting go hands the words to the conversation. A press while
// an answer is spoken silences it, and that press's release then doesn't toggle the panel.
// The selection hot key starts a fresh conversation about the text selected in the front
// application. A double snap greets the user (or plays a cue sound), listens for a request, and
// lets the snap listener listen again once the exchange is over.
class SummonActions : public QObject
{
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds hold{350};
        std::chrono::milliseconds cueToListening{300};
        std::chrono::milliseconds watchStep{500};
        int watchChecks = 600;
        std::chrono::milliseconds afterWatch{1000};
    };
    static constexpr std::chrono::seconds kGreetingGap{1800};

    // `ports` and `settings` must outlive this object.
    SummonActions(SummonPorts ports, SettingsStore &settings, Timing timing, QObject *parent = nullptr);
    SummonActions(SummonPorts ports, SettingsStore &settings, QObject *parent = nullptr);
    ~SummonActions() override;

    // The current time; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    // Registers the main hot key, then the selection hot key, and shows the main key's symbols
    // in the panel.
    QCoro::Task<void> registerHotKeys(HotKeys &keys);
    [[nodiscard]] const HotKey *hotKey() const { return m_hotKey.get(); }
    [[nodiscard]] const HotKey *selectionHotKey() const { return m_selectionHotKey.get(); }

    void hotKeyPressed();
    void hotKeyReleased();
    void selectionHotKeyPressed();
    // The snap listener's hook for a double snap.
    void snapHeard();

    // When the last double snap was acted on; invalid before the first.
    [[nodiscard]] QDateTime snapWokeAt() const { return m_snapWokeAt; }
    // The panel wasn't visible and the last snap showed it.
    [[nodiscard]] bool snapShowedPanel() const { return m_snapShowedPanel; }
    [[nodiscard]] bool talking() const { return m_talking; }
    [[nodiscard]] bool shortcutHeld() const { return m_shortcutHeld; }

    // The greeting for a snap that comes `sinceLast` after the previous greeting (none: never
    // greeted); `pick` chooses among the short replies (0, 1 or 2).
    [[nodiscard]] static QString greeting(const QString &name, std::optional<std::chrono::seconds> sinceLast, int pick);

Q_SIGNALS:
    // The exchange a snap started is over and the snap listener listens again.
    void snapExchangeEnded();

private:
    void holdToTalk();
    void startSnapListening();
    void snapFirstWords();
    void snapNothingSaid();
    QCoro::Task<void> talk();
    QCoro::Task<void> askAboutSelection();
    QCoro::Task<void> listenAfterSnap();
    void followUpWatch();
    void followUpCheck();
    void followUpEnded();

    SummonPorts m_ports;
    SettingsStore &m_settings;
    Timing m_timing;

    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<HotKey> m_selectionHotKey;

    QTimer m_holdTimer;
    // The watch over a snap's exchange: a check every step, and a last look a moment after the
    // exchange went quiet. A timer of this object's, so it stops when the actions go.
    QTimer m_watchTimer;
    int m_watchCheck = 0;
    bool m_watchLastLook = false;
    bool m_talking = false;
    bool m_shortcutHeld = false;
    bool m_stoppedSpeech = false;
    QDateTime m_lastGreeting;
    QDateTime m_snapWokeAt;
    bool m_snapShowedPanel = false;
};

} // namespace mivel
