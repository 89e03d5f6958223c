#include "platform/xtestinput.h"

#include "platform/signalwait.h"

#include <QHash>

#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>

namespace mivel {
namespace {

constexpr quint32 kShiftLeft = 0xffe1;
constexpr quint32 kControlLeft = 0xffe3;
constexpr quint32 kAltLeft = 0xffe9;
constexpr quint32 kSuperLeft = 0xffeb;
constexpr quint32 kReturn = 0xff0d;
constexpr quint32 kTab = 0xff09;
constexpr quint32 kUnicodeSymbols = 0x01000000;

} // namespace

// The core keyboard mapping: for each key code from `first`, `perCode` key symbols (column 0
// is the plain level, column 1 the shifted one).
struct XTestInput::Keymap {
    quint8 first = 8;
    quint8 perCode = 0;
    QList<quint32> symbols;

    [[nodiscard]] int codeCount() const { return perCode ? int(symbols.size() / perCode) : 0; }
    [[nodiscard]] quint32 symbol(int index, int column) const
    {
        return column < perCode ? symbols.value(qsizetype(index) * perCode + column) : 0;
    }

    // The key and level that give `keySymbol`; a lower-case letter's key gives its capital with
    // shift even when the layout lists only the small letter (the core protocol's rule).
    [[nodiscard]] std::optional<Stroke> find(quint32 keySymbol) const;

    [[nodiscard]] QList<quint8> freeCodes() const
    {
        QList<quint8> codes;
        for (int i = codeCount() - 1; i >= 0; --i) {
            bool unused = true;
            for (int column = 0; column < perCode && unused; ++column)
                unused = symbol(i, column) == 0;
            if (unused)
                codes << quint8(first + i);
        }
        return codes;
    }
};

struct XTestInput::Stroke {
    quint8 code = 0;
    bool shift = false;
};

std::optional<XTestInput::Stroke> XTestInput::Keymap::find(quint32 keySymbol) const
{
    for (int column = 0; column < 2; ++column)
        for (int i = 0; i < codeCount(); ++i) {
            const quint32 plain = symbol(i, 0);
            const quint32 shifted = symbol(i, 1);
            if (column == 0 && plain == keySymbol)
                return Stroke{quint8(first + i), false};
            if (column == 1
                && (shifted == keySymbol
                    || (shifted == 0 && plain >= 'a' && plain <= 'z' && keySymbol == plain - 'a' + 'A')))
                return Stroke{quint8(first + i), true};
        }
    return std::nullopt;
}

XTestInput::XTestInput(QByteArray display)
    : m_displayName(std::move(display))
{
}

XTestInput::~XTestInput() = default;

quint32 XTestInput::keySymbolFor(char32_t character)
{
    if (character == U'\n' || character == U'\r')
        return kReturn;
    if (character == U'\t')
        return kTab;
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return quint32(character);
    return kUnicodeSymbols | quint32(character);
}

std::expected<X11Connection *, QString> XTestInput::connection()
{
    if (m_x && m_x->hasError())
        m_x.reset();
    if (!m_x) {
        m_x = X11Connection::open(m_displayName);
        if (!m_x)
            return std::unexpected(QStringLiteral("there is no X display to send input to"));
    }
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_x->get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return std::unexpected(QStringLiteral("the X server doesn't take made-up input (no XTEST extension)"));
    return m_x.get();
}

std::expected<XTestInput::Keymap, QString> XTestInput::keymap()
{
    xcb_connection_t *c = m_x->get();
    const xcb_setup_t *setup = xcb_get_setup(c);
    const quint8 first = setup->min_keycode;
    const int count = int(setup->max_keycode) - first + 1;
    auto *reply = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, quint8(count)), nullptr);
    if (!reply)
        return std::unexpected(QStringLiteral("the X server didn't tell its keyboard layout"));
    Keymap map;
    map.first = first;
    map.perCode = reply->keysyms_per_keycode;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    map.symbols.reserve(length);
    for (int i = 0; i < length; ++i)
        map.symbols << symbols[i];
    std::free(reply);
    return map;
}

void XTestInput::send(quint8 type, quint8 detail, QPoint at)
{
    xcb_test_fake_input(m_x->get(), type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_x->root() : XCB_NONE,
                        qint16(at.x()), qint16(at.y()), 0);
}

bool XTestInput::sync()
{
    xcb_connection_t *c = m_x->get();
    auto *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(reply);
    return reply != nullptr && !m_x->hasError();
}

std::expected<void, QString> XTestInput::bind(const QList<std::pair<quint8, quint32>> &codesAndSymbols, quint8 perCode)
{
    xcb_connection_t *c = m_x->get();
    for (const auto &[code, symbol] : codesAndSymbols) {
        // Both levels carry the symbol, so a held Shift doesn't change what the key types.
        const xcb_keysym_t symbols[2] = {symbol, symbol};
        xcb_generic_error_t *error =
            xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, code, perCode, symbols));
        if (error) {
            std::free(error);
            return std::unexpected(QStringLiteral("the X server refused a key binding"));
        }
    }
    return {};
}

