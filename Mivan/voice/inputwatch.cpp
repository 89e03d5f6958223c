#include "voice/inputwatch.h"

namespace mivel {

DefaultInputWatch::DefaultInputWatch(std::unique_ptr<AudioDevices> devices, QObject *parent)
    : QObject(parent)
    , m_devices(std::move(devices))
{
    connect(m_devices.get(), &AudioDevices::defaultDevicesChanged, this, &DefaultInputWatch::look);
    m_devices->start();
    look();
}

DefaultInputWatch::~DefaultInputWatch()
{
    m_devices->stop();
}

void DefaultInputWatch::look()
{
    if (m_devices->hasSnapshot() != m_reachable) {
        m_reachable = m_devices->hasSnapshot();
        Q_EMIT serverChanged();
    }
    if (!m_reachable)
        return;
    const QByteArray now = m_devices->defaultInputName();
    if (!m_heard) {
        m_heard = true;
        m_current = now;
        return;
    }
    if (now == m_current)
        return;
    m_current = now;
    Q_EMIT defaultChanged();
}

} // namespace mivel
