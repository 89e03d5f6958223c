#pragma once

#include "platform/globalshortcuts.h"
#include "platform/x11connection.h"

#include <QList>
#include <QSet>
#include <QSocketNotifier>

#include <memory>

struct _XCBKeySymbols;

namespace mivel {

// Passive key grabs on the X root window. A chord that another client already grabbed fails
// with BadAccess and is refused. The grab also covers Caps Lock and Num Lock being on. Key
// auto-repeat is made detectable, so holding a key gives repeated presses but no release
// until the key really comes up.
class X11GlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT
public:
    // None when the X display can't be opened.
    [[nodiscard]] static std::unique_ptr<X11GlobalShortcuts> open(const QByteArray &display = {});
    ~X11GlobalShortcuts() override;

    QCoro::Task<bool> registerShortcut(quint32 id, KeyChord chord, QString description) override;
    void unregisterShortcut(quint32 id) override;
    [[nodiscard]] QString mechanism() const override { return QStringLiteral("X11 key grab"); }

private:
    explicit X11GlobalShortcuts(std::unique_ptr<X11Connection> connection);

    struct Grab {
        quint32 id;
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    bool grab(xcb_keycode_t keycode, uint16_t modifiers);
    void ungrab(xcb_keycode_t keycode, uint16_t modifiers);
    [[nodiscard]] QList<uint16_t> lockVariants() const;
    void lookUpModifiers();
    void handle(const xcb_generic_event_t &event);

    std::unique_ptr<X11Connection> m_x;
    X11Connection::Listening m_listening;
    _XCBKeySymbols *m_symbols = nullptr;
    uint16_t m_alt = XCB_MOD_MASK_1;
    uint16_t m_numLock = XCB_MOD_MASK_2;
    QList<Grab> m_grabs;
    QSet<quint32> m_down; // ids whose key is down, so that the release is reported once
};

} // namespace mivel
