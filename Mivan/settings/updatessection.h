#pragma once

// The General tab's "Updates": the version, automatic updating, and Check Now or Restart to
// Update. It reads the app's one updater and follows it as checks finish.

#include "app/updatefeed.h"

#include <QObject>

namespace mivel {

class Updates;

class UpdatesSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString button READ button NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString stoppedText READ stoppedText NOTIFY changed)

public:
    explicit UpdatesSection(Updates &updates, QObject *parent = nullptr);

    [[nodiscard]] QString version() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool automatic() const { return m_automatic; }
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString button() const;
    [[nodiscard]] QString problem() const;
    // Why this copy doesn't update itself, while the updater isn't running.
    [[nodiscard]] QString stoppedText() const;

    Q_INVOKABLE void setAutomatic(bool on);
    // "Check Now", or "Restart to Update" when an update is waiting.
    Q_INVOKABLE void act();

Q_SIGNALS:
    void changed();

private:
    Updates &m_updates;
    bool m_automatic = false;
};

} // namespace mivel
