#pragma once

// The AI tab's "Your other AIs": whether other AI apps may use the memory, what they may see,
// and registering "mivan-memory" with each app that is installed (or copying the entry for
// another one). The registering itself is AIConnections'.

#include "mcp/aiconnections.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

class AIConnectionsSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool people READ people NOTIFY changed)
    Q_PROPERTY(bool clipboard READ clipboard NOTIFY changed)
    Q_PROPERTY(QVariantList apps READ apps NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    AIConnectionsSection(SettingsStore &settings, AIConnections &connections,
                         std::function<void(const QString &text)> copyText, QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool people() const;
    [[nodiscard]] bool clipboard() const;
    // {"id", "name", "symbol", "state": "busy" | "connected" | "connect"} per installed app.
    [[nodiscard]] QVariantList apps() const;
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setPeople(bool on);
    Q_INVOKABLE void setClipboard(bool on);
    Q_INVOKABLE void change(const QString &app, bool connect);
    Q_INVOKABLE void copySetup();
    // The section came on screen: which apps are installed and connected.
    Q_INVOKABLE void refresh();

    [[nodiscard]] QCoro::Task<void> refreshed();
    // Done when the change started last has finished.
    [[nodiscard]] QCoro::Task<void> changeDone();

Q_SIGNALS:
    void changed();
    void refreshFinished();
    void changeFinished();

private:
    static QCoro::Task<void> doRefresh(QPointer<AIConnectionsSection> self);
    static QCoro::Task<void> doChange(QPointer<AIConnectionsSection> self, AIConnections::App app, bool on);
    void write(const char *key, bool on, bool current);

    SettingsStore &m_settings;
    AIConnections &m_connections;
    std::function<void(const QString &)> m_copy;
    QHash<AIConnections::App, bool> m_installed;
    QHash<AIConnections::App, bool> m_connected;
    std::optional<AIConnections::App> m_busy;
    QString m_message;
    bool m_failed = false;
    int m_refreshing = 0;
    int m_changing = 0;
};

} // namespace mivel
