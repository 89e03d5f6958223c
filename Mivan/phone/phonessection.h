#pragma once

// What Settings › Phone shows and does: the switch "Let my phone connect to Mivel"
// ("link.enabled": on starts the link, off stops it and every session; either is logged), the
// paired phones with when each last connected (or paired) and "Pair again" for one whose key is
// gone, Remove (the phone's session ends at once), "Pair a
// phone…" and why phones can't reach this computer. A removed phone can be put back for a few
// seconds. Used on the main thread.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include "phone/pairedphones.h"

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::phone {

class LinkService;
class PairedPhones;

// How long a removed phone can be put back.
inline constexpr std::chrono::seconds kUndoFor{8};

class PhonesSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // {"id", "name" (with the start of its id when another phone has the name), "detail":
    // "Last connected …" or "Paired …", "connected", "mustPairAgain" (its key is gone from the
    // keyring)} in pairing order.
    Q_PROPERTY(QVariantList phones READ phones NOTIFY phonesChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString removeProblem READ removeProblem NOTIFY removeProblemChanged)
    // "Removed <name>." for kUndoFor after a Remove, with undoRemove(); empty otherwise.
    Q_PROPERTY(QString removedText READ removedText NOTIFY removedChanged)
public:
    struct Parts {
        LinkService &link;
        PairedPhones &phones;
        SettingsStore &settings;
        std::function<void()> showPairing; // opens the pairing window
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };
    explicit PhonesSection(Parts parts, QObject *parent = nullptr);
    ~PhonesSection() override;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    // The user turned the switch: kept under "link.enabled", then the link starts or stops.
    void setEnabled(bool on);
    [[nodiscard]] QVariantList phones() const;
    // Why phones can't reach this computer (the listener or its announcement), or why the list
    // of phones couldn't be saved; empty when all is well or the link is off.
    [[nodiscard]] QString problem() const;
    // Why the last Remove failed; empty otherwise.
    [[nodiscard]] QString removeProblem() const { return m_removeProblem; }

    // Forgets the phone (its session ends at once); for kUndoFor it can be put back.
    Q_INVOKABLE void remove(const QString &id);
    [[nodiscard]] QString removedText() const { return m_removed ? QStringLiteral("Removed %1.").arg(m_removed->shown) : QString(); }
    // Puts the phone just removed back, with its key: it connects again as before.
    Q_INVOKABLE void undoRemove();
    // "Pair a phone…".
    Q_INVOKABLE void pairPhone();

Q_SIGNALS:
    void enabledChanged();
    void phonesChanged();
    void problemChanged();
    void removeProblemChanged();
    void removedChanged();

private:
    void setRemoveProblem(const QString &problem);
    void forgetRemoved();

    struct Removed {
        PairedPhone phone;
        qsizetype position = 0;
        QByteArray key;
        QString shown; // its name as the list showed it, with its id where another had that name
    };

    Parts m_parts;
    bool m_enabled = true;
    QString m_removeProblem;
    std::optional<Removed> m_removed;
    QTimer m_undo;
    // The relative texts are read again every minute while the section is shown.
    QTimer m_minute;
};

} // namespace mivel::phone
