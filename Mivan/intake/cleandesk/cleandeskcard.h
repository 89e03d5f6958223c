#pragma once

// The clean-desk card's model on the computer page: it asks once whether it may look, then
// shows what a scan found in five groups, lets the user open a group, show a file in Files or
// keep it out for good, cleans up with one button and offers one Undo. Once the user said yes
// it looks by itself whenever it comes on screen with nothing to show. Scans, clean-ups and
// undos run off the main thread. Main thread.

#include "intake/cleandesk/cleandesk.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;
class Trash;
class Undoer;
class UndoJournal;

class CleanDeskCard : public QObject
{
    Q_OBJECT
    // "ask" (the first question), "result", "looking" (no scan yet) or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool asked READ asked NOTIFY changed)
    Q_PROPERTY(bool looking READ looking NOTIFY changed)
    // A clean-up or an undo is running.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
    Q_PROPERTY(QString lookedText READ lookedText NOTIFY changed)
    // {tidy, figure, caption, canClean}
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    // [{key, title, count, detail, onlyListed, open, accessibleName}]
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString openPart READ openPart NOTIFY changed)
    // The open group's first 12: [{path, name, detail, canKeep}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
    // {headline, second, third, canUndo}
    Q_PROPERTY(QVariantMap result READ result NOTIFY changed)
public:
    struct Services {
        SettingsStore *settings = nullptr;
        UndoJournal *journal = nullptr;
        Trash *trash = nullptr;
        Undoer *undoer = nullptr;
        std::function<void(const QString &path)> reveal; // shows the file in Files
        std::function<CleanDesk::Places()> places;       // the current user's unless given
        std::function<QDateTime()> clock;                // the current time unless given
    };

    static constexpr int kRowsShown = 12;

    // With a scan the card starts on its list and skips the first question.
    explicit CleanDeskCard(Services services, std::optional<CleanDesk::Scan> scan = std::nullopt,
                           QObject *parent = nullptr);
    ~CleanDeskCard() override;

    [[nodiscard]] QString state() const;
    [[nodiscard]] bool asked() const { return m_asked; }
    [[nodiscard]] bool looking() const { return m_looking; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool on);
    [[nodiscard]] QString lookedText() const;
    [[nodiscard]] QVariantMap summary() const;
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] QString openPart() const { return m_open; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString moreText() const;
    [[nodiscard]] QVariantMap result() const;

    // "Look now": remembers the yes and looks.
    Q_INVOKABLE void lookNow();
    Q_INVOKABLE void lookAgain();
    // Opens the group, or closes it when it is open.
    Q_INVOKABLE void toggle(const QString &part);
    Q_INVOKABLE void keep(const QString &path);
    Q_INVOKABLE void show(const QString &path);
    Q_INVOKABLE void cleanUp();
    Q_INVOKABLE void undo();

    [[nodiscard]] const std::optional<CleanDesk::Scan> &scan() const { return m_scan; }
    [[nodiscard]] const std::optional<CleanDesk::Outcome> &outcome() const { return m_outcome; }
    // How many looks were started (tests).
    [[nodiscard]] int looksStarted() const { return m_looks; }

    // The texts of an outcome: the headline, the second and the third line.
    [[nodiscard]] static QStringList resultLines(const CleanDesk::Outcome &outcome);

signals:
    void changed();

private:
    void watch();
    void look();
    QCoro::Task<void> undoThenLook(QUuid id);
    [[nodiscard]] CleanDesk::Places places() const;
    [[nodiscard]] QDateTime now() const;

    Services m_services;
    std::optional<CleanDesk::Scan> m_scan;
    std::optional<CleanDesk::Outcome> m_outcome;
    QString m_open;
    bool m_asked = false;
    bool m_looking = false;
    bool m_busy = false;
    bool m_onScreen = false;
    bool m_shown = false;
    int m_looks = 0;
};

} // namespace mivel
