#pragma once

// The panel's automations page, as QML reads it: the user's automations (name, trigger in
// words and its symbol, on or off, running now, its last run) and the saved modes, with what the
// page does to them: switch one on or off, run it now, delete it (Undo puts it back, as the undo
// journal's entry "Deleted the automation …" does from History too), run a mode.
//
//   AutomationList { id: list }            // in AutomationsPage.qml
//   list.runNow(id, panelState)            // the panel's run strip shows the run as it goes
//
// The composition root hands the one routine store, runner, mode store and undo in once with
// `use`; until then (and in a build without them) the list is empty and says so. Main thread.

#include "routines/routine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mivel {

class ModeStore;
class PanelState;
class RoutineRunner;
class Routines;
class UndoJournal;

struct AutomationListServices {
    Routines *routines = nullptr;
    QPointer<RoutineRunner> runner;
    QPointer<ModeStore> modes;            // none: no modes listed
    UndoJournal *journal = nullptr;       // where a deletion is written for Undo
    // Puts back the undo journal's entry; none when it went back, else what went wrong.
    std::function<QCoro::Task<std::optional<QString>>(QUuid entry)> undo;
    std::function<void(QUuid mode)> runMode; // runs a saved mode and tells how it went
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QTimeZone zone = QTimeZone::systemTimeZone();
};

class AutomationList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Each {id, name, when, symbol, enabled, builtIn, running, ran, failed}: `when` the trigger's
    // line, `ran` how long ago it last ran ("Never run", "Ran 5 minutes ago"), `failed` whether
    // its last kept run failed.
    Q_PROPERTY(QVariantList automations READ automations NOTIFY changed)
    // Each {id, name, symbol, steps}: the steps in words joined by " · ".
    Q_PROPERTY(QVariantList modes READ modes NOTIFY changed)
    Q_PROPERTY(bool available READ available CONSTANT)
    // What the page tells after an action ("Deleted “Evening tidy”.", a failed save); empty: none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message offers Undo (a deletion not taken back yet).
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY messageChanged)
    // The message says what failed or was refused (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)

public:
    explicit AutomationList(QObject *parent = nullptr);
    ~AutomationList() override;

    // The app's one set, for every list made afterwards (and those alive now).
    static void use(AutomationListServices services);

    [[nodiscard]] QVariantList automations() const { return m_automations; }
    [[nodiscard]] QVariantList modes() const { return m_modes; }
    [[nodiscard]] bool available() const;
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] bool canUndo() const { return m_undo.has_value(); }
    [[nodiscard]] bool failed() const { return m_failed; }

    Q_INVOKABLE void reload();
    // Switches the automation on or off (a disabled one never starts by itself).
    Q_INVOKABLE void setEnabled(const QString &id, bool enabled);
    // Queues a run now ("Run by hand"); with the panel's state, the panel shows it as it goes.
    Q_INVOKABLE void runNow(const QString &id, QObject *panelState = nullptr);
    // Takes the automation out and offers Undo; Mivel's own automations stay (their switches are
    // in Settings › Suggestions).
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void dismissMessage();
    Q_INVOKABLE void runMode(const QString &id);

    // "Never run", "Ran just now", "Ran 5 minutes ago", "Ran 3 hours ago", "Ran yesterday",
    // "Ran 4 days ago", then "Ran on " and the locale's short date.
    [[nodiscard]] static QString ranText(const std::optional<QDateTime> &lastRun, const QDateTime &now,
                                         const QTimeZone &zone, const QLocale &locale = QLocale());

Q_SIGNALS:
    void changed();
    void messageChanged();

private:
    void say(const QString &text, std::optional<QUuid> undo = std::nullopt, bool failed = false);
    void fail(const QString &text) { say(text, std::nullopt, true); }
    [[nodiscard]] std::optional<Routine> routine(const QString &id) const;
    QCoro::Task<void> undoEntry(QUuid entry);

    QVariantList m_automations;
    QVariantList m_modes;
    QString m_message;
    std::optional<QUuid> m_undo;
    bool m_failed = false;
    QList<QMetaObject::Connection> m_heard;
};

} // namespace mivel
