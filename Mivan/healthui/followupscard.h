#pragma once

// The follow-ups card's model (FollowUpsCard.qml, Mivel.HealthArea): the next four appointments
// found in mail, the three check-ups and the supplements whose packs are tracked, read afresh
// from their stores on every reload, with the card's actions: "Add to calendar", "I went today",
// "Stop following" / "Follow this" and "New pack". `message` is the line of the last action that
// has something to say: the calendar's answer, or a save that failed.
//
// Writes to health.json and the calendar run on a worker; the model waits for it when it goes.

#include "healthstore/followups.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>

#include <functional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

class FollowUpsCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)
    Q_PROPERTY(int changes READ changes NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // {id, title, subtitle, symbol}
    Q_PROPERTY(QVariantList appointments READ appointments NOTIFY changed)
    // {kind, title, subtitle, symbol, on}
    Q_PROPERTY(QVariantList checkups READ checkups NOTIFY changed)
    // {id, title, subtitle, symbol}
    Q_PROPERTY(QVariantList packs READ packs NOTIFY changed)
    // Whether "Health follow-ups" is on in Settings › Life: the card shows only then.
    Q_PROPERTY(bool on READ on NOTIFY onChanged)
public:
    struct Services {
        Appointments *appointments = nullptr;
        Checkups *checkups = nullptr;
        std::function<HealthStore &()> store;
        const SettingsStore *settings = nullptr;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
    };

    explicit FollowUpsCardModel(Services services, QObject *parent = nullptr);
    ~FollowUpsCardModel() override;

    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] int changes() const { return m_changes; }
    [[nodiscard]] bool working() const { return m_working > 0; }
    [[nodiscard]] QVariantList appointments() const { return m_appointments; }
    [[nodiscard]] QVariantList checkups() const { return m_checkups; }
    [[nodiscard]] QVariantList packs() const { return m_packs; }
    [[nodiscard]] bool on() const;

    // Reads the stores again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void addToCalendar(const QString &id);
    Q_INVOKABLE void markVisit(const QString &kind);
    Q_INVOKABLE void setFollowing(const QString &kind, bool on);
    Q_INVOKABLE void newPack(const QString &id);

    // Waits for the worker's calendar or store write under way.
    void waitForWork();

Q_SIGNALS:
    void messageChanged();
    void changed();
    void workingChanged();
    void onChanged();

private:
    void setMessage(const QString &message, bool failed = false);
    void changedStores();
    template<class Work, class Done>
    void runOffMain(Work work, Done done);

    Services m_s;
    QString m_message;
    bool m_failed = false;
    int m_changes = 0;
    int m_working = 0;
    QVariantList m_appointments;
    QVariantList m_checkups;
    QVariantList m_packs;
    QList<QFuture<void>> m_work;
};

} // namespace mivel::health
