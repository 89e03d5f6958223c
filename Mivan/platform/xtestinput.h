#pragma once

#include "platform/inputsynthesizer.h"
#include "platform/x11connection.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <memory>

namespace mivel {

// InputSynthesizer through the X server's XTEST extension, on a display connection of its own.
// A character the keyboard layout has no key for is typed by binding its key symbol to a free
// key code for the moment of the key press (and unbinding it after), as the xdotool program does.
// Lives on the thread that uses it; its waits suspend the caller instead of blocking.
class XTestInput final : public InputSynthesizer
{
public:
    // Opens the display (empty: $DISPLAY) on first use.
    explicit XTestInput(QByteArray display = {});
    ~XTestInput() override;
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    QCoro::Task<std::expected<void, QString>> pressKey(quint32 keySymbol, Modifiers modifiers) override;
    QCoro::Task<std::expected<void, QString>> typeText(QString text) override;
    QCoro::Task<std::expected<void, QString>> click(QPoint point) override;

    // The key symbol of one character: Latin-1 characters are their own code, line feed and tab
    // the Return and Tab keys, everything else the Unicode range of key symbols.
    [[nodiscard]] static quint32 keySymbolFor(char32_t character);

    // How long a changed key binding is given to reach the application before its key is used.
    static constexpr std::chrono::milliseconds kRebindSettle{30};
    // How long a used key keeps its binding. An application reads the whole layout afresh when
    // it handles the change notice, which a busy one may do long after the keys were sent: if
    // the binding were gone by then, the keys would type nothing.
    static constexpr std::chrono::milliseconds kUnbindSettle{300};

private:
    struct Keymap;
    struct Stroke;
    [[nodiscard]] std::expected<X11Connection *, QString> connection();
    [[nodiscard]] std::expected<Keymap, QString> keymap();
    void send(quint8 type, quint8 detail, QPoint at = {});
    // Waits until the server has handled every request sent so far.
    bool sync();
    std::expected<void, QString> bind(const QList<std::pair<quint8, quint32>> &codesAndSymbols, quint8 perCode);

    QByteArray m_displayName;
    std::unique_ptr<X11Connection> m_x;
};

} // namespace mivel
