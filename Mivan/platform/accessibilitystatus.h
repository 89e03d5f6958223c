#pragma once

#include <QObject>

namespace mivel {

// Whether the desktop's accessibility layer is on, so that the app can see other programs'
// windows and controls, and a way to ask for it.
class AccessibilityStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The last known answer; false until one arrived.
    [[nodiscard]] virtual bool enabled() const = 0;
    // Asks the desktop to turn the accessibility layer on; `changed` follows when it does.
    virtual void requestEnable() = 0;

Q_SIGNALS:
    void changed(bool enabled);
};

} // namespace mivel
