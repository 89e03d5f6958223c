#pragma once

#include "platform/globalshortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QVariantMap>

#include <chrono>

namespace mivel {

// One entry of the portal's shortcut list: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);

// The desktop's GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts). Each chord
// gets a session of its own, so that one the user refuses doesn't take the others with it.
// The desktop may ask the user to confirm or change the key; its answer decides.
class PortalGlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT
public:
    explicit PortalGlobalShortcuts(QDBusConnection sessionBus, QObject *parent = nullptr);
    ~PortalGlobalShortcuts() override;

    // Whether the session's portal has a GlobalShortcuts back end.
    [[nodiscard]] static QCoro::Task<bool> isOffered(QDBusConnection sessionBus);

    QCoro::Task<bool> registerShortcut(quint32 id, KeyChord chord, QString description) override;
    void unregisterShortcut(quint32 id) override;
    [[nodiscard]] QString mechanism() const override { return QStringLiteral("GlobalShortcuts portal"); }

    static constexpr std::chrono::milliseconds kCallTimeout{5000};
    // The desktop may show a dialog: the user gets this long to answer it.
    static constexpr std::chrono::milliseconds kAnswerTimeout{120000};

private Q_SLOTS:
    void onActivated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong timestamp,
                     const QVariantMap &options);
    void onDeactivated(const QDBusObjectPath &session, const QString &shortcutId, qulonglong timestamp,
                       const QVariantMap &options);

private:
    struct Answer {
        uint code = 2;
        QVariantMap results;
    };
    [[nodiscard]] QCoro::Task<std::optional<Answer>> request(QString method, QVariantList arguments, QString token);
    [[nodiscard]] std::optional<quint32> idOf(const QDBusObjectPath &session, const QString &shortcutId) const;
    void closeSession(const QString &session);

    QDBusConnection m_bus;
    QHash<quint32, QString> m_sessions; // id → session handle
    quint64 m_tokens = 0;
};

} // namespace mivel

Q_DECLARE_METATYPE(mivel::PortalShortcut)
