#pragma once

// The permissions card: the two things the app needs to see other apps (the desktop's
// accessibility layer, and capturing the screen), each with its state and a way to ask for it,
// polled every 1.5 s while the card is shown; and, once the user asked for screen capture and
// it still isn't in force, the advice to restart with a button that does it. The card shows
// nothing once both are granted.

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class PanelContext;
class SettingsStore;

class PermissionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
    Q_PROPERTY(bool screenGranted READ screenGranted NOTIFY changed)
    Q_PROPERTY(bool askedScreen READ askedScreen NOTIFY changed)
    Q_PROPERTY(QString screenDetail READ screenDetail NOTIFY changed)
    Q_PROPERTY(bool restartShown READ restartShown NOTIFY changed)

public:
    static constexpr int kPollMs = 1500;
    static constexpr auto kAskedScreenKey = "permissions.askedScreen";

    explicit PermissionsModel(PanelContext &context);

    [[nodiscard]] bool shown() const { return !(m_accessibility && m_screen); }
    [[nodiscard]] bool accessibilityGranted() const { return m_accessibility; }
    [[nodiscard]] bool screenGranted() const { return m_screen; }
    [[nodiscard]] bool askedScreen() const;
    [[nodiscard]] QString screenDetail() const;
    [[nodiscard]] bool restartShown() const { return askedScreen() && !m_screen; }

    // Reads both permissions again; polling runs only while the card shows something.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void allowAccessibility();
    Q_INVOKABLE void allowScreenRecording();
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] SettingsStore &settings() const;

    PanelContext &m_context;
    QTimer m_poll;
    bool m_accessibility = true;
    bool m_screen = true;
};

} // namespace mivel
