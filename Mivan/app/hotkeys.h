#pragma once

#include "platform/globalshortcuts.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace mivel {

class HotKeys;

// One registered key combination. Dropping it gives the chord back and removes its handlers.
class HotKey
{
public:
    enum Id : quint32 { Main = 1, MainFallback = 2, Selection = 3 };

    ~HotKey();
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

    [[nodiscard]] quint32 id() const { return m_id; }
    [[nodiscard]] bool registered() const { return m_registered; }

private:
    friend class HotKeys;
    HotKey(HotKeys *owner, quint32 id);

    QPointer<HotKeys> m_owner;
    quint32 m_id;
    bool m_registered = false;
};

// The app's system-wide hot keys: Alt+Space (Ctrl+Alt+Space when Alt+Space can't be had) for the
// panel and push-to-talk, Shift+Alt+Space for the selection. Key events of the desktop arrive
// through `GlobalShortcuts`; each is handed to the handler of its id on a later turn of the
// event loop. An id without a handler is ignored.
class HotKeys : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit HotKeys(GlobalShortcuts &shortcuts, QObject *parent = nullptr);

    struct MainKey {
        std::unique_ptr<HotKey> key;
        QStringList symbols; // for the panel: "Alt", "Space" or "Ctrl", "Alt", "Space"
    };
    // Registers Alt+Space under id 1; when that fails, Ctrl+Alt+Space under id 2, which then is
    // the main key whether or not it could be registered.
    [[nodiscard]] QCoro::Task<MainKey> registerMainHotKey(Handler pressed, Handler released);
    // Registers Shift+Alt+Space under id 3; no fallback, and its release calls nothing.
    [[nodiscard]] QCoro::Task<std::unique_ptr<HotKey>> registerSelectionHotKey(Handler pressed);

    [[nodiscard]] bool hasHandler(quint32 id) const { return m_pressed.contains(id) || m_released.contains(id); }
    [[nodiscard]] QString mechanism() const { return m_shortcuts.mechanism(); }

    static const KeyChord kMainChord;
    static const KeyChord kFallbackChord;
    static const KeyChord kSelectionChord;

private:
    friend class HotKey;
    void forget(quint32 id);
    void dispatch(quint32 id, bool released);

    GlobalShortcuts &m_shortcuts;
    QHash<quint32, Handler> m_pressed;
    QHash<quint32, Handler> m_released;
};

} // namespace mivel
