#include "intake/intakemotion.h"

#include <algorithm>

namespace mivel::intake {

std::chrono::milliseconds revealDelay(int index)
{
    return std::chrono::milliseconds(120 + 70 * std::max(0, index));
}

Flight flyToCard(double p)
{
    if (!(p > 0)) // also NaN
        p = 0;
    p = std::min(p, 1.0);
    return Flight{1 - 0.4 * p, 140 * p, -70 * p, 14 * p, 1 - p};
}

RowReveal::RowReveal(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, and the steps are chained: a row would show before
    // its time. A precise one never fires early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        setRevealed(m_revealed + 1);
        schedule();
    });
}

void RowReveal::setTotal(int total)
{
    total = std::max(0, total);
    if (total == m_total)
        return;
    m_total = total;
    Q_EMIT totalChanged();
    if (m_revealed > m_total)
        setRevealed(m_total);
    if (m_still) {
        setRevealed(m_total);
        return;
    }
    if (!m_timer.isActive()) {
        m_firstOfRun = m_revealed;
        schedule();
    }
}

void RowReveal::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    Q_EMIT stillChanged();
    if (m_still) {
        m_timer.stop();
        setRevealed(m_total);
    }
}

void RowReveal::setRevealed(int revealed)
{
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    Q_EMIT revealedChanged();
}

void RowReveal::schedule()
{
    if (m_revealed >= m_total) {
        m_timer.stop();
        return;
    }
    const int step = m_revealed - m_firstOfRun;
    const auto wait = step == 0 ? revealDelay(0) : revealDelay(step) - revealDelay(step - 1);
    m_timer.start(wait);
}

LandingGlowState::LandingGlowState(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDuration);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_glowing = false;
        Q_EMIT glowChanged();
    });
}

void LandingGlowState::setToken(int token)
{
    if (token == m_token)
        return;
    m_token = token;
    Q_EMIT tokenChanged();
    // The value a card is made with, or gets before it shows, is no landing.
    if (m_shown)
        start();
}

void LandingGlowState::setOnAppear(bool onAppear)
{
    if (onAppear == m_onAppear)
        return;
    m_onAppear = onAppear;
    Q_EMIT onAppearChanged();
}

void LandingGlowState::appeared()
{
    if (m_shown)
        return;
    m_shown = true;
    // Glowing on appear shows something that landed: with nothing landed yet there is none.
    if (m_onAppear && m_token > 0)
        start();
}

void LandingGlowState::start()
{
    m_landedAt = m_now();
    m_glowing = true;
    m_timer.start();
    Q_EMIT glowChanged();
    Q_EMIT glow();
}

} // namespace mivel::intake
