#pragma once

// What Settings › Phone shows and does: the switch "Let my phone connect to Mivel"
// ("link.enabled": on starts the link, off stops it and every session), the paired phones with
// when each last connected (or paired), Remove (the phone's session ends at once), "Pair a
// phone…" and why phones can't reach this computer. Used on the main thread.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>

namespace mivel {
class SettingsStore;
}

namespace mivel::phone {

class LinkService;
class PairedPhones;

class PhonesSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // {"id", "name", "detail": "Last connected …" or "Paired …", "connected"} in pairing order.
    Q_PROPERTY(QVariantList phones READ phones NOTIFY phonesChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString removeProblem READ removeProblem NOTIFY removeProblemChanged)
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

    // Forgets the phone (its session ends at once).
    Q_INVOKABLE void remove(const QString &id);
    // "Pair a phone…".
    Q_INVOKABLE void pairPhone();

Q_SIGNALS:
    void enabledChanged();
    void phonesChanged();
    void problemChanged();
    void removeProblemChanged();

private:
    void setRemoveProblem(const QString &problem);

    Parts m_parts;
    bool m_enabled = true;
    QString m_removeProblem;
    // The relative texts are read again every minute while the section is shown.
    QTimer m_minute;
};

} // namespace mivel::phone
