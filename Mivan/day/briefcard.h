#pragma once

// Today's brief as a chat card ("brief"): the greeting and date, the weather, the day's events,
// the open to-dos and the promises, each to-do and promise settled with one click and an Undo.
//
//   co_await context.show(day::briefCard(brief));           // daily_brief
//   BriefCardModel { value: card.value }                     // the card's view (BriefCard.qml)
//
// The card's payload carries what its rows need to be settled later (a to-do's UID, the whole
// promise), so a card in a chat reopened tomorrow still settles the right item. The settling
// goes through the services the composition root sets before the first card loads.

#include "agent/tools/card.h"
#include "agent/tools/undoable.h"
#include "brief/dailybrief.h"

#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class UndoBarModel;
}

namespace mivel::brief {
class PromiseMarks;
}

namespace mivel::day {

inline constexpr char kBriefCardKind[] = "brief";

[[nodiscard]] Card briefCard(const brief::Brief &brief);
// The brief back from a card's payload (greeting, date, weather, events, to-dos, promises).
[[nodiscard]] brief::Brief briefFromPayload(const QJsonObject &payload);

struct BriefCardServices {
    // Marks a to-do done in its task list; the undo puts it back.
    std::function<std::expected<Undoable, QString>(const brief::Reminder &reminder)> complete;
    std::shared_ptr<brief::PromiseMarks> marks; // none: the promises show without their buttons
    std::function<void()> reloadDashboard;
    // "Read it to me": the brief in spoken words, reading a text aloud and stopping, and the
    // app's one speaker, whose Boolean property "speaking" and signal "speakingChanged" tell
    // when a reading ended. Any of them none: no read-aloud button.
    std::function<QString(const brief::Brief &brief)> speech;
    std::function<void(const QString &text)> speak;
    std::function<void()> stop;
    QObject *speaker = nullptr;
};

class BriefCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY valueChanged)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY valueChanged)
    // {"symbol", "line"}; empty without a forecast.
    Q_PROPERTY(QVariantMap weather READ weather NOTIFY valueChanged)
    // [{"time", "title", "place"}]
    Q_PROPERTY(QVariantList events READ events NOTIFY valueChanged)
    // [{"id", "title", "detail"}] of the to-dos not ticked on this card.
    Q_PROPERTY(QVariantList reminders READ reminders NOTIFY doneChanged)
    // [{"id", "title", "detail"}] of the promises not settled on this card.
    Q_PROPERTY(QVariantList promises READ promises NOTIFY doneChanged)
    Q_PROPERTY(QStringList notes READ notes NOTIFY valueChanged)
    // The calendars couldn't be read: no event list to speak of (a note says why).
    Q_PROPERTY(bool calendarBlocked READ calendarBlocked NOTIFY valueChanged)
    Q_PROPERTY(bool canTick READ canTick CONSTANT)
    Q_PROPERTY(bool canSettle READ canSettle CONSTANT)
    Q_PROPERTY(QString problem READ problem NOTIFY doneChanged)
    Q_PROPERTY(QObject *undoBar READ undoBar CONSTANT)
    // The card's read-aloud button: shown while the app can speak; `speaking` from its press
    // until it is pressed again or the speech ends.
    Q_PROPERTY(bool canSpeak READ canSpeak CONSTANT)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    explicit BriefCardModel(QObject *parent = nullptr);
    ~BriefCardModel() override;

    // Set by the composition root before the first card loads (tests set their own).
    static void setServices(BriefCardServices services);

    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    [[nodiscard]] QString greeting() const { return m_brief.greeting; }
    [[nodiscard]] QString dateLine() const;
    [[nodiscard]] QVariantMap weather() const;
    [[nodiscard]] QVariantList events() const;
    [[nodiscard]] QVariantList reminders() const;
    [[nodiscard]] QVariantList promises() const;
    [[nodiscard]] QStringList notes() const { return m_brief.notes; }
    [[nodiscard]] bool calendarBlocked() const { return m_brief.calendarBlocked; }
    [[nodiscard]] bool canTick() const;
    [[nodiscard]] bool canSettle() const;
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] QObject *undoBar() const;

    // The to-do is marked done; the row leaves and the undo bar offers it back.
    Q_INVOKABLE void tick(const QString &id);
    // The promise is done (or not needed); the row leaves and the undo bar offers it back.
    Q_INVOKABLE void settle(const QString &id, bool notNeeded);
    Q_INVOKABLE void undo();
    [[nodiscard]] bool canSpeak() const;
    [[nodiscard]] bool speaking() const { return m_speaking; }
    // Reads the brief aloud, or stops the reading while it reads.
    Q_INVOKABLE void toggleSpeaking();

Q_SIGNALS:
    void valueChanged();
    void doneChanged();
    void speakingChanged();

private Q_SLOTS:
    void speakerChanged();

private:
    void offer(Undoable undo, const QString &id);

    QVariant m_value;
    brief::Brief m_brief;
    QSet<QString> m_done;
    QString m_problem;
    UndoBarModel *m_undoBar = nullptr;
    bool m_speaking = false;
    bool m_starting = false; // within speak: the speaker stopping what it read before
};

} // namespace mivel::day