QCoro::Task<std::expected<void, QString>> XTestInput::typeText(QString text)
{
    auto x = connection();
    if (!x)
        co_return std::unexpected(x.error());
    const QList<uint> characters = text.toUcs4();
    qsizetype next = 0;
    while (next < characters.size()) {
        const auto map = keymap();
        if (!map)
            co_return std::unexpected(map.error());
        const std::optional<Stroke> shift = map->find(kShiftLeft);
        const QList<quint8> freeCodes = map->freeCodes();

        // As many characters as the free keys can cover: each symbol the layout lacks takes one.
        QHash<quint32, quint8> bound;
        QList<std::pair<quint8, quint32>> bindings;
        QList<Stroke> strokes;
        qsizetype end = next;
        for (; end < characters.size(); ++end) {
            const quint32 symbol = keySymbolFor(char32_t(characters[end]));
            if (auto stroke = map->find(symbol); stroke && (!stroke->shift || shift)) {
                strokes << *stroke;
            } else if (auto it = bound.constFind(symbol); it != bound.constEnd()) {
                strokes << Stroke{*it, false};
            } else if (bound.size() < freeCodes.size()) {
                const quint8 code = freeCodes[bound.size()];
                bound.insert(symbol, code);
                bindings.append({code, symbol});
                strokes << Stroke{code, false};
            } else {
                break;
            }
        }
        if (end == next)
            co_return std::unexpected(QStringLiteral("the keyboard layout has no free key to type “%1” with")
                                          .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&characters[next]), 1)));
        if (!bindings.isEmpty()) {
            if (auto bound = bind(bindings, 2); !bound)
                co_return std::unexpected(bound.error());
            co_await sleepFor(kRebindSettle);
        }
        for (const Stroke &stroke : std::as_const(strokes)) {
            if (stroke.shift)
                send(XCB_KEY_PRESS, shift->code);
            send(XCB_KEY_PRESS, stroke.code);
            send(XCB_KEY_RELEASE, stroke.code);
            if (stroke.shift)
                send(XCB_KEY_RELEASE, shift->code);
        }
        if (!sync())
            co_return std::unexpected(QStringLiteral("the connection to the X display broke"));
        if (!bindings.isEmpty()) {
            co_await sleepFor(kUnbindSettle);
            for (auto &binding : bindings)
                binding.second = 0;
            if (auto unbound = bind(bindings, 2); !unbound)
                co_return std::unexpected(unbound.error());
            sync();
        }
        next = end;
    }
    co_return {};
}

QCoro::Task<std::expected<void, QString>> XTestInput::pressKey(quint32 keySymbol, Modifiers modifiers)
{
    auto x = connection();
    if (!x)
        co_return std::unexpected(x.error());
    const auto map = keymap();
    if (!map)
        co_return std::unexpected(map.error());

    QList<quint8> held;
    const std::pair<Modifier, quint32> modifierKeys[] = {
        {Modifier::Control, kControlLeft}, {Modifier::Alt, kAltLeft}, {Modifier::Shift, kShiftLeft}, {Modifier::Super, kSuperLeft}};
    for (const auto &[modifier, symbol] : modifierKeys) {
        if (!modifiers.testFlag(modifier))
            continue;
        const std::optional<Stroke> key = map->find(symbol);
        if (!key)
            co_return std::unexpected(QStringLiteral("the keyboard layout has no key for a modifier that was asked for"));
        held << key->code;
    }

    std::optional<Stroke> key = map->find(keySymbol);
    QList<std::pair<quint8, quint32>> binding;
    if (!key || key->shift) {
        const QList<quint8> freeCodes = map->freeCodes();
        if (freeCodes.isEmpty())
            co_return std::unexpected(QStringLiteral("the keyboard layout has no free key for that key"));
        binding.append({freeCodes.first(), keySymbol});
        if (auto bound = bind(binding, 2); !bound)
            co_return std::unexpected(bound.error());
        key = Stroke{freeCodes.first(), false};
        co_await sleepFor(kRebindSettle);
    }
    for (quint8 code : std::as_const(held))
        send(XCB_KEY_PRESS, code);
    send(XCB_KEY_PRESS, key->code);
    send(XCB_KEY_RELEASE, key->code);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        send(XCB_KEY_RELEASE, *it);
    if (!sync())
        co_return std::unexpected(QStringLiteral("the connection to the X display broke"));
    if (!binding.isEmpty()) {
        co_await sleepFor(kUnbindSettle);
        binding.first().second = 0;
        (void)bind(binding, 2);
        sync();
    }
    co_return {};
}

QCoro::Task<std::expected<void, QString>> XTestInput::click(QPoint point)
{
    auto x = connection();
    if (!x)
        co_return std::unexpected(x.error());
    send(XCB_MOTION_NOTIFY, 0, point);
    if (!sync())
        co_return std::unexpected(QStringLiteral("the connection to the X display broke"));
    send(XCB_BUTTON_PRESS, 1);
    send(XCB_BUTTON_RELEASE, 1);
    if (!sync())
        co_return std::unexpected(QStringLiteral("the connection to the X display broke"));
    co_return {};
}

} // namespace mivel
