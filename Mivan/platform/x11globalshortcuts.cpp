#include "platform/x11globalshortcuts.h"

#include <QLoggingCategory>
#include <QTimer>

#include <xcb/xcb_keysyms.h>
// xkb.h names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace mivel {
namespace {
Q_LOGGING_CATEGORY(lcKeys, "mivel.platform.hotkeys")

constexpr xcb_keysym_t kSpace = 0x0020;   // XK_space
constexpr xcb_keysym_t kAltL = 0xffe9;    // XK_Alt_L
constexpr xcb_keysym_t kNumLock = 0xff7f; // XK_Num_Lock
constexpr uint8_t kBadAccess = 10;

} // namespace

std::unique_ptr<X11GlobalShortcuts> X11GlobalShortcuts::open(const QByteArray &display)
{
    auto x = X11Connection::open(display);
    if (!x)
        return nullptr;
    return std::unique_ptr<X11GlobalShortcuts>(new X11GlobalShortcuts(std::move(x)));
}

X11GlobalShortcuts::X11GlobalShortcuts(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    xcb_connection_t *c = m_x->get();
    m_symbols = xcb_key_symbols_alloc(c);
    lookUpModifiers();

    // Without this, a held key sends a release before every repeated press, and a hold would
    // read as a string of taps.
    auto use = xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                           nullptr);
    if (use && use->supported) {
        auto flags = xcb_xkb_per_client_flags_reply(
            c,
            xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr);
        std::free(flags);
    } else {
        qCInfo(lcKeys) << "the X server has no XKB; holding a shortcut may read as repeated taps";
    }
    std::free(use);

    m_listening = m_x->listen([this](const xcb_generic_event_t &event) { handle(event); });
}

X11GlobalShortcuts::~X11GlobalShortcuts()
{
    for (const Grab &g : std::as_const(m_grabs))
        ungrab(g.keycode, g.modifiers);
    xcb_flush(m_x->get());
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

void X11GlobalShortcuts::lookUpModifiers()
{
    xcb_connection_t *c = m_x->get();
    auto reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply || !m_symbols) {
        std::free(reply);
        return;
    }
    auto keycodeOf = [this](xcb_keysym_t sym) -> xcb_keycode_t {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        return code;
    };
    const xcb_keycode_t alt = keycodeOf(kAltL);
    const xcb_keycode_t numLock = keycodeOf(kNumLock);
    const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t code = map[mod * perModifier + k];
            if (code == XCB_NO_SYMBOL)
                continue;
            if (code == alt)
                m_alt = uint16_t(1u << mod);
            if (code == numLock)
                m_numLock = uint16_t(1u << mod);
        }
    }
    std::free(reply);
}

QList<uint16_t> X11GlobalShortcuts::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLock, uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
}

bool X11GlobalShortcuts::grab(xcb_keycode_t keycode, uint16_t modifiers)
{
    xcb_connection_t *c = m_x->get();
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, m_x->root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!error)
        return true;
    if (error->error_code != kBadAccess)
        qCInfo(lcKeys) << "key grab failed with X error" << error->error_code;
    std::free(error);
    return false;
}

void X11GlobalShortcuts::ungrab(xcb_keycode_t keycode, uint16_t modifiers)
{
    xcb_ungrab_key(m_x->get(), keycode, m_x->root(), modifiers);
}

QCoro::Task<bool> X11GlobalShortcuts::registerShortcut(quint32 id, KeyChord chord, QString)
{
    unregisterShortcut(id);
    if (m_x->hasError() || !m_symbols)
        co_return false;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, kSpace);
    const xcb_keycode_t keycode = codes ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    if (keycode == XCB_NO_SYMBOL)
        co_return false;

    uint16_t modifiers = 0;
    if (chord.modifiers & KeyChord::Alt)
        modifiers |= m_alt;
    if (chord.modifiers & KeyChord::Control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (chord.modifiers & KeyChord::Shift)
        modifiers |= XCB_MOD_MASK_SHIFT;

    QList<Grab> made;
    for (uint16_t locks : lockVariants()) {
        const uint16_t mask = modifiers | locks;
        if (!grab(keycode, mask)) {
            // Someone else holds the chord: give back what we took, all or nothing.
            for (const Grab &g : std::as_const(made))
                ungrab(g.keycode, g.modifiers);
            xcb_flush(m_x->get());
            co_return false;
        }
        made.append({id, keycode, mask});
    }
    m_grabs.append(made);
    // Replies read while checking may have queued events that the socket won't signal again.
    QTimer::singleShot(0, this, [this] { m_x->dispatchPending(); });
    co_return true;
}

void X11GlobalShortcuts::unregisterShortcut(quint32 id)
{
    bool any = false;
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        if (it->id == id) {
            ungrab(it->keycode, it->modifiers);
            it = m_grabs.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    m_down.remove(id);
    if (any) {
        // A round trip, so that the chord is free for others once this returns.
        xcb_connection_t *c = m_x->get();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

void X11GlobalShortcuts::handle(const xcb_generic_event_t &event)
{
    const uint8_t type = event.response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto &key = reinterpret_cast<const xcb_key_press_event_t &>(event);
    const uint16_t ignored = XCB_MOD_MASK_LOCK | m_numLock;
    for (const Grab &g : std::as_const(m_grabs)) {
        if (g.keycode != key.detail)
            continue;
        if (type == XCB_KEY_PRESS && (key.state & 0xff & ~ignored) == (g.modifiers & ~ignored)) {
            m_down.insert(g.id);
            Q_EMIT pressed(g.id);
            break;
        }
        // The modifiers may come up before the key: match the release by key alone.
        if (type == XCB_KEY_RELEASE && m_down.remove(g.id)) {
            Q_EMIT released(g.id);
            break;
        }
    }
}

} // namespace mivel
