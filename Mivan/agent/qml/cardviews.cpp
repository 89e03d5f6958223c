#include "agent/qml/cardviews.h"

#include <QQmlEngine>

namespace mivel {

namespace {

struct Entry {
    QUrl view;
    CardViews::EngineSetup setup;
};

// The registered views, and the live singletons (one per engine) that show them.
struct Registry {
    QHash<QString, Entry> entries;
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

void CardViews::registerView(const QString &kind, const QUrl &view, EngineSetup setup)
{
    Registry &r = registry();
    r.entries.insert(kind, Entry{view, std::move(setup)});
    for (CardViews *views : std::as_const(r.live)) {
        views->m_prepared.remove(kind); // a replaced view may need its own setup
        views->prepareEngine();
        Q_EMIT views->viewsChanged();
    }
}

void CardViews::unregisterView(const QString &kind)
{
    Registry &r = registry();
    if (!r.entries.remove(kind))
        return;
    for (CardViews *views : std::as_const(r.live)) {
        views->m_prepared.remove(kind);
        Q_EMIT views->viewsChanged();
    }
}

std::optional<QUrl> CardViews::viewFor(const QString &kind)
{
    const auto found = registry().entries.constFind(kind);
    if (found == registry().entries.cend())
        return std::nullopt;
    return found->view;
}

QVariantMap CardViews::views() const
{
    QVariantMap map;
    for (auto it = registry().entries.cbegin(); it != registry().entries.cend(); ++it)
        map.insert(it.key(), it->view.toString());
    return map;
}

void CardViews::prepareEngine()
{
    if (!m_engine)
        return;
    for (auto it = registry().entries.cbegin(); it != registry().entries.cend(); ++it) {
        if (m_prepared.contains(it.key()))
            continue;
        m_prepared.insert(it.key());
        if (it->setup)
            it->setup(*m_engine);
    }
}

} // namespace mivel
