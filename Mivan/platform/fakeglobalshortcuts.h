#pragma once

#include "platform/globalshortcuts.h"

#include <QList>
#include <QMap>

namespace mivel {

// Test double: chords listed in `taken` are held by "another program"; the test presses and
// releases registered ids.
class FakeGlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT
public:
    using GlobalShortcuts::GlobalShortcuts;

    QList<KeyChord> taken;
    QList<quint32> unregistered;

    QCoro::Task<bool> registerShortcut(quint32 id, KeyChord chord, QString) override
    {
        if (taken.contains(chord))
            co_return false;
        m_registered.insert(id, chord);
        co_return true;
    }
    void unregisterShortcut(quint32 id) override
    {
        if (m_registered.remove(id) > 0)
            unregistered.append(id);
    }
    [[nodiscard]] QString mechanism() const override { return QStringLiteral("fake"); }

    [[nodiscard]] bool isRegistered(quint32 id) const { return m_registered.contains(id); }
    [[nodiscard]] KeyChord chord(quint32 id) const { return m_registered.value(id); }
    void press(quint32 id) { Q_EMIT pressed(id); }
    void release(quint32 id) { Q_EMIT released(id); }

private:
    QMap<quint32, KeyChord> m_registered;
};

} // namespace mivel
