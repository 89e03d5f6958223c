#include "agent/qml/cardviews.h"

#include "agent/chat/cardkinds.h"

#include <QQmlEngine>

namespace mivel {

namespace {

// The live singletons (one per engine) that show the registered views (cardkinds.h holds them).
struct Registry {
    QList<CardViews *> live;
};

Registry &registry()
{
    // Never destroyed: an engine (and its singleton) may still go after static destruction.
    static Registry *r = new Registry;
    return *r;
}

} // namespace

CardViews::CardViews(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    registry().live.append(this);
    prepareEngine();
}

CardViews::~CardViews()
{
    registry().live.removeOne(this);
}

CardViews *CardViews::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    // Owned by the engine, like any singleton QML makes.
    return new CardViews(qmlEngine);
}

void CardViews::registerView(const QString &kind, const QUrl &view, EngineSetup setup, Summary summary)
{
    Registry &r = registry();
    CardKind entry = cardkinds::find(kind).value_or(CardKind{});
    entry.view = view;
    entry.setup = std::move(setup);
    if (summary)
        entry.summary = std::move(summary);
    cardkinds::add(kind, std::move(entry));
    for (CardViews *views : std::as_const(r.live)) {
        views->m_prepared.remove(kind); // a replaced view may need its own setup
        views->prepareEngine();
        Q_EMIT views->viewsChanged();
    }
}

void CardViews::unregisterView(const QString &kind)
{
    Registry &r = registry();
    if (!cardkinds::remove(kind))
        return;
    for (CardViews *views : std::as_const(r.live)) {
        views->m_prepared.remove(kind);
        Q_EMIT views->viewsChanged();
    }
}

std::optional<QUrl> CardViews::viewFor(const QString &kind)
{
    const std::optional<CardKind> entry = cardkinds::find(kind);
    if (!entry || entry->view.isEmpty())
        return std::nullopt;
    return entry->view;
}

QVariantMap CardViews::views() const
{
    QVariantMap map;
    for (const QString &kind : cardkinds::kinds())
        if (const std::optional<QUrl> view = viewFor(kind))
            map.insert(kind, view->toString());
    return map;
}

void CardViews::prepareEngine()
{
    if (!m_engine)
        return;
    for (const QString &kind : cardkinds::kinds()) {
        if (m_prepared.contains(kind))
            continue;
        m_prepared.insert(kind);
        const std::optional<CardKind> entry = cardkinds::find(kind);
        if (entry && entry->setup)
            entry->setup(*m_engine);
    }
}

} // namespace mivel
