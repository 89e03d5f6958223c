#pragma once

// The test double of the desktop's event sounds: remembers every sound asked for, in order.

#include "platform/desktopsound.h"

namespace mivel {

class FakeDesktopSound final : public DesktopSound
{
public:
    QStringList played;
    void play(const QString &name) override { played << name; }
};

} // namespace mivel
