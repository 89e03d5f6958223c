#pragma once

#include <QCoro/QCoroTask>

#include <QFlags>
#include <QPoint>
#include <QString>

#include <expected>

namespace mivel {

// Keyboard and pointer events made up for another application, as if the user had typed or
// clicked. They go to whatever window has the keyboard focus (keys) or lies under the point
// (clicks); callers check that first. Errors say why nothing could be sent.
class InputSynthesizer
{
public:
    enum class Modifier { Shift = 0x1, Control = 0x2, Alt = 0x4, Super = 0x8 };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    virtual ~InputSynthesizer() = default;

    // Presses and releases the key with this key symbol (the X11 / XKB keysym, "s" is 0x73,
    // Return 0xff0d) with the modifiers held.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> pressKey(quint32 keySymbol, Modifiers modifiers) = 0;
    // Types the text character by character, also characters the keyboard layout lacks.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> typeText(QString text) = 0;
    // Moves the pointer to `point` (screen pixels) and clicks the primary button.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> click(QPoint point) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(InputSynthesizer::Modifiers)

} // namespace mivel
