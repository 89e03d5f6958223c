#include "app/hotkeys.h"

#include <QPointer>
#include <QTimer>

namespace mivel {

const KeyChord HotKeys::kMainChord{KeyChord::Key::Space, KeyChord::Alt};
const KeyChord HotKeys::kFallbackChord{KeyChord::Key::Space, KeyChord::Control | KeyChord::Alt};
const KeyChord HotKeys::kSelectionChord{KeyChord::Key::Space, KeyChord::Shift | KeyChord::Alt};

namespace {
const QString kMainDescription = QStringLiteral("Show or hide Mivel; hold to talk");
const QString kSelectionDescription = QStringLiteral("Ask Mivel about the selected text");
// The keys as this desktop's keyboards label them.
const QStringList kMainSymbols{QStringLiteral("Alt"), QStringLiteral("Space")};
const QStringList kFallbackSymbols{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Space")};
} // namespace

HotKey::HotKey(HotKeys *owner, quint32 id)
    : m_owner(owner)
    , m_id(id)
{
}

HotKey::~HotKey()
{
    if (m_owner)
        m_owner->forget(m_id);
}

HotKeys::HotKeys(GlobalShortcuts &shortcuts, QObject *parent)
    : QObject(parent)
    , m_shortcuts(shortcuts)
{
    connect(&m_shortcuts, &GlobalShortcuts::pressed, this, [this](quint32 id) { dispatch(id, false); });
    connect(&m_shortcuts, &GlobalShortcuts::released, this, [this](quint32 id) { dispatch(id, true); });
}

void HotKeys::dispatch(quint32 id, bool released)
{
    // Handlers run after the event is handled, never inside the desktop's callback.
    QTimer::singleShot(0, this, [this, id, released] {
        const auto &table = released ? m_released : m_pressed;
        if (auto it = table.constFind(id); it != table.constEnd() && *it) {
            const Handler handler = *it; // the handler may drop its own key
            handler();
        }
    });
}

void HotKeys::forget(quint32 id)
{
    m_shortcuts.unregisterShortcut(id);
    m_pressed.remove(id);
    m_released.remove(id);
}

QCoro::Task<HotKeys::MainKey> HotKeys::registerMainHotKey(Handler pressed, Handler released)
{
    QPointer self(this);
    auto key = std::unique_ptr<HotKey>(new HotKey(this, HotKey::Main));
    m_pressed.insert(HotKey::Main, pressed);
    m_released.insert(HotKey::Main, released);
    key->m_registered = co_await m_shortcuts.registerShortcut(HotKey::Main, kMainChord, kMainDescription);
    if (!self)
        co_return MainKey{};
    if (key->m_registered)
        co_return MainKey{std::move(key), kMainSymbols};

    auto fallback = std::unique_ptr<HotKey>(new HotKey(this, HotKey::MainFallback));
    m_pressed.insert(HotKey::MainFallback, pressed);
    m_released.insert(HotKey::MainFallback, released);
    key.reset(); // the id-1 key is dropped, and its handlers with it
    fallback->m_registered
        = co_await m_shortcuts.registerShortcut(HotKey::MainFallback, kFallbackChord, kMainDescription);
    if (!self)
        co_return MainKey{};
    co_return MainKey{std::move(fallback), kFallbackSymbols};
}

QCoro::Task<std::unique_ptr<HotKey>> HotKeys::registerSelectionHotKey(Handler pressed)
{
    QPointer self(this);
    auto key = std::unique_ptr<HotKey>(new HotKey(this, HotKey::Selection));
    m_pressed.insert(HotKey::Selection, pressed);
    m_released.remove(HotKey::Selection);
    key->m_registered
        = co_await m_shortcuts.registerShortcut(HotKey::Selection, kSelectionChord, kSelectionDescription);
    if (!self)
        co_return std::unique_ptr<HotKey>();
    co_return key;
}

} // namespace mivel
