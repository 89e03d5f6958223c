#pragma once

// The permissions card: the things the app needs to see other apps (the desktop's
// accessibility bus, and reading the screen), as the same rows Settings › General shows, each
// with its state, what its button does on this desktop, and a button only where something can
// be asked for; polled every 1.5 s while the card is shown. The card shows nothing once every
// row is granted, or once the user dismissed it ("panel.permissionsDismissed"; Settings ›
// General keeps the same rows).

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class PanelContext;
struct PermissionSources;

class PermissionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // {id, title, detail, granted, note, action}, as permissionRows() makes them.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static constexpr int kPollMs = 1500;

    explicit PermissionsModel(PanelContext &context);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QVariantList rows() const { return m_rows; }

    // Reads the permissions again; polling runs only while the card shows something.
    Q_INVOKABLE void refresh();
    // A row's button: "accessibility" or "screen".
    Q_INVOKABLE void allow(const QString &id);
    // The card's close button: it doesn't come back (the rows stay in Settings › General).
    Q_INVOKABLE void dismiss();
    static constexpr auto kDismissedKey = "panel.permissionsDismissed";

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] PermissionSources sources() const;
    [[nodiscard]] bool dismissed() const;

    PanelContext &m_context;
    QTimer m_poll;
    QVariantList m_rows;
};

} // namespace mivel
