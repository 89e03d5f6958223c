#pragma once

// The motion of the file intake's cards: the found rows of a reading card appearing one after
// another, the reading card flying to the card that takes its result, and the brief glow of a
// card something landed in.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace mivel::intake {

// When found row `index` (from 0) shows, after the rows arrived: 0.12 s, then 0.07 s apart.
[[nodiscard]] std::chrono::milliseconds revealDelay(int index);

// The leaving movement at progress p (0 at rest, 1 fully flown, clamped): scaled by 1 − 0.4 p
// from the top-trailing corner, moved 140 p points right and 70 p up, blurred by 14 p, faded to
// 1 − p.
struct Flight {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    double blur = 0;
    double opacity = 1;
    bool operator==(const Flight &) const = default;
};
[[nodiscard]] Flight flyToCard(double p);

// How many found rows a reading card shows: none while the reading has none, then one more at
// each reveal delay until all show; at once where the view is still. Fewer rows (a new reading)
// show at once as they are, and the reveal starts again from there when more arrive.
class RowReveal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(int revealed READ revealed NOTIFY revealedChanged)

public:
    explicit RowReveal(QObject *parent = nullptr);

    [[nodiscard]] int total() const { return m_total; }
    void setTotal(int total);
    [[nodiscard]] bool still() const { return m_still; }
    void setStill(bool still);
    [[nodiscard]] int revealed() const { return m_revealed; }

Q_SIGNALS:
    void totalChanged();
    void stillChanged();
    void revealedChanged();

private:
    void setRevealed(int revealed);
    void schedule();

    int m_total = 0;
    bool m_still = false;
    int m_revealed = 0;
    int m_firstOfRun = 0; // the row the running reveal started at
    QTimer m_timer;
};

// Whether a card glows: each time `token` changes after the card was first shown, and once on
// that first showing when `onAppear` is set and something landed (`token` above 0). `landedAt`
// is when the last glow began (none before). `glowing` stays on for `duration`.
class LandingGlowState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(bool onAppear READ onAppear WRITE setOnAppear NOTIFY onAppearChanged)
    Q_PROPERTY(QDateTime landedAt READ landedAt NOTIFY glowChanged)
    Q_PROPERTY(bool glowing READ glowing NOTIFY glowChanged)

public:
    static constexpr std::chrono::milliseconds kDuration{1300};

    explicit LandingGlowState(QObject *parent = nullptr);

    [[nodiscard]] int token() const { return m_token; }
    void setToken(int token);
    [[nodiscard]] bool onAppear() const { return m_onAppear; }
    void setOnAppear(bool onAppear);
    [[nodiscard]] QDateTime landedAt() const { return m_landedAt; }
    [[nodiscard]] bool glowing() const { return m_glowing; }

    // The card is on screen for the first time (later calls change nothing).
    Q_INVOKABLE void appeared();

    void setDuration(std::chrono::milliseconds duration) { m_timer.setInterval(duration); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

Q_SIGNALS:
    void tokenChanged();
    void onAppearChanged();
    void glowChanged();
    // A glow begins (also when one was still running: it starts again).
    void glow();

private:
    void start();

    int m_token = 0;
    bool m_onAppear = false;
    bool m_shown = false;
    bool m_glowing = false;
    QDateTime m_landedAt;
    QTimer m_timer;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};

} // namespace mivel::intake
