#pragma once

// The objects the memory cards' QML views bind to: MemoryHitsCard shows a MemoryHitsCardModel
// (every hit, never folded), TimelineCard a TimelineCardModel (folded to `collapsed` rows until
// the user unfolds it). A chat turn makes one per card it shows; they live on the main thread.

#include "agent/chat/reopen.h"
#include "agent/tools/card.h"
#include "memory/insights/memorychatcards.h"
#include "memory/insights/insightformat.h"
#include "memory/memorytypes.h"

#include <QObject>
#include <QVariantList>

#include <functional>

namespace mivel {

class MemoryStore;

// The memory's sessions for reopening a hit, looked up on the memory's own queue.
class MemorySessionSource final : public SessionSource
{
public:
    explicit MemorySessionSource(MemoryStore &store);
    [[nodiscard]] QFuture<std::optional<RecordedSession>> session(qint64 id) override;

private:
    MemoryStore &m_store;
};

class MemoryHitsCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString header READ header CONSTANT)
    // Per hit: "title", "when", "snippet" (StyledText), "symbol", "source", "bundleID".
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    // Opens a hit again; by default reopenHit through the card opener set and the memory.
    using Opener = std::function<void(const MemoryHit &)>;

    MemoryHitsCardModel(QString query, QList<MemoryHit> hits, LocalClock clock = {}, QObject *parent = nullptr);

    [[nodiscard]] QString header() const;
    [[nodiscard]] QVariantList rows() const;
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // Where the default opener looks up a hit's recorded session (none: it is skipped).
    void setSessions(SessionSource *sessions) { m_sessions = sessions; }
    // What the default opener hands hits to (the root's, through CardActions); none: rows
    // don't open.
    void setCardOpener(CardOpener *opener) { m_cardOpener = opener; }

    // Double click or "Open" on a row.
    Q_INVOKABLE void open(int index);

private:
    QString m_query;
    QList<MemoryHit> m_hits;
    LocalClock m_clock;
    Opener m_opener;
    SessionSource *m_sessions = nullptr;
    CardOpener *m_cardOpener = nullptr;
};

class TimelineCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QStringList topApps READ topApps CONSTANT)
    Q_PROPERTY(int collapsed READ collapsed CONSTANT)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    // The visible rows, in the card's order: "id", "start", "bundleID", "title", "duration",
    // "active", "tooltip".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY showAllChanged)
    // "Show 3 more", "Show fewer", or empty when there is no button.
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY showAllChanged)
public:
    using Opener = std::function<void(const TimelineCard::Block &)>;

    // A chat turn folds its timeline cards to 8 rows.
    static constexpr int kChatCollapsed = 8;

    TimelineCardModel(TimelineCard timeline, int collapsed = kChatCollapsed, LocalClock clock = {},
                      QObject *parent = nullptr);

    [[nodiscard]] QString title() const { return m_timeline.title; }
    [[nodiscard]] QString subtitle() const { return m_timeline.subtitle; }
    [[nodiscard]] QStringList topApps() const;
    [[nodiscard]] int collapsed() const { return m_collapsed; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString buttonLabel() const;
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // What the default opener (reopenBlock) hands blocks to; none: rows don't open.
    void setCardOpener(CardOpener *opener) { m_cardOpener = opener; }

    Q_INVOKABLE void toggle() { setShowAll(!m_showAll); }
    // The bar of a row `available` points wide at most.
    Q_INVOKABLE double barWidth(double available, double active) const;
    Q_INVOKABLE void open(const QString &blockId);

Q_SIGNALS:
    void showAllChanged();

private:
    TimelineCard m_timeline;
    int m_collapsed;
    LocalClock m_clock;
    bool m_showAll = false;
    Opener m_opener;
    CardOpener *m_cardOpener = nullptr;
};

} // namespace mivel
