#pragma once

// What one side chat drawer shows and does, for the drawer's views: the section's texts (title,
// "On …" or the working text, placeholder, suggestions, the edge tab's label and tip), which
// keys are shown and enabled, how many answers came in while it is shown (each starts the
// sweep once) and when the running request started. While a request runs the working text is
// read again every 5 seconds. Its actions are the drawer's controls; each ask writes the page
// context of the drawer's section into the side chat's conversation before sending.
//
//   SideChatDrawerModel { id: drawer; side: sideChat; section: "health" }
//   SendKey { running: drawer.running; ready: drawer.ready; onClicked: drawer.sendKey() }

#include "agent/sidechat/dashboardsection.h"
#include "agent/sidechat/sidechat.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class PanelContext;
class PanelState;

class SideChatDrawerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *side READ sideObject WRITE setSide NOTIFY sideChanged)
    // The dashboard's section name ("health"); an unknown or empty name is Today.
    Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY sectionChanged)
    // The desktop asks for less motion, or the view is drawn still: no sweep, a still rim.
    Q_PROPERTY(bool calm READ calm WRITE setCalm NOTIFY calmChanged)

    Q_PROPERTY(QString title READ title NOTIFY sectionChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY sectionChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY sectionChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY sectionChanged)
    Q_PROPERTY(QString edgeLabel READ edgeLabel NOTIFY sectionChanged)
    Q_PROPERTY(QString edgeHelp READ edgeHelp NOTIFY sectionChanged)
    // The key that opens and closes the drawer, as the tab shows it.
    Q_PROPERTY(QString toggleKey READ toggleKey CONSTANT)
    // The working text while running, "On " and the title otherwise.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)

    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool hasTurns READ hasTurns NOTIFY turnsChanged)
    // The draft holds more than white space and line breaks.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The number of items of the last turn: the thread follows the answer as it streams in.
    Q_PROPERTY(int lastTurnItems READ lastTurnItems NOTIFY lastTurnItemsChanged)
    Q_PROPERTY(bool conversationKeysShown READ hasTurns NOTIFY turnsChanged)
    Q_PROPERTY(bool openInChatsEnabled READ openInChatsEnabled NOTIFY runningChanged)
    Q_PROPERTY(bool dictationShown READ dictationShown NOTIFY voiceChanged)
    Q_PROPERTY(QString dictationSymbol READ dictationSymbol NOTIFY voiceChanged)
    Q_PROPERTY(QString dictationHelp READ dictationHelp NOTIFY voiceChanged)

    // Answers finished while this drawer is shown.
    Q_PROPERTY(int answers READ answers NOTIFY answersChanged)
    // When the running request started; invalid when none is known.
    Q_PROPERTY(QDateTime since READ sinceValue NOTIFY runningChanged)
    Q_PROPERTY(bool sweepShown READ sweepShown NOTIFY sweepChanged)
    Q_PROPERTY(bool stillRim READ calm NOTIFY calmChanged)
    // What the answers' item views are given: a panel context over the side chat's
    // conversation with the side chat's answer services.
    Q_PROPERTY(QObject *answerContext READ answerContext NOTIFY sideChanged)
    Q_PROPERTY(QObject *chat READ chat NOTIFY sideChanged)

public:
    static constexpr int kRefreshMs = 5000;

    explicit SideChatDrawerModel(QObject *parent = nullptr);
    ~SideChatDrawerModel() override;

    [[nodiscard]] QObject *sideObject() const;
    [[nodiscard]] SideChat *side() const { return m_side; }
    void setSide(QObject *side);
    [[nodiscard]] DashboardSection section() const { return m_section; }
    [[nodiscard]] QString sectionName() const { return m_sectionName; }
    void setSectionName(const QString &name);
    [[nodiscard]] bool calm() const { return m_calm; }
    void setCalm(bool calm);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString placeholder() const;
    [[nodiscard]] QStringList suggestions() const;
    [[nodiscard]] QString edgeLabel() const;
    [[nodiscard]] QString edgeHelp() const;
    [[nodiscard]] static QString toggleKey() { return QStringLiteral("Ctrl+J"); }
    [[nodiscard]] QString subtitle() const;

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool hasTurns() const;
    [[nodiscard]] int lastTurnItems() const;
    [[nodiscard]] bool ready() const;
    [[nodiscard]] bool openInChatsEnabled() const;
    [[nodiscard]] bool dictationShown() const;
    [[nodiscard]] QString dictationSymbol() const;
    [[nodiscard]] QString dictationHelp() const;
    [[nodiscard]] int answers() const { return m_answers; }
    [[nodiscard]] const std::optional<QDateTime> &since() const { return m_since; }
    [[nodiscard]] QDateTime sinceValue() const { return m_since.value_or(QDateTime()); }
    [[nodiscard]] bool sweepShown() const { return m_answers >= 1 && !m_calm; }
    // The working text is being read again on a timer.
    [[nodiscard]] bool refreshing() const { return m_refresh.isActive(); }
    [[nodiscard]] QObject *answerContext() const;
    [[nodiscard]] QObject *chat() const;

    // The clock the working text reads (tests give their own).
    void setClock(std::function<QDateTime()> clock);

    // ---- the drawer's controls ----
    // The send key: stops a running request, otherwise asks with the draft.
    Q_INVOKABLE void sendKey();
    // Return in the composer: asks with the draft.
    Q_INVOKABLE void submit();
    // A suggested question.
    Q_INVOKABLE void suggest(const QString &question);
    // The dictation key.
    Q_INVOKABLE void dictate();
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void openInChats();
    Q_INVOKABLE void close();
    // A paste too long for the request field goes with the request as a text file; false lets
    // the field paste as usual.
    Q_INVOKABLE bool takePaste();
    // A row of the recent list (its "id").
    Q_INVOKABLE void openRecent(const QString &id);

Q_SIGNALS:
    void sideChanged();
    void sectionChanged();
    void calmChanged();
    void subtitleChanged();
    void runningChanged();
    void turnsChanged();
    void lastTurnItemsChanged();
    void readyChanged();
    void voiceChanged();
    void answersChanged();
    void sweepChanged();

private:
    void followRunning();
    void followLastTurn();
    [[nodiscard]] QDateTime now() const;

    QPointer<SideChat> m_side;
    DashboardSection m_section = DashboardSection::Today;
    QString m_sectionName = QStringLiteral("today");
    bool m_calm = false;
    bool m_running = false;
    int m_answers = 0;
    std::optional<QDateTime> m_since;
    QTimer m_refresh;
    std::function<QDateTime()> m_clock;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_lastTurn;
    mutable std::unique_ptr<PanelState> m_answerState;
    mutable std::unique_ptr<PanelContext> m_answerContext;
};

} // namespace mivel
