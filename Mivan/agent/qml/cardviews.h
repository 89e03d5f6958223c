#pragma once

// The full views of result cards whose areas sit above the agent (the memory's hits and
// timeline cards, later the brief, meals, promises, trips), for QML: the views part of the card
// kinds' registry (agent/chat/cardkinds.h). Each area registers its view for its card kind; an
// item view draws the registered view ("hasView" role) and the card's summary ("summary" role)
// while none is registered.
// Process-wide, main thread only; register before the first window loads (a later registration
// reaches views made afterwards).
//
//   CardViews::registerView(QStringLiteral("memoryHits"),
//                           QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/MemoryHitsCard.qml")),
//                           [](QQmlEngine &engine) { prepareMemoryCards(engine); });
//
// A registered view is a QML component with two properties the item view sets: `chat` (the Chat
// the item belongs to) and `value` (the item's payload as the turn's items model hands it, its
// "value" role). In QML, `CardViews.views[kind]` is the view's URL, undefined while none is
// registered; each engine that reads it first runs the views' engine setups.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace mivel {

class CardViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap views READ views NOTIFY viewsChanged)

public:
    // Readies an engine for a view (import paths, providers); runs once per engine that shows
    // item views, before the view is made there.
    using EngineSetup = std::function<void(QQmlEngine &engine)>;
    // The card's summary from its "value" (CardKind::summary).
    using Summary = std::function<QVariantMap(const QVariant &value)>;


    // One per engine, made by QML on first use.
    explicit CardViews(QQmlEngine *engine, QObject *parent = nullptr);
    ~CardViews() override;
    static CardViews *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Replaces any view registered for `kind`; a summary given replaces the kind's summary too
    // (none given: a registered one stays).
    static void registerView(const QString &kind, const QUrl &view, EngineSetup setup = {}, Summary summary = {});
    // The kind's cards go back to their summary.
    static void unregisterView(const QString &kind);
    [[nodiscard]] static std::optional<QUrl> viewFor(const QString &kind);

    // kind → the view's URL as text.
    [[nodiscard]] QVariantMap views() const;

Q_SIGNALS:
    void viewsChanged();

private:
    void prepareEngine();

    QQmlEngine *m_engine;
    QSet<QString> m_prepared; // kinds whose engine setup has run in m_engine
};

} // namespace mivel
