#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace mivel {

// A key combination for a system-wide shortcut. Only the keys the app uses are named.
struct KeyChord {
    enum class Key { Space };
    enum Modifier : unsigned { None = 0, Alt = 1, Control = 2, Shift = 4 };

    Key key = Key::Space;
    unsigned modifiers = None;

    bool operator==(const KeyChord &) const = default;
    // "CTRL+ALT+space": the trigger form of the XDG shortcuts standard.
    [[nodiscard]] QString triggerText() const;
};

// System-wide shortcuts: each registered chord reports its key going down and coming up, under
// the id it was registered with, on the main thread.
class GlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the chord is now ours. False when another program holds it or the desktop
    // refused. `description` says what the shortcut does, for desktops that show it.
    [[nodiscard]] virtual QCoro::Task<bool> registerShortcut(quint32 id, KeyChord chord, QString description) = 0;
    // Gives the chord registered under `id` back; nothing when there is none.
    virtual void unregisterShortcut(quint32 id) = 0;
    // Which mechanism this is, for the launch report.
    [[nodiscard]] virtual QString mechanism() const = 0;

Q_SIGNALS:
    void pressed(quint32 id);
    void released(quint32 id);
};

// The desktop's mechanism: the GlobalShortcuts portal where the session offers it, key grabs on
// the X display otherwise, and one that refuses every chord when neither exists.
[[nodiscard]] QCoro::Task<std::unique_ptr<GlobalShortcuts>> createGlobalShortcuts(QDBusConnection sessionBus);

} // namespace mivel
