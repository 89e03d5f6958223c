#pragma once

// The small cue panel a double finger snap shows while the panel is hidden: one frameless strip
// near where the panel opens, showing the shared Dictation's VoiceStrip (listening with its level
// bars, speaking, or why listening couldn't start), so the user sees Mivel is listening before
// the first words open the panel. Made on first use; main thread only.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>

#include <memory>
#include <optional>

class QQmlEngine;


namespace mivel {

class SnapCue : public QObject
{
    Q_OBJECT
public:
    // `dictation`: the voice area's Dictation, which the strip shows.
    explicit SnapCue(QObject *dictation, QObject *parent = nullptr);
    ~SnapCue() override;

    // Shows the strip under `at` (where the panel opens; none: the top right of the screen).
    void show(const std::optional<QRect> &at);
    void hide();
    [[nodiscard]] bool shown() const;
    // The cue's window once made (for views that look at it).
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    static constexpr int kWidth = 420;

private:
    bool make();

    QPointer<QObject> m_dictation;
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_failed = false;
};

} // namespace mivel
